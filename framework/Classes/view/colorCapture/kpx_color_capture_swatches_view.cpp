/*
 * Builds and lays out a strip of five colour buttons with a border behind it and a selection frame
 * over it. The subviews are made once, without frames; layoutSwatches must run before anything has
 * a place, and again whenever the orientation or the band's size changes. A tap moves the
 * selection frame here and then goes out as a command, while colours and selections made elsewhere
 * come in through updateSwatchesFromArray and setSelectedSwatch.
 */
#include "framework/Classes/view/colorCapture/kpx_color_capture_swatches_view.h"

#include <cmath>

#include "framework/Classes/control/kpx_color_capture_commands.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/format.h"
#include "platform/uikit/bezier_path.h"

namespace {

constexpr float kSwatchFrameGrowth = 5;
constexpr float kSwatchFrameRadius = 10;
constexpr float kSwatchEndRadius = 5;

}  // namespace

// Two steps, because createSwatches calls shared_from_this, which works only once a shared_ptr
// owns the band and so not in the constructor.
std::shared_ptr<KPXColorCaptureSwatchesView> KPXColorCaptureSwatchesView::create(const cg::Rect& frame) {
    auto band = std::make_shared<KPXColorCaptureSwatchesView>(frame);
    band->createSwatches();
    return band;
}

KPXColorCaptureSwatchesView::KPXColorCaptureSwatchesView(const cg::Rect& frame)
    : ui::View(frame), isPad_(KPXViewConstants::layoutType() == 1) {}

cg::Size KPXColorCaptureSwatchesView::buttonSize(bool portrait) const {
    if (!isPad_) return {58, 85};
    return portrait ? cg::Size{143, 143} : cg::Size{127, 127};
}

// The strip holds five buttons end to end: 5 × 143 = 715 and 5 × 127 = 635 on the pad, 5 × 58 =
// 290 otherwise. Keep it in step with buttonSize.
cg::Size KPXColorCaptureSwatchesView::containerSize(bool portrait) const {
    if (!isPad_) return {290, 85};
    return portrait ? cg::Size{715, 143} : cg::Size{127, 635};
}

void KPXColorCaptureSwatchesView::createSwatches() {
    borderView_ = ui::View::make();
    borderView_->setBackgroundColor(cg::Color::clear());
    addSubview(borderView_);
    swatchesContainer_ = ui::View::make();
    swatchesContainer_->setBackgroundColor(cg::Color::clear());
    addSubview(swatchesContainer_);
    // The band owns the buttons and the buttons own their actions, so a strong pointer in an
    // action would keep the band alive for ever.
    std::weak_ptr<KPXColorCaptureSwatchesView> weak = std::static_pointer_cast<KPXColorCaptureSwatchesView>(shared_from_this());
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({});
        swatchesContainer_->addSubview(button);
        button->addAction([weak, i](ui::Control&) {
            if (auto self = weak.lock()) self->swatchTouchUpInsideAction(i);
        }, ui::ControlEventTouchUpInside);
        button->setAccessibilityLabel(ns::format("color%d", static_cast<int>(i + 1)));
        colorArray_[i] = button;
    }
    // Added after the buttons so that it lies over them, and closed to touches so that a tap on
    // the selected swatch still reaches its button.
    selectedSwatchView_ = ui::View::make();
    selectedSwatchView_->setHidden(true);
    selectedSwatchView_->setUserInteractionEnabled(false);
    swatchesContainer_->addSubview(selectedSwatchView_);
    selectedSwatch_ = 0;
}

