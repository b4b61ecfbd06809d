/*
 * Holds one image as a leaf of the scene graph and makes its changes undoable by exchange. A
 * memento copies the image and alpha beside what the leaf's own memento keeps, then trades them
 * with the graphic, so a second swap brings back the state the first one replaced.
 */
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

#include <utility>

namespace graphics {

std::shared_ptr<ImageGraphic> ImageGraphic::create(Collective* collective) {
    return std::shared_ptr<ImageGraphic>(new ImageGraphic(collective));
}

ImageGraphic::ImageGraphic(Collective* collective) : Leaf(collective) {}

geom::Box<float> ImageGraphic::bounds() const {
    if (!image_.provider()) return geom::Box<float>::empty();
    return geom::Box<float>(0, image_.width(), 0, image_.height());
}

void ImageGraphic::setImage(const shapes::Image& image) {
    // Must come before the assignment: whoever hears the announcement can still read the old image
    // and its bounds.
    aboutToTouch();
    image_ = image;
}

std::unique_ptr<Graphic::Memento> ImageGraphic::getState() const { return std::make_unique<Memento>(*this); }

void ImageGraphic::visit(Visitor& visitor) { visitor.visitGraphic(*this); }

void ImageGraphic::visit(ConstVisitor& visitor) const { visitor.visitGraphic(*this); }

ImageGraphic::Memento::Memento(const ImageGraphic& graphic)
    : Leaf::Memento(graphic), image_(graphic.image_), alpha_(graphic.alpha_) {}

void ImageGraphic::Memento::swapState(Graphic& graphic) {
    Leaf::Memento::swapState(graphic);
    auto& image = static_cast<ImageGraphic&>(graphic);
    std::swap(image_, image.image_);
    std::swap(alpha_, image.alpha_);
}

}  // namespace graphics
