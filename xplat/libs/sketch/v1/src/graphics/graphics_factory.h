#pragma once
// What the drawing-file readers fill: they ask for each group, figure and image, configure it and
// hand it back; where it goes is the factory's business. Group pairs nest as the file's elements.

#include <memory>

namespace graphics {

class Group;
class FigureGraphic;
class ImageGraphic;

class GraphicsFactory {
public:
    virtual ~GraphicsFactory() = default;
    virtual std::shared_ptr<Group> beginGroup() = 0;
    virtual void endGroup(std::shared_ptr<Group> group) = 0;
    virtual std::shared_ptr<FigureGraphic> beginFigure() = 0;
    virtual void endFigure(std::shared_ptr<FigureGraphic> figure) = 0;
    virtual std::shared_ptr<ImageGraphic> beginImage() = 0;
    virtual void endImage(std::shared_ptr<ImageGraphic> image) = 0;
};

}  // namespace graphics
