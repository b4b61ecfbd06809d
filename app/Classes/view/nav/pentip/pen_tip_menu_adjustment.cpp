// The size and opacity buttons of the pen-tip menu: each turns into its preview with a readout beside it, and
// a drag anywhere on the screen sets the value live.

#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "platform/foundation/format.h"

namespace {

// The width of 3 pads short numbers with spaces: 4.5 reads "4.5", while an opacity of 0.5 becomes
// 50 and reads " 50".
std::string sizeText(float size) { return ns::format("%3.1f", static_cast<double>(size)); }
std::string opacityText(float opacity) { return ns::format("%3.0f", static_cast<double>(opacity * 100)); }

// The initial value moved by the drag's share of the range, within the limits.
float draggedValue(float initial, float lower, float upper, float share) {
    // Adds the drag's share to the initial value's own position in the range. With limits 0 and 1,
    // an initial 0.5 and a share of 0.25 give 0.75; a share of 0.8 gives 1.3, cut to 1. The limits
    // must differ, since their difference is the divisor.
    float v = lower + (upper - lower) * (share + (initial - lower) / (upper - lower));
    v = std::min(upper, v);
    return std::max(lower, v);
}

}  // namespace

void PenTipMenu::sizeButtonUp() {
    if (isAnimationInProgress_) return;
    sizeButtonFill_->setBackgroundColor(buttonNormalColor_);
    // The follow-up runs later, so it holds the menu weakly and does nothing if the menu is gone
    // by then.
    std::weak_ptr<PenTipMenu> weak = self();
    handOver({colorButton_, brushButton_, opacityButton_, colorButtonDisabled_, opacityButtonDisabled_},
             [weak] { if (auto m = weak.lock()) m->showSizeWidget(); });
}

void PenTipMenu::opacityButtonUp() {
    if (isAnimationInProgress_) return;
    opacityButtonFill_->setBackgroundColor(buttonNormalColor_);
    std::weak_ptr<PenTipMenu> weak = self();
    handOver({colorButton_, brushButton_, sizeButton_, colorButtonDisabled_, sizeButtonDisabled_},
             [weak] { if (auto m = weak.lock()) m->showOpacityWidget(); });
}

void PenTipMenu::presentWidget(const std::shared_ptr<ui::Button>& button, const ui::ViewPtr& widget) {
    buttonContainer_->setUserInteractionEnabled(false);
    // A tiny scale instead of zero keeps the transform invertible.
    button->setTransform(cg::AffineTransform::makeScale(0.01, 0.01));
    button->setHidden(true);
    widget->setTransform(cg::AffineTransform::identity());
    widget->setHidden(false);
}

void PenTipMenu::placeReadout(const ui::ViewPtr& widget) {
    auto data = tool_settings::appData();
    // Any non-zero position puts the readout on the right: a preview centred at x = 100 gives 174,
    // otherwise 26. Missing app data counts as left.
    const bool toolbarRight = data && data->toolbarPosition() != 0;
    const cg::Point c = widget->center();
    readoutWidget_->setCenter({c.x + (toolbarRight ? kReadoutOffset : -kReadoutOffset), c.y});
    readoutWidget_->setTransform(cg::AffineTransform::identity());
    readoutWidget_->setHidden(false);
}

void PenTipMenu::showSizeWidget() {
    presentWidget(sizeButton_, sizeWidget_);
    auto data = tool_settings::appData();
    float size = 0;
    // The eraser keeps its own size; every other tool, the paint bucket included, takes the active
    // brush's. With neither available the preview starts at 0.
    if (data && data->toolSelected() == kEraser) size = data->eraserSize();
    else if (data && data->activeBrushSettings()) size = data->activeBrushSettings()->brushSize();
    sizeWidget_->setSize(size);
    // Stays fixed during the drag as the base that each pan event is measured from.
    initialSize_ = size;
    readoutWidget_->setReadoutValue(sizeText(initialSize_));
    placeReadout(sizeWidget_);
}

void PenTipMenu::showOpacityWidget() {
    presentWidget(opacityButton_, opacityWidget_);
    auto data = tool_settings::appData();
    float opacity = 0;
    KPXColorValuePtr color;
    // Opacity and colour come from the same settings object, so the preview never mixes the
    // bucket's with the brush's.
    if (data && data->toolSelected() == kPaintBucket && data->paintBucketSettings()) {
        opacity = data->paintBucketSettings()->opacity();
        color = data->paintBucketSettings()->color();
    } else if (data && data->activeBrushSettings()) {
        opacity = data->activeBrushSettings()->opacity();
        color = data->activeBrushSettings()->color();
    }
    opacityWidget_->setOpacity(opacity);
    initialOpacity_ = opacity;
    opacityWidget_->setColor(std::move(color));
    readoutWidget_->setReadoutValue(opacityText(initialOpacity_));
    placeReadout(opacityWidget_);
}

void PenTipMenu::handleSizeOpacityPanGesture(ui::PanGestureRecognizer& recognizer) {
    if (sizeWidget_->isHidden() && opacityWidget_->isHidden()) return;
    // The ending event only closes the menu; its translation is not applied, so the last value set
    // while the gesture was running stands.
    if (!ui::gestureRunning(recognizer.state())) {
        hide();
        return;
    }
    // y grows downwards, so the sign is flipped to make an upward drag raise the value: 50 points
    // up give 0.25. The translation is the total since the drag began, which is why it is added to
    // the initial value and not to the previous one.
    const float share = -static_cast<float>(recognizer.translationInView(recognizer.view().get()).y) / kDragRange;
    const std::string tool = tool_settings::selectedTool();
    if (sizeWidget_->isHidden()) {
        const float v = draggedValue(initialOpacity_, kMinBrushOpacity, kMaxBrushOpacity, share);
        opacityWidget_->setOpacity(v);
        readoutWidget_->setReadoutValue(opacityText(v));
        if (tool == kPaintBucket) PaintBucketOpacityCommand::performWithOpacity(v);
        else BrushOpacityCommand::performWithOpacity(v);
        trackingEvent_ = kAnalyticTrackPenTipOpacitySelected;
    } else {
        // Doubling, rounding and halving snaps the size to steps of 0.5, after the limits are
        // applied: 7.3 becomes 14.6, then 15, then 7.5.
        const float v = std::round(2 * draggedValue(initialSize_, kMinBrushSize, kMaxBrushSize, share)) * 0.5f;
        sizeWidget_->setSize(v);
        readoutWidget_->setReadoutValue(sizeText(v));
        if (tool == kEraser) EraserSizeCommand::performWithEraserSize(v);
        else BrushSizeCommand::performWithBrushSize(v);
        trackingEvent_ = kAnalyticTrackPenTipSizeSelected;
    }
}
