#include "xplat/libs/sketch/v1/src/artwork/layers.h"

#include <stdexcept>

namespace artwork {

std::shared_ptr<Layers> Layers::create(graphics::Collective* collective) {
    return std::shared_ptr<Layers>(new Layers(collective));
}

Layers::generic_iterator Layers::beginAt(int index) {
    if (index < 0 || std::size_t(index) >= numChildren()) throw std::out_of_range("layer index out of range");
    return begin() + index;
}

graphics::Graphic& Layers::childAt(int index) { return *beginAt(index); }

int Layers::indexOfChild(const graphics::Graphic& graphic) const {
    int index = 0;
    for (const auto& child : *this) {
        if (&child == &graphic) return index;
        ++index;
    }
    return -1;
}

Layer* Layers::image() { return numChildren() ? dynamic_cast<Layer*>(getFirstChild()) : nullptr; }

Layer* Layers::lastLayer() { return numChildren() ? dynamic_cast<Layer*>(getLastChild()) : nullptr; }

std::shared_ptr<Layer> Layer::create(graphics::Collective* collective) {
    return std::shared_ptr<Layer>(new Layer(collective));
}

}  // namespace artwork
