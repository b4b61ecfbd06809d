/*
 * Builds an artwork's tree of layers from the begin and end calls of a file reader. initialize
 * empties the root and makes it the first open group; groups are then pushed and popped, and
 * finished graphics join the innermost open one. finalize comes last and leaves the root with
 * layers only, at least two of them.
 */
#include "xplat/libs/sketch/v1/src/artwork/artwork_factory.h"

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace artwork {

void ArtworkFactory::initialize() {
    Layers& root = artwork_.layers();
    while (root.numChildren()) root.removeLastChild();
    openGroups_.clear();
    openGroups_.push_back(std::static_pointer_cast<graphics::Group>(root.shared_from_this()));
}

std::shared_ptr<graphics::Group> ArtworkFactory::beginGroup() {
    std::shared_ptr<graphics::Group> group;
    // With only the root open, the new group is its direct child and so becomes a layer.
    if (openGroups_.size() == 1)
        group = artwork_.createLayer();
    else
        group = graphics::Group::create(top().collective());
    openGroups_.push_back(group);
    return group;
}

void ArtworkFactory::endGroup(std::shared_ptr<graphics::Group> group) {
    // Pop first, so that top() is the parent and not the group itself.
    openGroups_.pop_back();
    top().addChild(*group);
}

std::shared_ptr<graphics::FigureGraphic> ArtworkFactory::beginFigure() {
    return graphics::FigureGraphic::create(top().collective());
}

void ArtworkFactory::endFigure(std::shared_ptr<graphics::FigureGraphic> figure) { top().addChild(*figure); }

std::shared_ptr<graphics::ImageGraphic> ArtworkFactory::beginImage() {
    return graphics::ImageGraphic::create(top().collective());
}

void ArtworkFactory::endImage(std::shared_ptr<graphics::ImageGraphic> image) { top().addChild(*image); }

void ArtworkFactory::finalize() {
    Layers& root = artwork_.layers();

    // Loose graphics at the top level are wrapped into layers; an image graphic ends its run.
    std::size_t i = 0;
    while (i < root.numChildren()) {
        if (dynamic_cast<Layer*>(&root.childAt(int(i)))) {
            ++i;
            continue;
        }
        // Figure, figure, image, figure becomes two layers: the first three graphics, then the
        // last figure.
        std::size_t end = i;
        while (end < root.numChildren() && !dynamic_cast<Layer*>(&root.childAt(int(end)))) {
            const bool image = dynamic_cast<graphics::ImageGraphic*>(&root.childAt(int(end))) != nullptr;
            ++end;
            if (image) break;
        }
        std::shared_ptr<Layer> layer = artwork_.createLayer();
        auto first = root.begin() + std::ptrdiff_t(i);
        auto last = root.begin() + std::ptrdiff_t(end);
        layer->splice(layer->end(), root, first, last);
        // A sole child hands its visibility to the layer, so showing the layer later also shows
        // the child.
        if (layer->numChildren() == 1) {
            graphics::Graphic& only = *layer->getFirstChild();
            layer->setVisible(only.visible());
            only.setVisible(true);
        }
        // The splice took the run out of the root, so index i is now the place where it stood.
        root.insertChild(root.begin() + std::ptrdiff_t(i), *layer);
        ++i;
    }

    auto* bottom = root.numChildren() ? dynamic_cast<Layer*>(root.getFirstChild()) : nullptr;
    // An empty root gets one layer here and its second from the next line.
    if (!bottom || !bottom->isImageLayer()) root.insertChild(root.begin(), *artwork_.createLayer());
    if (root.numChildren() <= 1) root.addChild(*artwork_.createLayer());
    for (auto& child : root) static_cast<graphics::Group&>(child).setIsolated(true);
}

}  // namespace artwork
