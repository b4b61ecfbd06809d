/*
 * Paints the two discs itself and leaves the tip to a child view that fills the widget. make
 * creates that child, so setSize must not be called on a widget built by the constructor alone.
 */
#include "app/Classes/view/nav/pentip/pen_tip_menu_size_widget.h"

#include <cmath>

#include "framework/Classes/uikit/kpx_view_constants.h"

PenTipMenuSizeWidget::PenTipMenuSizeWidget(const cg::Rect& frame) : ui::View(frame) {}

std::shared_ptr<PenTipMenuSizeWidget> PenTipMenuSizeWidget::make(const cg::Rect& frame) {
    auto widget = std::make_shared<PenTipMenuSizeWidget>(frame);
    widget->sizeIndicator_ = widget->createSizeIndicator({0, 0, frame.width(), frame.height()});
    widget->setBackgroundColor(cg::Color::clear());
    return widget;
}

std::shared_ptr<SizeIndicator> PenTipMenuSizeWidget::createSizeIndicator(const cg::Rect& frame) {
    auto indicator = SizeIndicator::make(frame);
    indicator->setBackgroundColor(cg::Color::clear());
    indicator->setScaleAdjust(1.0f);
    indicator->setShowActualBrush(false);
    indicator->setDisplayGrayShape(true);
    indicator->setAutoSize(false);
    addSubview(indicator);
    return indicator;
}

void PenTipMenuSizeWidget::setSize(float size) {
    size_ = size;
    sizeIndicator_->setBrushSize(size);
    // The tip view keeps its last shape for a tip that does not fit; here such a tip shows nothing.
    const float diameter = std::round(sizeIndicator_->scaleAdjust() * size);
    // The rounded diameter decides. At scale 1 in bounds 60 wide, a size of 59.4 rounds to 59 and
    // shows, while 59.5 rounds to 60 and is hidden; size_ keeps the value either way.
    sizeIndicator_->setHidden(diameter >= sizeIndicator_->bounds().width());
}

void PenTipMenuSizeWidget::drawRect(const cg::Rect& rect) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    ctx->setFillColor(KPXViewConstants::panelBorderColor());
    ctx->fillEllipseInRect(rect);
    ctx->setFillColor(cg::Color::gray(1));
    // Painted second, over the grey, so that only a ring 5 points wide stays visible.
    ctx->fillEllipseInRect(rect.insetBy(5, 5));
}
