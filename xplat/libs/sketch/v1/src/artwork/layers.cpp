/*
 * Gives access to the layers by position and manages the single picture a layer may hold. The
 * picture methods rely on hasLayerImage(), whose check of count and type is what makes their
 * static_cast of the last child valid.
 */
#include "xplat/libs/sketch/v1/src/artwork/layers.h"

#include <stdexcept>

#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace artwork {

std::shared_ptr<Layers> Layers::create(graphics::Collective* collective) {
    return std::shared_ptr<Layers>(new Layers(collective));
}

Layers::generic_iterator Layers::beginAt(int index) {
    // An index equal to numChildren() throws as well, so the returned iterator can be
    // dereferenced.
    if (index < 0 || std::size_t(index) >= numChildren()) throw std::out_of_range("layer index out of range");
    return begin() + index;
}

graphics::Graphic& Layers::childAt(int index) { return *beginAt(index); }

int Layers::indexOfChild(const graphics::Graphic& graphic) const {
    int index = 0;
    for (const auto& child : *this) {
        // Compares addresses, so an equal copy of a child is not found.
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

bool Layer::isImageLayer() const { return numChildren() == 0 || hasLayerImage(); }

bool Layer::hasLayerImage() const {
    // With exactly one child the last child is the only one; a photo with a stroke beside it does
    // not count.
    return numChildren() == 1 && dynamic_cast<const graphics::ImageGraphic*>(getLastChild());
}

const shapes::Image& Layer::layerImage() const {
    if (hasLayerImage()) return static_cast<const graphics::ImageGraphic*>(getLastChild())->image();
    // Static because a reference is returned, which must outlive the call.
    static const shapes::Image empty;
    return empty;
}

void Layer::setLayerImage(const shapes::Image& image, const geom::Affinity<float>& transform) {
    if (numChildren() == 0) {
        // Created in the layer's own collective, so whoever listens there hears of the new
        // picture.
        auto graphic = graphics::ImageGraphic::create(collective());
        addChild(*graphic);
    }
    // A graphic just added passes this test, so a new picture and a replacement share the lines
    // below.
    if (!hasLayerImage()) return;
    auto* graphic = static_cast<graphics::ImageGraphic*>(getLastChild());
    graphic->setImage(image);
    graphic->setTransform(transform);
}

void Layer::clearLayerImage() {
    if (hasLayerImage()) removeLastChild();
}

void Layer::updateLayerImagePath(const std::string& oldPrefix, const std::string& newPrefix) {
    if (!hasLayerImage()) return;
    auto* graphic = static_cast<graphics::ImageGraphic*>(getLastChild());
    const shapes::ImageProvider* provider = graphic->image().provider();
    if (!provider) return;
    const std::string path = provider->path();
    // back() below needs at least one character.
    if (oldPrefix.empty()) return;
    const auto at = path.rfind(oldPrefix, 1);
    if (at == std::string::npos) return;
    const std::size_t end = at + oldPrefix.size();
    // "/a/old" must not match "/a/older/photo.jpg".
    if (oldPrefix.back() != '/' && end < path.size() && path[end] != '/') return;
    const std::string newPath = newPrefix + path.substr(oldPrefix.size());
    // Only the picture is replaced; the graphic keeps its transform and its place in the layer.
    graphic->setImage(shapes::Image::createFromFile(newPath));
}

}  // namespace artwork
