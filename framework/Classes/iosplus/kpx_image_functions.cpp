/*
 * Turns, resizes and crops bitmaps held in memory. Resizing first brings the stored pixels upright
 * and then scales them, and fitting only works out a size before handing over to resizing.
 * Cropping reads the stored bitmap directly and takes no account of its orientation. A single
 * table of orientation matrices serves the upright copy here and callers that draw a bitmap
 * themselves, so its y-up convention has to match in both uses.
 */
#include "framework/Classes/iosplus/kpx_image_functions.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kpx {

namespace {

// The four orientations whose matrices swap the axes, so that width and height change places;
// mirroring alone does not.
bool isQuarterTurned(cg::ImageOrientation orientation) {
    switch (orientation) {
    case cg::ImageOrientation::Left:
    case cg::ImageOrientation::Right:
    case cg::ImageOrientation::LeftMirrored:
    case cg::ImageOrientation::RightMirrored: return true;
    default: return false;
    }
}

// The stored pixels turned as the orientation says, as one upright bitmap.
cg::ImagePtr upright(const cg::ImagePtr& image) {
    // An upright bitmap is handed back as the same object, without a copy.
    if (image->orientation() == cg::ImageOrientation::Up) return image;
    const std::size_t w = image->width();
    const std::size_t h = image->height();
    const bool turned = isQuarterTurned(image->orientation());
    const std::size_t outW = turned ? h : w;
    const std::size_t outH = turned ? w : h;
    // Output pixel centres, in y-up coordinates, go back through the inverse of the drawing transform
    // to the stored pixel they show.
    const cg::AffineTransform back =
        cg::invert(UIImageOrientationTransform(image->orientation(), cg::Float(w), cg::Float(h)));
    // Zero-filled, so an output pixel skipped by the range check below stays zero in its four
    // bytes.
    std::vector<std::uint8_t> pixels(outW * outH * 4);
    const std::uint8_t* source = image->bytes();
    for (std::size_t row = 0; row < outH; ++row) {
        for (std::size_t column = 0; column < outW; ++column) {
            // Centres lie half a pixel from the edges, so floor finds the stored pixel without
            // ambiguity. For Left with w = 5 and h = 3, output row 0, column 0 is (0.5, 4.5),
            // which goes back to (4.5, 2.5): stored column 4, row 3 - 1 - 2 = 0.
            const cg::Point centre{column + 0.5, outH - (row + 0.5)};
            const cg::Point stored = cg::apply(back, centre);
            const auto x = static_cast<long>(std::floor(stored.x));
            const auto yUp = static_cast<long>(std::floor(stored.y));
            const long storedRow = static_cast<long>(h) - 1 - yUp;
            if (x < 0 || storedRow < 0 || x >= long(w) || storedRow >= long(h)) continue;
            // Four bytes are moved untouched, which is why the result can keep the source's pixel
            // format.
            std::memcpy(&pixels[(row * outW + column) * 4], source + storedRow * image->bytesPerRow() + x * 4, 4);
        }
    }
    return cg::Image::fromPixels(pixels.data(), outW, outH, outW * 4, image->pixelFormat());
}

}  // namespace

cg::Size UIImageSize(const cg::Image& image) {
    if (isQuarterTurned(image.orientation())) return {cg::Float(image.height()), cg::Float(image.width())};
    return {cg::Float(image.width()), cg::Float(image.height())};
}

cg::ImagePtr UIImageFitImage(const cg::ImagePtr& image, cg::Size size) {
    if (!image) return nullptr;
    const cg::Size current = UIImageSize(*image);
    if (current.width <= 0 || current.height <= 0) return nullptr;
    // The smaller ratio keeps both sides within the target: 200 x 100 into 50 x 50 gives min(0.25,
    // 0.5) = 0.25, hence 50 x 25.
    const cg::Float s = std::min(size.width / current.width, size.height / current.height);
    return UIImageCreateResizedImage(image, {current.width * s, current.height * s});
}

cg::ImagePtr UIImageCreateResizedImage(const cg::ImagePtr& image, cg::Size size) {
    if (!image) return nullptr;
    const cg::Rect rect = cg::Rect(0, 0, size.width, size.height).integral();
    // The negated comparisons also refuse a side that is not a number. The upper limit keeps the
    // conversions to size_t below in range.
    if (rect.isNull() || !(rect.width() >= 1) || !(rect.height() >= 1) || rect.width() > 1e6 || rect.height() > 1e6) {
        return nullptr;
    }
    return upright(image)->scaled(static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height()));
}

cg::ImagePtr UIImageCreateSubImage(const cg::ImagePtr& image, const cg::Rect& rect) {
    if (!image) return nullptr;
    const cg::Rect bounds(0, 0, cg::Float(image->width()), cg::Float(image->height()));
    const cg::Rect part = rect.integral().intersection(bounds);
    // Checked before the conversions: past this point the part lies inside the bitmap, so no
    // coordinate is negative.
    if (part.isNull() || part.isEmpty()) return nullptr;
    const auto x = static_cast<std::size_t>(part.minX());
    const auto y = static_cast<std::size_t>(part.minY());
    const auto w = static_cast<std::size_t>(part.width());
    const auto h = static_cast<std::size_t>(part.height());
    // The source's own row length is passed as the stride, so reading steps from one cropped row
    // to the next across the pixels left out.
    return cg::Image::fromPixels(image->bytes() + y * image->bytesPerRow() + x * 4, w, h, image->bytesPerRow(),
                                 image->pixelFormat());
}

cg::AffineTransform UIImageOrientationTransform(const cg::Image& image) {
    return UIImageOrientationTransform(image.orientation(), cg::Float(image.width()), cg::Float(image.height()));
}

// Entries are a, b, c, d, tx, ty, with x' = ax + cy + tx and y' = bx + dy + ty. Right gives x' = y
// and y' = w - x, so the bottom-left corner (0, 0) lands at the top-left (0, w). The mirrored
// cases have determinant -1, the others 1.
cg::AffineTransform UIImageOrientationTransform(cg::ImageOrientation orientation, cg::Float w, cg::Float h) {
    switch (orientation) {
    case cg::ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
    case cg::ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
    case cg::ImageOrientation::Left: return {0, 1, -1, 0, h, 0};
    case cg::ImageOrientation::Right: return {0, -1, 1, 0, 0, w};
    case cg::ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case cg::ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    case cg::ImageOrientation::LeftMirrored: return {0, -1, -1, 0, h, w};
    case cg::ImageOrientation::RightMirrored: return {0, 1, 1, 0, 0, 0};
    }
    return {};
}

}  // namespace kpx
