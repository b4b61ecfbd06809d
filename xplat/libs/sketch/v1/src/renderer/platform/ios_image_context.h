#pragma once
// A rendering context over an offscreen, opaque bitmap that it owns: full-size images and
// thumbnails of a drawing. Construct, initialize, draw, take the image, destroy.

#include <memory>

#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

namespace renderer {

class IOSImageContext : public IOSQuartzContext {
public:
    IOSImageContext() = default;
    ~IOSImageContext() override;

    // Makes a white bitmap of (width x scale) x (height x scale) pixels (each truncated) and maps
    // drawing coordinates by m, then by the scale, so that what m puts at (0, 0) lands on the
    // bitmap's centre. A size of zero pixels leaves the context without a bitmap: drawing does
    // nothing and the images are null.
    void initialize(const geom::Affinity<float>& m, unsigned long width, unsigned long height, float scale);

    // The bitmap as an image of exactly width x height pixels: unchanged when it already has that
    // size, otherwise resized. Upright either way. Null without a bitmap.
    cg::ImagePtr newImage(unsigned long width, unsigned long height) const;
    cg::ImagePtr newCGImage(unsigned long width, unsigned long height) const;
    // A copy of image resampled to exactly width x height pixels, upright, in the image's own
    // pixel layout. Uses no state of the context.
    static cg::ImagePtr newResizedImage(const cg::ImagePtr& image, unsigned long width, unsigned long height);

    const std::shared_ptr<cg::BitmapContext>& bitmap() const { return bitmap_; }

private:
    std::shared_ptr<cg::BitmapContext> bitmap_;
};

}  // namespace renderer
