#pragma once
// The factory that loading an artwork fills: top-level groups of the file become layers with
// their own undo partitions, everything else joins the collective of the group it lies in, and
// finalize() normalises the result to an image layer at the bottom and at least one drawing
// layer, all isolated.

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/graphics_factory.h"

namespace graphics {
class Group;
}

namespace artwork {

class Artwork;

class ArtworkFactory : public graphics::GraphicsFactory {
public:
    explicit ArtworkFactory(Artwork& artwork) : artwork_(artwork) {}

    // Empties the artwork's root; called before the reader starts.
    void initialize();
    // Called after the reader returned normally.
    void finalize();

    std::shared_ptr<graphics::Group> beginGroup() override;
    void endGroup(std::shared_ptr<graphics::Group> group) override;
    std::shared_ptr<graphics::FigureGraphic> beginFigure() override;
    void endFigure(std::shared_ptr<graphics::FigureGraphic> figure) override;
    std::shared_ptr<graphics::ImageGraphic> beginImage() override;
    void endImage(std::shared_ptr<graphics::ImageGraphic> image) override;

private:
    graphics::Group& top() const { return *openGroups_.back(); }

    Artwork& artwork_;
    std::vector<std::shared_ptr<graphics::Group>> openGroups_;
};

}  // namespace artwork
