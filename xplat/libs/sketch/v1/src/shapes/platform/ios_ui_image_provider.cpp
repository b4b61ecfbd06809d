/*
 * Decodes a picture from a file or from bytes already read, and works out the map that sets its
 * stored pixels upright. Both constructors go through a helper that throws when decoding gives no
 * image, so a constructed provider holds one.
 */
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

#include <utility>

#include "xplat/libs/sketch/v1/src/shapes/platform/image_read_fault.h"

namespace shapes {

namespace {

// Runs in the constructor's initialiser list, so a throw leaves no provider behind. width() and
// height() rely on this, as they use image_ without a null test.
cg::ImagePtr load(const std::string& path) {
    ns::ErrorPtr error;
    cg::ImagePtr image = cg::Image::fromFile(path, &error);
    if (!image) throw ImageReadFault(path, std::move(error));
    return image;
}

cg::ImagePtr decode(const std::string& path, const ns::Data& bytes) {
    ns::ErrorPtr error;
    cg::ImagePtr image = cg::Image::fromData(bytes, &error);
    if (!image) throw ImageReadFault(path, std::move(error));
    return image;
}

bool isQuarterTurned(cg::ImageOrientation o) {
    return o == cg::ImageOrientation::Left || o == cg::ImageOrientation::Right ||
           o == cg::ImageOrientation::LeftMirrored || o == cg::ImageOrientation::RightMirrored;
}

}  // namespace

IOSUIImageProvider::IOSUIImageProvider(const std::string& path) : path_(path), image_(load(path)) {}

IOSUIImageProvider::IOSUIImageProvider(const std::string& path, const ns::Data& bytes)
    : path_(path), image_(decode(path, bytes)) {}

Image IOSUIImageProvider::createFromFile(const std::string& path) { return Image(new IOSUIImageProvider(path)); }

Image IOSUIImageProvider::createFromData(const std::string& path, const ns::Data& bytes) {
    return Image(new IOSUIImageProvider(path, bytes));
}

geom::Affinity<float> IOSUIImageProvider::orientationTransform(const cg::ImagePtr& image) {
    if (!image) return geom::Affinity<float>::identity();
    const cg::ImageOrientation orientation = image->orientation();
    // The upright size: a quarter turn exchanges the stored width and height.
    float w = float(image->width());
    float h = float(image->height());
    // A stored 40 by 30 picture turned a quarter has w = 30 and h = 40 from here on, so Left
    // shifts by 30 in x and Right by 40 in y.
    if (isQuarterTurned(orientation)) std::swap(w, h);
    switch (orientation) {
        case cg::ImageOrientation::Down:
            // Half a turn takes (x, y) to (w - x, h - y). At 40 by 30 the corner (40, 30) lands on
            // (0, 0); without the shift the picture would lie at negative coordinates.
            return geom::Affinity<float>(-1, 0, 0, -1, w, h);
        case cg::ImageOrientation::Left:
            return geom::Affinity<float>(0, -1, 1, 0, w, 0);
        case cg::ImageOrientation::Right:
            return geom::Affinity<float>(0, 1, -1, 0, 0, h);
        default:
            return geom::Affinity<float>::identity();
    }
}

}  // namespace shapes
