#pragma once
// The user-interface kit's image: decoded pixels with a scale (points = pixels / scale), optional cap insets
// that make it stretch as nine slices, and a rendering that tints it. Immutable; shared freely.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/color.h"
#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "platform/uikit/edge_insets.h"

namespace ui {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
public:
    Image(cg::ImagePtr image, double scale = 1, EdgeInsets capInsets = {}, bool resizable = false);

    // A resource of the main bundle: "name" or "name.png"; "name@2x.png" is preferred and gets scale 2.
    // Null when there is no such image.
    static ImagePtr imageNamed(const std::string& name);
    static ImagePtr imageWithContentsOfFile(const std::string& path);

    const cg::ImagePtr& cgImage() const { return image_; }
    double scale() const { return scale_; }
    // The size in points.
    cg::Size size() const;

    // Nine-slice images: corners keep their size, edges stretch along one axis and the centre along both.
    EdgeInsets capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }
    ImagePtr resizableImageWithCapInsets(const EdgeInsets& insets) const;
    // The older form: the left cap and the top cap, the right and bottom caps one point less than the rest.
    ImagePtr stretchableImage(int leftCapWidth, int topCapHeight) const;

    // The image painted in one colour where it is not transparent, keeping its alpha.
    ImagePtr colorizedImage(const cg::Color& color) const;

    // Draws into a flipped (y-down) context, as a view's drawRect has, stretching nine slices when resizable.
    void drawInRect(cg::Context& ctx, const cg::Rect& rect, double alpha = 1) const;

private:
    cg::ImagePtr image_;
    double scale_;
    EdgeInsets capInsets_;
    bool resizable_;
};

// The image encoded as PNG, or as JPEG at a compression quality from 0 to 1; nothing for no image or when
// encoding fails.
std::optional<ns::Data> imagePNGRepresentation(const ImagePtr& image);
std::optional<ns::Data> imageJPEGRepresentation(const ImagePtr& image, double compressionQuality);

}  // namespace ui
