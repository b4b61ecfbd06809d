#pragma once
// The root group of an artwork and its children, the layers. Child 0 (the bottom) is the image
// layer: empty, or holding the page photo as its single image graphic. The others are drawing
// layers.

#include <memory>
#include <string>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace artwork {

class Layers : public graphics::Group {
public:
    static std::shared_ptr<Layers> create(graphics::Collective* collective);

    // Both throw std::out_of_range("layer index out of range") unless 0 <= index < numChildren().
    generic_iterator beginAt(int index);
    graphics::Graphic& childAt(int index);
    // -1 when the graphic is not a child.
    int indexOfChild(const graphics::Graphic& graphic) const;

    // The first or last child when it is a layer; null otherwise.
    class Layer* image();
    class Layer* lastLayer();

protected:
    using Group::Group;
};

class Layer : public graphics::Group {
public:
    static std::shared_ptr<Layer> create(graphics::Collective* collective);

    // A layer image is a single child that is an image graphic; an image layer is empty or has
    // one.
    bool isImageLayer() const;
    bool hasLayerImage() const;
    // The layer image's picture, or one shared empty image.
    const shapes::Image& layerImage() const;
    // Places a picture in an empty layer or replaces the layer image; a layer holding anything
    // else is left alone.
    void setLayerImage(const shapes::Image& image, const geom::Affinity<float>& transform);
    void clearLayerImage();
    // After the page's folder got a new name: reloads the layer image from the path with
    // oldPrefix replaced by newPrefix. Only a prefix that ends on a path boundary is replaced.
    void updateLayerImagePath(const std::string& oldPrefix, const std::string& newPrefix);

protected:
    using Group::Group;
};

}  // namespace artwork
