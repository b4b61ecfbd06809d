#pragma once
// Contexts that forward to another context. The clipping filter drops figures and images that lie
// wholly outside a clip box, so that redrawing a small dirty rectangle does not paint the whole
// drawing.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/renderer/context.h"

namespace renderer {

// Forwards layers and rectangles unchanged; the rest is the subclass's. The target is not owned
// and must outlive the filter.
class FilterContext : public Context {
public:
    explicit FilterContext(Context& target) : target_(target) {}

    void beginLayer(float alpha) override { target_.beginLayer(alpha); }
    void endLayer() override { target_.endLayer(); }
    void fillRect(float x, float y, float width, float height, const geom::Vector<4, float>& colour) override {
        target_.fillRect(x, y, width, height, colour);
    }
    void strokeRect(float x, float y, float width, float height, float lineWidth,
                    const geom::Vector<4, float>& colour) override {
        target_.strokeRect(x, y, width, height, lineWidth, colour);
    }

protected:
    Context& target_;
};

// `clip` is in the target's current coordinates when the filter is made. Boxes that only touch
// the clip count as meeting it.
class ClippingBoxFilterContext : public FilterContext {
public:
    ClippingBoxFilterContext(Context& target, const geom::Box<float>& clip);

    void pushMatrix(const geom::Affinity<float>& m) override;
    void popMatrix() override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) override;

    bool meetsClip(const geom::Box<float>& box) const;

private:
    geom::Box<float> clip_;
    std::vector<geom::Affinity<float>> stack_;
};

}  // namespace renderer
