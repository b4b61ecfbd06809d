/*
 * Starts a region fill at a touched point and reacts to its outcome. performRegionFill checks the
 * layer, converts the point to drawing coordinates and starts the command with this object as
 * responder; if a task comes back, the activity blocker goes up with a cancel button. The outcome
 * returns through the two selectors registered in the constructor. A result that says nothing was
 * filled carries its point back, and a splat fades out there.
 */
#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"

#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/region_fill_command.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_colorized_image.h"
#include "platform/uikit/image.h"

namespace {

constexpr const char* kCancelTitle = "$$$/SketchEditingView/KPXActivityBlocker/Cancel=Cancel";
// The blocker's style: a dimmed screen with a dark square behind the spinner.
constexpr int kFillBlockerStyle = 3;

// The colour of the tool that was filling, opaque.
cg::Color splatColour() {
    const ModelPtr model = Model::instance();
    const AppDataPtr data = model ? model->appData() : nullptr;
    if (!data) return cg::Color::gray(0);
    KPXColorValuePtr color;
    // The bucket's colour is used only if the bucket was the last painting tool and has settings;
    // otherwise the active brush's colour serves. Where no colour is found the splat is black.
    if (data->lastPaintingToolSelected() == kPaintBucket && data->paintBucketSettings())
        color = data->paintBucketSettings()->color();
    else if (data->activeBrushSettings())
        color = data->activeBrushSettings()->color();
    return color ? color->asUIColorWithOpacity(1.0f) : cg::Color::gray(0);
}

}  // namespace

std::shared_ptr<SketchEditingFillBehavior> SketchEditingFillBehavior::initForView(SketchEditingView& view) {
    auto behavior = std::make_shared<SketchEditingFillBehavior>();
    behavior->view_ = std::static_pointer_cast<SketchEditingView>(view.shared_from_this());
    return behavior;
}

SketchEditingFillBehavior::SketchEditingFillBehavior() {
    // These names have to match the ones given to the responder in performRegionFill, since
    // outcomes are delivered by name.
    registerSelector("handleRegionFillResult:", [this](const ns::Variant& result) { handleRegionFillResult(result); });
    registerSelector("handleRegionFillFault:", [this](const ns::Variant& error) { handleRegionFillFault(error); });
}

void SketchEditingFillBehavior::performRegionFill(cg::Point point) {
    auto view = view_.lock();
    if (!view) return;
    const ModelPtr model = Model::instance();
    const auto state = model ? model->sketchEditingState() : nullptr;
    if (!state) return;
    // Unlike a stroke, a fill does not switch to the previous drawing layer: with the photo layer
    // active it goes to the delegate.
    if (!state->isDrawingLayerActive() || !state->activeLayer() || !state->activeLayer()->visible()) {
        if (auto delegate = view->delegate()) delegate->sketchViewDidBeginEditOnHiddenLayer(*view);
        return;
    }
    const cg::Point target = view->viewToTarget(point);
    const cg::AffineTransform& t = state->viewTransform();
    // The zoom as the square root of the determinant's size: a = d = 3 with b = c = 0 gives 9, so
    // 3. Rotation does not change it.
    const float scale = float(std::sqrt(std::fabs(t.a * t.d - t.b * t.c)));
    auto responder = KPXCommandResponder::withTarget(shared_from_this(), "handleRegionFillResult:",
                                                     "handleRegionFillFault:");
    const std::shared_ptr<RegionFillTask> task = RegionFillCommand::performWithPoint(target, scale, responder, true);
    // No task means there is nothing to wait for or cancel, so the blocker stays down.
    if (!task) return;
    KPXActivityBlocker::showStyle(kFillBlockerStyle);
    // The button holds the task weakly: it does not prolong the task's life, and a press after the
    // task is gone does nothing.
    std::weak_ptr<RegionFillTask> weakTask = task;
    KPXActivityBlocker::showCancelButton(kpx::LocalizeZString(kCancelTitle), [weakTask] {
        if (auto running = weakTask.lock()) running->cancel();
    });
}

void SketchEditingFillBehavior::handleRegionFillResult(const ns::Variant& result) {
    if (!result.isValue() || !result.value().isDictionary()) return;
    const ns::Dictionary& outcome = result.value().dictionaryValue();
    const auto filled = outcome.find(RegionFillTask::kDidFillRegionKey);
    // Only an explicit false goes on to the splat; a missing entry counts as filled.
    if (filled == outcome.end() || filled->second.boolValue(true)) return;
    const auto pointEntry = outcome.find(RegionFillTask::kPointKey);
    auto view = view_.lock();
    if (!view || pointEntry == outcome.end() || !pointEntry->second.isArray()) return;
    const ns::Array& xy = pointEntry->second.arrayValue();
    if (xy.size() != 2) return;
    // Converted with the view's transform as it is now, so the splat lands on the drawing point
    // even if the view moved during the fill.
    const cg::Point at = view->targetToView({xy[0].realValue(), xy[1].realValue()});

    const ui::ImagePtr image = ui::Image::imageNamed(kSplatImage);
    if (!image) return;
    const cg::Size size = image->size();
    // Centred on the point: a 60 by 40 image at (100, 100) gets its origin at (70, 80).
    auto splat = std::make_shared<KPXColorizedImage>(
        cg::Rect{at.x - size.width / 2, at.y - size.height / 2, size.width, size.height});
    splat->setMaskImage(image);
    splat->setColor(splatColour());
    // Touches pass through the splat, so drawing can go on while it fades.
    splat->setUserInteractionEnabled(false);
    view->addSubview(splat);
    // Kept weakly; the view owns the splat as a subview until the fade ends.
    splat_ = splat;
    // The completion holds the splat weakly: the splat holds its running fade.
    std::weak_ptr<KPXColorizedImage> fading = splat;
    // The splat stays fully visible for 0.4 seconds, then fades for 0.75, and is removed after
    // 1.15 in all.
    ui::View::animateWithDuration(
        kSplatFadeDuration, kSplatFadeDelay, ui::ViewAnimationOptionCurveEaseOut, [splat] { splat->setAlpha(0); },
        [fading](bool) {
            if (auto done = fading.lock()) done->removeFromSuperview();
        });
}

void SketchEditingFillBehavior::handleRegionFillFault(const ns::Variant&) {
    // The chained error responder shows the fault.
}
