#include "xplat/libs/sketch/v1/src/artwork/artwork_snapshot.h"

#include <vector>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork_rendering.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace artwork {

namespace {

// Copies belong to no collective: nothing listens to them, and no undo journal records their making.
class SnapshotCopier : public graphics::Graphic::ConstVisitor {
public:
    explicit SnapshotCopier(const graphics::Graphic* leaveOut) : leaveOut_(leaveOut) {}

    // The children of `source`, copied into `target` back to front.
    void copyChildren(const graphics::Group& source, graphics::Group& target) {
        graphics::Group* outer = target_;
        target_ = &target;
        for (const graphics::Graphic& child : source) {
            if (&child != leaveOut_) child.visit(*this);
        }
        target_ = outer;
    }

    void visitGraphic(const graphics::Group& group) override {
        // A layer stays a layer: the drawing file names its layers by their kind.
        std::shared_ptr<graphics::Group> copy;
        if (dynamic_cast<const Layer*>(&group)) copy = Layer::create(nullptr);
        else copy = graphics::Group::create(nullptr);
        copyGroup(group, *copy);
        target_->addChild(*copy);
    }

    void visitGraphic(const graphics::FigureGraphic& graphic) override {
        auto copy = graphics::FigureGraphic::create(nullptr);
        copy->setFigure(graphic.figure());
        copy->setVisible(graphic.visible());
        target_->addChild(*copy);
    }

    void visitGraphic(const graphics::ImageGraphic& graphic) override {
        auto copy = graphics::ImageGraphic::create(nullptr);
        copy->setImage(graphic.image());
        copy->setTransform(graphic.transform());
        copy->setVisible(graphic.visible());
        target_->addChild(*copy);
    }

    // The group's own state, then its children; filled before it joins its parent, so that adding each
    // child announces itself to this group alone.
    void copyGroup(const graphics::Group& source, graphics::Group& copy) {
        copy.setTransform(source.transform());
        copy.setVisible(source.visible());
        copy.setIsolated(source.isolated());
        copy.setOpacity(source.opacity());
        copyChildren(source, copy);
    }

private:
    const graphics::Graphic* leaveOut_;
    graphics::Group* target_ = nullptr;
};

}  // namespace

Snapshot::Snapshot(const Artwork& artwork, const graphics::Graphic* leaveOut) : layers_(Layers::create(nullptr)) {
    SnapshotCopier copier(leaveOut);
    copier.copyGroup(artwork.layers(), *layers_);
}

Snapshot::~Snapshot() = default;

void Snapshot::saveAsFXG(const std::string& path, int orientation) const {
    Artwork::saveLayersAsFXG(*layers_, path, orientation);
}

cg::ImagePtr Snapshot::newThumbnailImage(const geom::Affinity<float>& m, unsigned long canvasSize,
                                         unsigned long thumbnailSize) const {
    return ArtworkRendering::newThumbnailImage(*layers_, m, canvasSize, thumbnailSize);
}

}  // namespace artwork
