/*
 * Stacks two rounded borders and a centred label, and hands the text on to that label. The label
 * exists only after make has run buildSubviews, so setReadoutValue needs a widget that came from
 * make.
 */
#include "app/Classes/view/nav/pentip/pen_tip_menu_readout_widget.h"

#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/bezier_path.h"

PenTipMenuReadoutWidget::PenTipMenuReadoutWidget() : ui::View(cg::Rect{0, 0, 48, 29}) {}

std::shared_ptr<PenTipMenuReadoutWidget> PenTipMenuReadoutWidget::make() {
    auto widget = std::make_shared<PenTipMenuReadoutWidget>();
    widget->buildSubviews();
    return widget;
}

void PenTipMenuReadoutWidget::buildSubviews() {
    setBackgroundColor(cg::Color::clear());
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*this, 14, KPXViewConstants::panelBorderColor(), 2);

    // Each layer sits 2 points inside the one around it: 48 × 29, then 44 × 25 at 2, then 40 × 21
    // at 4. The radii shrink by the same step, 14, 12, 10, which keeps the curves parallel.
    auto ring = ui::View::make({2, 2, 44, 25});
    ring->setBackgroundColor(cg::Color::clear());
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*ring, 12, cg::Color::gray(1), 2);
    addSubview(ring);

    label_ = std::make_shared<ui::Label>(cg::Rect{4, 4, 40, 21});
    label_->setFont(KPXViewConstants::uiNormalFontWithSize(13));
    label_->setTextColor(cg::Color::gray(1));
    label_->setTextAlignment(cg::TextAlignment::Center);
    label_->setBackgroundColor(cg::Color::gray(0));
    kpx::UIViewApplyRoundedCornerMask(*label_, ui::RectCornerAllCorners, 10);
    addSubview(label_);
}

void PenTipMenuReadoutWidget::setReadoutValue(std::string value) {
    readoutValue_ = std::move(value);
    label_->setText(readoutValue_);
}
