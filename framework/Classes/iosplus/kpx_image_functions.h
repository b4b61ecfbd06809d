#pragma once
// Image resizing, cropping and orientation. Sizes of an image are in points, one point per pixel,
// after its orientation (an image turned a quarter is as wide as its bitmap is high).

#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace kpx {

// The image's size after its orientation.
cg::Size UIImageSize(const cg::Image& image);
// Scaled by min(target width / width, target height / height): enlarged as well as shrunk.
cg::ImagePtr UIImageFitImage(const cg::ImagePtr& image, cg::Size size);
// A new upright image of the integral size, the image drawn over all of it; null for an empty size.
cg::ImagePtr UIImageCreateResizedImage(const cg::ImagePtr& image, cg::Size size);
// The pixels of the bitmap inside the rectangle (bitmap pixels, rows from the top), as an upright
// image; null when the rectangle holds no pixel of the bitmap.
cg::ImagePtr UIImageCreateSubImage(const cg::ImagePtr& image, const cg::Rect& rect);
// The transform that draws the image's bitmap upright at (0, 0, W, H), by its orientation.
cg::AffineTransform UIImageOrientationTransform(const cg::Image& image);
cg::AffineTransform UIImageOrientationTransform(cg::ImageOrientation orientation, cg::Float width, cg::Float height);

}  // namespace kpx