void KPXColorCaptureSwatchesView::layoutSwatches(bool portrait) {
    swatchesContainer_->setAutoresizingMask(portrait ? ui::ViewAutoresizingFlexibleWidth : ui::ViewAutoresizingFlexibleHeight);
    const cg::Size strip = containerSize(portrait);
    const cg::Size band = bounds().size;
    // Centres the strip in the band on whole points: a 715 wide strip in a 768 wide band starts at
    // 26.5, rounded to 27. It may start at a negative offset if the band is smaller.
    swatchesContainer_->setFrame(cg::Rect(std::round((band.width - strip.width) * 0.5),
                                          std::round((band.height - strip.height) * 0.5), strip.width, strip.height));
    borderView_->setFrame(swatchesContainer_->frame().insetBy(-kSwatchFrameGrowth, -kSwatchFrameGrowth));
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*borderView_, kSwatchFrameRadius, cg::Color::rgb(0, 0, 0, 0.2),
                                                 kSwatchFrameGrowth);
    float offset = 0;
    // Each button begins where the one before it ended, so the offsets on the pad in portrait run
    // 0, 143, 286, 429, 572.
    for (const auto& button : colorArray_) {
        button->setFrame(layoutColorButtonIsPortrait(offset, portrait));
        offset = static_cast<float>(portrait ? button->frame().maxX() : button->frame().maxY());
    }
    // The five buttons make one strip with rounded ends.
    kpx::UIViewApplyRoundedCornerMask(*colorArray_.front(),
                                      portrait ? ui::RectCornerTopLeft | ui::RectCornerBottomLeft
                                               : ui::RectCornerTopLeft | ui::RectCornerTopRight,
                                      kSwatchEndRadius);
    kpx::UIViewApplyRoundedCornerMask(*colorArray_.back(),
                                      portrait ? ui::RectCornerTopRight | ui::RectCornerBottomRight
                                               : ui::RectCornerBottomLeft | ui::RectCornerBottomRight,
                                      kSwatchEndRadius);
    // The selection frame is placed from the selected button's frame, so it has to follow once the
    // buttons have moved.
    layoutSelectedSwatch();
}

cg::Rect KPXColorCaptureSwatchesView::layoutColorButtonIsPortrait(float offset, bool portrait) const {
    const cg::Size size = buttonSize(portrait);
    return portrait ? cg::Rect(offset, 0, size.width, size.height) : cg::Rect(0, offset, size.width, size.height);
}

// Only moves the frame and sends no command, so it can be called to follow the capture state
// without setting that state again. A number outside 1 to 5 is kept but hides the frame.
void KPXColorCaptureSwatchesView::setSelectedSwatch(std::uint32_t swatch) {
    selectedSwatch_ = swatch;
    layoutSelectedSwatch();
}

void KPXColorCaptureSwatchesView::layoutSelectedSwatch() {
    const auto button = buttonForIndex(selectedSwatch_);
    if (!button) {
        selectedSwatchView_->setHidden(true);
        return;
    }
    selectedSwatchView_->setFrame(button->frame().insetBy(-kSwatchFrameGrowth, -kSwatchFrameGrowth));
    selectedSwatchView_->setHidden(false);
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*selectedSwatchView_, kSwatchFrameRadius, cg::Color::rgb(1, 1, 1, 1),
                                                 kSwatchFrameGrowth);
}

// Entries past the fifth are ignored; a null entry, or one missing from a short list, leaves its
// button's colour as it was.
void KPXColorCaptureSwatchesView::updateSwatchesFromArray(const std::vector<KPXColorValuePtr>& colors) {
    for (std::size_t i = 0; i < colors.size() && i < kSwatchCount; ++i)
        if (colors[i]) colorArray_[i]->setBackgroundColor(colors[i]->asUIColorWithOpacity(1));
}

std::shared_ptr<ui::Button> KPXColorCaptureSwatchesView::buttonForIndex(std::uint32_t index) const {
    if (index < 1 || index > kSwatchCount) return nullptr;
    return colorArray_[index - 1];
}

// Takes the button's place from 0 and turns it into the swatch number from 1. The frame moves at
// once, before the command is performed.
void KPXColorCaptureSwatchesView::swatchTouchUpInsideAction(std::size_t index) {
    const auto swatch = static_cast<std::uint32_t>(index + 1);
    setSelectedSwatch(swatch);
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(swatch);
}
