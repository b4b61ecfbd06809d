/*
 * Keeps a disc rectangle in step with the model's eraser size. awakeFromNib fixes the scale and
 * registers an observer; each change then runs setEraserIndicator, which stores the geometry and
 * requests the redraw in which drawRect paints it.
 */
#include "app/Classes/view/nav/sliders/eraser_indicator.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"

EraserIndicator::EraserIndicator(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

void EraserIndicator::awakeFromNib() {
    // Must precede the first setEraserIndicator, which multiplies by it. With a width of 64 and a
    // maximum of 60 the scale is 1, so size 30 gives a disc 30 points wide, inset 17 from the
    // left.
    aspectRatio_ = static_cast<float>((frame().width() - 4) / NavConstants::kEraserSliderMaxValue());
    // The weak pointer keeps the observer from extending the view's life.
    std::weak_ptr<EraserIndicator> weak = std::static_pointer_cast<EraserIndicator>(shared_from_this());
    observation_ = tool_settings::observeModel("instance.appData.eraserSize", [weak] {
        if (auto self = weak.lock()) self->setEraserIndicator();
    });
    setEraserIndicator();
}

void EraserIndicator::setEraserIndicator() {
    auto data = tool_settings::appData();
    const cg::Float W = frame().width(), H = frame().height();
    const cg::Float D = std::min<cg::Float>(std::round((data ? data->eraserSize() : 0.0f) * aspectRatio_), W);
    const cg::Rect centred{(W - D) / 2, (H - D) / 2, D, D};
    if (D < W) {
        circleBorder_ = centred;
        circleBorderAlpha_ = 0.3f;
    } else {
        circleBorderAlpha_ = 0;
    }
    circle_ = centred;
    setNeedsDisplay();
}

void EraserIndicator::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    ctx->setStrokeColor(cg::Color::rgb(1, 1, 1, circleBorderAlpha_));
    ctx->setLineWidth(1);
    ctx->strokeEllipseInRect(circleBorder_);
    ctx->setFillColor(cg::Color::gray(1));
    ctx->fillEllipseInRect(circle_);
}
