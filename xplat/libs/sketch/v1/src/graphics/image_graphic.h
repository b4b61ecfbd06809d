#pragma once
// The scene graph's bitmap leaf: one image placed by the graphic's transform. Image coordinates
// run from (0, 0) to (width, height) in pixels.

#include <memory>

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace graphics {

class ImageGraphic : public Leaf {
public:
    class Memento;

    // An empty image, alpha 1.
    static std::shared_ptr<ImageGraphic> create(Collective* collective);

    const shapes::Image& image() const { return image_; }
    float alpha() const { return alpha_; }

    // The empty box for an empty image, else (0, width) × (0, height) in image coordinates.
    geom::Box<float> bounds() const;

    void setImage(const shapes::Image& image);
    void setTransform(const geom::Affinity<float>& transform) { Graphic::setTransform(transform); }

    std::unique_ptr<Graphic::Memento> getState() const override;
    void visit(Visitor& visitor) override;
    void visit(ConstVisitor& visitor) const override;
    geom::Box<float> invalidationBounds() const override { return bounds(); }

protected:
    explicit ImageGraphic(Collective* collective);

private:
    shapes::Image image_;
    float alpha_ = 1.0f;
};

class ImageGraphic::Memento : public Leaf::Memento {
public:
    explicit Memento(const ImageGraphic& graphic);
    // The graphic must be an image graphic.
    void swapState(Graphic& graphic) override;

private:
    shapes::Image image_;
    float alpha_;
};

}  // namespace graphics
