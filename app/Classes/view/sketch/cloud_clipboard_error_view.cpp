/*
 * Builds a fixed panel of four centred white labels: the factory first makes the view shared, then
 * build() adds the labels and the rounded, translucent look.
 */
#include "app/Classes/view/sketch/cloud_clipboard_error_view.h"

#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/bezier_path.h"

namespace {

// The panel holds the label as a subview, and the returned pointer lets the caller keep it in a
// member too.
std::shared_ptr<ui::Label> makeLabel(ui::View& panel, const cg::Rect& frame, const char* text, float fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(KPXViewConstants::uiBoldFontWithSize(fontSize));
    label->setBackgroundColor(cg::Color::clear());
    label->setTextColor(cg::Color::gray(1));
    label->setTextAlignment(cg::TextAlignment::Center);
    panel.addSubview(label);
    return label;
}

}  // namespace

std::shared_ptr<CloudClipboardErrorView> CloudClipboardErrorView::createCloudClipboardErrorView() {
    auto panel = std::make_shared<CloudClipboardErrorView>(cg::Rect{0, 0, kWidth, kHeight});
    panel->build();
    return panel;
}

CloudClipboardErrorView::CloudClipboardErrorView(const cg::Rect& frame) : ui::View(frame) {}

void CloudClipboardErrorView::build() {
    sadFaceLabel_ = makeLabel(*this, {96, 0, 101, 116}, ":-(", 80);
    // The three text lines share the centre x = 146, half the panel's width of 292: here 47 + 198
    // / 2, below 12 + 268 / 2.
    line1Label_ = makeLabel(*this, {47, 124, 198, 21}, "Cloud paste failed.", 17);
    line2Label_ = makeLabel(*this, {12, 151, 268, 21}, "Check your internet connection.", 17);
    line3Label_ = makeLabel(*this, {12, 177, 268, 21}, "Was the clipboard empty?", 17);
    kpx::UIViewApplyRoundedCornerMask(*this, ui::RectCornerAllCorners, kCornerRadius);
    // The platform's dark grey.
    setBackgroundColor(cg::Color::gray(1.0 / 3));
    // Applies to the whole view, so the labels become translucent together with the background.
    setAlpha(0.8);
}
