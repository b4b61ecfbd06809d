#pragma once
// Immutable, shared bitmap images: decoded PNG and JPEG files, snapshots of bitmap contexts, scaled copies.
// Rows are stored top to bottom; the stored pixels are never rotated by the file's orientation, which is
// reported separately.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/graphics/pixel_format.h"

namespace cg {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

// The platform's image orientations: how the stored pixels must be turned to appear upright.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// The orientation value for an EXIF orientation tag (1..8); Up for anything else.
ImageOrientation orientationFromExif(int exifOrientation);

class Image {
public:
    // Decode a PNG or JPEG file. A file that cannot be read is a file error (NSCocoaErrorDomain:
    // 260 missing, 257 not permitted, 256 other); a file that is not an image we can decode is
    // NSCocoaErrorDomain 259, "not a readable image".
    static ImagePtr fromFile(const std::string& path, ns::ErrorPtr* error = nullptr);
    static ImagePtr fromData(const ns::Data& data, ns::ErrorPtr* error = nullptr);
    // A copy of width × height pixels laid out as `format`, rows top to bottom, bytesPerRow apart.
    static ImagePtr fromPixels(const void* bytes, std::size_t width, std::size_t height, std::size_t bytesPerRow,
                               PixelFormat format, ImageOrientation orientation = ImageOrientation::Up);

    // Stored pixel size, before any orientation.
    std::size_t width() const;
    std::size_t height() const;
    std::size_t bitsPerComponent() const { return 8; }
    std::size_t bitsPerPixel() const { return 32; }
    std::size_t bytesPerRow() const;
    PixelFormat pixelFormat() const;
    // The stored pixels, rows top to bottom, bytesPerRow() apart.
    const std::uint8_t* bytes() const;
    // True when every pixel is opaque by construction (no alpha channel).
    bool isOpaque() const;
    ImageOrientation orientation() const;

    // Red, green, blue and alpha (0..255, colour premultiplied by alpha) of the pixel at column x of
    // row y, rows counted from the top. Out-of-range coordinates give all zeros.
    std::array<std::uint8_t, 4> pixel(std::size_t x, std::size_t y) const;

    // Smoothly resampled to exactly width × height pixels; the orientation is kept.
    ImagePtr scaled(std::size_t width, std::size_t height) const;
    // The same stored pixels (shared, not copied) tagged with another orientation.
    ImagePtr withOrientation(ImageOrientation orientation) const;
    // The stored pixels inside x, y, width, height (rows from the top, clipped to the bitmap), keeping the
    // orientation; null when nothing of the bitmap is inside.
    ImagePtr cropped(std::size_t x, std::size_t y, std::size_t width, std::size_t height) const;

    std::optional<ns::Data> pngData(ns::ErrorPtr* error = nullptr) const;
    // quality 0..1, as the platform's compression quality.
    std::optional<ns::Data> jpegData(double quality, ns::ErrorPtr* error = nullptr) const;

    ~Image();

    // The layer's own: the pixels live in an object of the drawing library.
    struct Impl;
    static ImagePtr make(std::unique_ptr<Impl> impl);

private:
    explicit Image(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace cg
