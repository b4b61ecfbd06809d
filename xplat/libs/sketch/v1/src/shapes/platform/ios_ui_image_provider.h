#pragma once
// The provider of a picture decoded from a PNG or JPEG file through cg::. The stored pixels are
// never turned; the file's orientation travels with the picture and orientationTransform() gives
// the map that draws it upright.

#include <string>

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace shapes {

class IOSUIImageProvider : public ImageProvider {
public:
    // Loads the file; raises ImageReadFault when it is missing, unreadable or not an image.
    explicit IOSUIImageProvider(const std::string& path);
    // Decodes bytes already read from the file at path; raises ImageReadFault when they are not an image.
    IOSUIImageProvider(const std::string& path, const ns::Data& bytes);

    static Image createFromFile(const std::string& path);
    static Image createFromData(const std::string& path, const ns::Data& bytes);

    void visit(Visitor& visitor) override { visitor.visitProvider(*this); }
    // The stored pixel size, before any orientation.
    float width() const override { return float(image_->width()); }
    float height() const override { return float(image_->height()); }
    std::string path() const override { return path_; }

    const cg::ImagePtr& image() const { return image_; }

    // Maps the stored pixel grid onto the upright picture in [0, W] × [0, H], W × H being the
    // upright size. Mirrored orientations and a null image give the identity.
    static geom::Affinity<float> orientationTransform(const cg::ImagePtr& image);

private:
    std::string path_;
    cg::ImagePtr image_;
};

}  // namespace shapes
