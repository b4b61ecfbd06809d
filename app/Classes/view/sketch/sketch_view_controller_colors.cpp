// Colours taken from the drawing itself: the eyedropper's loupe, whose samples become the painting tool's
// colour, and the colour capture screen, which saves a theme extracted from a picture of the drawing.

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/color_commands.h"
#include "app/Classes/control/commands/color_theme_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"

namespace {

// Drives two overlays that read colours from the drawing, and passes them tool changes, touches
// and pan and zoom events. The loupe is held weakly, as a subview of the root view, and opens and
// closes with the selected tool; its samples come back through a weak delegate. The capture screen
// is held strongly and reused while it is open. Closing the capture screen, or losing the loupe to
// another panel, selects previousTool(), which is an empty string when there is no model or app
// data.
std::string previousTool() {
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->previousTool() : std::string();
}

}  // namespace

// --- Eyedropper ------------------------------------------------------------------------------------

void SketchViewController::toolSelectedChange() {
    // Choosing another tool closes an open loupe. When none is open nothing is called, so the
    // previous colour indicator stays as it is.
    if (selectedTool() == kEyedropper)
        enableEyedropper(true);
    else if (eyedropperView_.lock())
        enableEyedropper(false);
}

void SketchViewController::enableEyedropper(bool enable) {
    if (!enable) {
        if (navMainView_) navMainView_->showPreviousColorIndicator(false);
        if (auto loupe = eyedropperView_.lock()) {
            // The delegate is cleared after dismiss(), so what the loupe reports while closing
            // still arrives here and nothing later does.
            loupe->dismiss();
            loupe->setDelegate({});
        }
        // Cleared at once, so a loupe that outlives its dismissal does not stop the next one from
        // opening.
        eyedropperView_.reset();
        return;
    }
    // One loupe at a time: a second would be left on screen with nobody to remove it.
    if (eyedropperView_.lock() || !isViewLoaded()) return;
    const auto& root = view();
    auto strip = navSketchHeaderView_ ? navSketchHeaderView_->headerToolbar() : nullptr;
    // The height of the header strip is passed as the offset, or 0 when there is no header.
    auto loupe = KPXEyedropperView::createEyedropperViewHeaderOffset(
        root->bounds(), strip ? static_cast<float>(strip->frame().size.height) : 0.0f);
    if (!loupe) return;
    eyedropperView_ = loupe;
    root->addSubview(loupe);
    loupe->setDelegate(std::weak_ptr<KPXEyedropperDelegate>(selfPtr()));
    loupe->appear();
    loupe->prepareEyedropperWithOrientationSourceViewPreviousColor(currentInterfaceOrientation(), drawingView_,
                                                                  navMainView_ ? navMainView_->previousColor() : nullptr);
}

void SketchViewController::beginMoveEyedropper(cg::Point point) {
    // The point comes in the drawing view's coordinates, but the loupe lies in the root view, so
    // it is converted first. With no loupe open the move is dropped.
    if (auto loupe = eyedropperView_.lock())
        loupe->beginMoveEyedropperToPosition(drawingView_->convertPointToView(point, view().get()));
}

void SketchViewController::continueMoveEyedropper(cg::Point point) {
    if (auto loupe = eyedropperView_.lock())
        loupe->continueMoveEyedropperToPosition(drawingView_->convertPointToView(point, view().get()));
}

void SketchViewController::endMoveEyedropper(cg::Point point) {
    if (auto loupe = eyedropperView_.lock())
        loupe->endMoveEyedropperToPosition(drawingView_->convertPointToView(point, view().get()));
}

void SketchViewController::cancelMoveEyedropper() {
    if (auto loupe = eyedropperView_.lock()) loupe->cancelMoveEyedropper();
}

void SketchViewController::eyedropperDidSampleColor(const KPXColorValuePtr& color) {
    SetColorForCurrentPaintingTool::performWithColor(color);
}

// Another panel hiding them all ends the eyedropper and goes back to the tool before it.
void SketchViewController::navNotification(const ns::Notification& notification) {
    // A notice that names the eyedropper as its exception leaves the loupe open.
    if (!NavNotification::isHideAll(notification) || NavNotification::excludes(notification, NavNotification::kEyedropper))
        return;
    if (selectedTool() != kEyedropper) return;
    // The loupe is closed before the tool changes, so a toolSelectedChange() that follows for
    // another tool finds none and has nothing left to do.
    enableEyedropper(false);
    ToolSelectedCommand::performWithToolSelected(previousTool());
}

