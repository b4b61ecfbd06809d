#pragma once
// The root group of an artwork and its children, the layers. Child 0 (the bottom) is the image
// layer: empty, or holding the page photo as its single image graphic. The others are drawing
// layers.

#include <memory>
#include <string>

#include "xplat/libs/sketch/v1/src/graphics/group.h"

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

protected:
    using Group::Group;
};

}  // namespace artwork
