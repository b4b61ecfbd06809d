#pragma once
// A copy of an image's pixels in memory, reduced when asked, so that colours can be read at points
// without going back to the image: the eyedropper samples it under the finger, colour capture hands its
// bytes to theme extraction. Bytes are red, green, blue, alpha, rows top to bottom without gaps; the
// image is composited over opaque white, so alpha is 255 throughout.
//
// Immutable once made; may be made on any thread and read from any thread.

#include <cstdint>
#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/pixel_memory.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

class KPXImagePixelData {
public:
    // The image (upright, by its orientation) in ceil(w / factor) × ceil(h / factor) pixels, w and h its
    // size in points. Null when the buffer cannot be had: a size that is not a number, infinite or
    // negative, or a byte count beyond what a bitmap can address. An image without area (or none)
    // gives a buffer without pixels. Asked again for the same image and factor while the copy made before
    // is still in use, it hands out that copy.
    static std::shared_ptr<KPXImagePixelData> createFromImageReductionFactor(const ui::ImagePtr& image,
                                                                            float reductionFactor);
    // A picture of the view at the screen's scale, wrapped at scale 1 so that its size in points is its
    // size in pixels (and so fills a buffer exactly). Main thread.
    static ui::ImagePtr createSourceImageWithView(const ui::ViewPtr& view);

    // Takes the bytes (xsize × ysize × 4 of them).
    KPXImagePixelData(cg::PixelMemory data, std::uint32_t xsize, std::uint32_t ysize);

    // The colour of the pixel nearest the point (in pixels), clamped into the buffer, halves rounded
    // away from zero; alpha is not read. Null for a buffer without pixels.
    KPXColorValuePtr pointSampleColorAtXY(cg::Point point) const;
    // The same at (u × xsize, v × ysize).
    KPXColorValuePtr pointSampleColorAtUV(cg::Point uv) const;

    const std::uint8_t* data() const { return data_.get(); }
    std::uint32_t xsize() const { return xsize_; }
    std::uint32_t ysize() const { return ysize_; }
    std::uint32_t xstep() const { return xstep_; }
    std::uint32_t ystep() const { return ystep_; }

private:
    static std::shared_ptr<KPXImagePixelData> makeFromImageReductionFactor(const ui::ImagePtr& image,
                                                                          float reductionFactor);

    cg::PixelMemory data_;
    std::uint32_t xsize_ = 0;
    std::uint32_t ysize_ = 0;
    std::uint32_t xstep_ = 4;
    std::uint32_t ystep_ = 0;
};
