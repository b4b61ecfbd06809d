#pragma once
// Images handed over from the Qt painter; for the platform's own drawing code only (the header holds a Qt type).

#include <QImage>

#include "platform/graphics/image.h"

namespace cg {

// An image of the QImage's pixels, shared with it rather than copied: the drawing library counts the
// references, and whoever paints on the QImage afterwards gets a copy of its own first. Null for a null QImage
// or one in a layout our images do not have.
ImagePtr imageSharingPixels(const QImage& image, ImageOrientation orientation = ImageOrientation::Up);

}  // namespace cg
