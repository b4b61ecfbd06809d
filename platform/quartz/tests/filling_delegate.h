#pragma once
// A layer delegate for compositor tests: fills what it is asked to paint with its current colour, so that
// a partial repaint shows where it reached.

#include "platform/quartz/layer.h"

namespace ca::test_support {

class FillingDelegate : public ca::LayerDelegate {
public:
    void drawLayerInContext(Layer&, cg::Context& ctx) override {
        ctx.setFillColor(colour);
        ctx.fillRect(ctx.clipBoundingBox());
    }
    cg::Color colour = cg::Color::rgb(0, 0, 1);
};

}  // namespace ca::test_support
