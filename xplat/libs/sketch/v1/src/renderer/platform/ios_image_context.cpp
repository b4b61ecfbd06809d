#include "xplat/libs/sketch/v1/src/renderer/platform/ios_image_context.h"

#include <cmath>

namespace renderer {

IOSImageContext::~IOSImageContext() { setContext(nullptr); }

void IOSImageContext::initialize(const geom::Affinity<float>& m, unsigned long width, unsigned long height,
                                 float scale) {
    const auto pw = static_cast<unsigned long>(float(width) * scale);
    const auto ph = static_cast<unsigned long>(float(height) * scale);
    setContext(nullptr);
    bitmap_ = cg::BitmapContext::create(pw, ph, cg::PixelFormat::XRGB);
    if (!bitmap_) return;
    setContext(bitmap_.get());
    bitmap_->setRGBFillColor(1, 1, 1, 1);
    bitmap_->fillRect(cg::Rect(0, 0, double(pw), double(ph)));
    const geom::Affinity<float> s(scale, 0, 0, scale, float(pw / 2), float(ph / 2));
    bitmap_->concatCTM(toCG(s * m));
}

cg::ImagePtr IOSImageContext::newCGImage(unsigned long width, unsigned long height) const {
    if (!bitmap_) return nullptr;
    cg::ImagePtr image = bitmap_->makeImage();
    // Only an exact match is handed out as it is: one matching side is not the size asked for.
    if (!image || (image->width() == width && image->height() == height)) return image;
    return newResizedImage(image, width, height);
}

cg::ImagePtr IOSImageContext::newImage(unsigned long width, unsigned long height) const {
    return newCGImage(width, height);
}

cg::ImagePtr IOSImageContext::newResizedImage(const cg::ImagePtr& image, unsigned long width, unsigned long height) {
    if (!image) return nullptr;
    auto target = cg::BitmapContext::create(width, height, image->pixelFormat());
    if (!target) return nullptr;
    target->setInterpolationQuality(cg::InterpolationQuality::High);
    // Images are drawn upright in a bitmap's y-up space, so no flip is needed (a flip would turn
    // the picture upside down).
    target->drawImage(cg::Rect(0, 0, double(width), double(height)), *image);
    return target->makeImage();
}

}  // namespace renderer