void SketchViewController::finalizeEyedropperTransform() {
    auto loupe = eyedropperView_.lock();
    if (!loupe || !isViewLoaded()) return;
    // Off the pad the loupe is told orientation 1, whichever way the screen is turned.
    loupe->transformDidFinishWithOrientationBounds(kpx::UIDeviceCurrentDeviceIsPad() ? currentInterfaceOrientation() : 1,
                                                   view()->bounds());
}

void SketchViewController::endPanZoomEyedropper() {
    if (auto loupe = eyedropperView_.lock()) loupe->endPanZoomEyedropper();
}

// --- Pan and zoom under the loupe or the capture screen ----------------------------------------------

void SketchViewController::sketchViewWillBeginPanZoom(SketchEditingView&) { startPanZoomColorCapture(); }

void SketchViewController::sketchViewDidEndPanZoom(SketchEditingView&) {
    // The loupe hears of the end only while its tool is selected. The capture call needs no such
    // test, as it checks its own pointer.
    if (selectedTool() == kEyedropper) endPanZoomEyedropper();
    endPanZoomColorCapture();
}

// --- Colour capture --------------------------------------------------------------------------------

void SketchViewController::didTapColorCaptureButton() {
    if (!isViewLoaded()) return;
    const auto& root = view();
    // Without a capture screen nothing opens: the bars stay, or nothing would bring them back.
    std::shared_ptr<KPXColorCaptureView> made;
    if (!colorCaptureView_) {
        made = KPXColorCaptureView::createOrientation(root->bounds(), currentInterfaceOrientation());
        if (!made) return;
    }
    if (navSketchHeaderView_) navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(1, true, 0);
    if (navMainView_) navMainView_->showMainNavAnimated(2, true);
    NavMainView::hideAllPanelsExcept(nullptr);
    // Selected after the panels are hidden: a hide-all notice arriving while the eyedropper is in
    // use makes navNotification() select the previous tool, which would replace the capture tool
    // if it came later.
    ToolSelectedCommand::performWithToolSelected(kColorCapture);
    if (made) {
        colorCaptureView_ = made;
        colorCaptureView_->setDelegate(std::weak_ptr<KPXColorCaptureDelegate>(selfPtr()));
        root->addSubview(colorCaptureView_);
    }
    // Set on each opening, for a reused screen as well as a new one.
    colorCaptureView_->setSourceView(drawingView_);
    colorCaptureView_->showUI();
    AnalyticService::trackActionWithId(kAnalyticTrackColorCaptureOpen);
}

void SketchViewController::didCancelColorCapture(KPXColorCaptureView&) { dismissColorCaptureView(); }

void SketchViewController::didSaveColorCaptureInView(const std::vector<KPXColorValuePtr>& colors, KPXColorCaptureView&) {
    // The tool and the bars are restored before the theme is added, and the scroll comes after
    // both, once the theme has been handed over.
    dismissColorCaptureView();
    AddColorThemeCommand::performWithColors(colors);
    // The new theme shows at the top of the list.
    if (navMainView_)
        if (auto picker = navMainView_->colorPicker()) picker->scrollThemePickerToTop(false);
    AnalyticService::trackActionWithId(kAnalyticTrackColorCaptureSave);
}

// The common end of cancelling and saving. It undoes what opening did to the bars and the tool,
// with the bars delayed by a quarter of a second and the colour picker asked to show.
void SketchViewController::dismissColorCaptureView() {
    if (colorCaptureView_) colorCaptureView_->setDelegate({});
    colorCaptureView_.reset();
    if (navMainView_) navMainView_->showPreviousColorIndicator(true);
    if (navSketchHeaderView_) navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(0, true, 0.25f);
    if (navMainView_) navMainView_->showMainNavAnimatedDelay(1, true, 0.25);
    NavMainView::navNotifyKey(std::string(NavNotification::kShowWithDelay), NavNotification::kColorPickerUI);
    ToolSelectedCommand::performWithToolSelected(previousTool());
}

void SketchViewController::finalizeColorCaptureTransform() {
    // Hands over the same drawing view again once a transform has ended, as on opening.
    if (colorCaptureView_) colorCaptureView_->setSourceView(drawingView_);
}

void SketchViewController::startPanZoomColorCapture() {
    if (colorCaptureView_) colorCaptureView_->startPanZoom();
}

void SketchViewController::endPanZoomColorCapture() {
    if (colorCaptureView_) colorCaptureView_->endPanZoom();
}
