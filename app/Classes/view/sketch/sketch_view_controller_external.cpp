// The page on a second screen: a plain graphic view over the same drawing, scaled to fit the external
// screen and kept in step with the editing view by the screen's reactions.

#include <algorithm>

#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"

std::shared_ptr<IOSCompositedGraphicView> SketchViewController::createDrawingViewExternal() {
    if (drawingViewExternal_) return drawingViewExternal_;
    auto manager = ExternalMonitorManager::instance();
    if (!manager->needToControlExternalMonitor()) return nullptr;
    // The mirror takes the size of the external window, set up now when it is not there yet.
    if (!manager->setUpExternalScreen()) return nullptr;
    drawingViewExternal_ = IOSCompositedGraphicView::make(manager->externalMonitorWindow()->bounds());
    drawingViewExternal_->setTransform(cg::AffineTransform::makeRotation(-drawingTurn_));
    updateExternalView();
    return drawingViewExternal_;
}

ui::ViewPtr SketchViewController::getViewForExternalMonitor() {
    auto mirror = createDrawingViewExternal();
    if (!mirror) return nullptr;
    updatePageContentsArtwork();
    updateViewTransform();
    updateActiveLayer();
    return mirror;
}

void SketchViewController::releaseViewForExternalMonitor(const ui::ViewPtr& view) {
    if (view && view.get() == drawingViewExternal_.get()) drawingViewExternal_.reset();
}

void SketchViewController::updateExternalView() {
    if (!drawingViewExternal_ || !isViewLoaded()) return;
    auto manager = ExternalMonitorManager::instance();
    const auto& window = manager->externalMonitorWindow();
    cg::Rect w = window ? window->frame() : drawingViewExternal_->bounds();
    const auto b = view()->bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return;
    const double s = std::min(w.size.width / b.size.width, w.size.height / b.size.height);
    drawingViewExternal_->setFrame(cg::Rect(0, 0, b.size.width * s, b.size.height * s));
    drawingViewExternal_->setCenter(cg::Point{w.origin.x + w.size.width / 2, w.origin.y + w.size.height / 2});
    updateExternalScaleModifier();
}

void SketchViewController::updateExternalScaleModifier() {
    if (!drawingViewExternal_ || !drawingView_) return;
    const auto mirror = drawingViewExternal_->frame();
    const auto editing = drawingView_->frame();
    if (editing.size.width <= 0 || editing.size.height <= 0) return;
    externalViewScaleModifier_ = static_cast<float>(
        std::min(mirror.size.width / editing.size.width, mirror.size.height / editing.size.height));
}
