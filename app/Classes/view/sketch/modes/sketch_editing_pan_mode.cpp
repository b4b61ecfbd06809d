/*
 * Turns drags and pinches into a new view transform for the page. A session opens with the first
 * gesture and records the transform at that moment; each change then rebuilds the result from that
 * record, so rounding errors and clamping don't build up from one update to the next. Scale is
 * limited first and position second, because the position check needs the final size. The first
 * gesture to end closes the session, and later updates are ignored.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/control/commands/drawing_view_transform_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/modes/transform_gesture_phases.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"

namespace {

// The page's drawing space: what a page without contents would show.
constexpr float kDrawingSpaceSide = 3600;

}  // namespace

void SketchEditingPanMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.doubleTapGesture()->setEnabled(true);
    gestures.panGesture()->setMinimumNumberOfTouches(1);
    gestures.panGesture()->setEnabled(true);
    gestures.pinchGesture()->setEnabled(true);
}

void SketchEditingPanMode::handleDoubleTapGesture(ui::GestureRecognizer&, SketchEditingGestures&) {
    // Identity is stored directly, without opening a session or going through the zoom and
    // position limits.
    SetDrawingViewTransformCommand::performWithTransform(cg::AffineTransform::identity());
}

void SketchEditingPanMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    RoutePanPhases(*this, recognizer, gestures);
}

void SketchEditingPanMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    RoutePinchPhases(*this, recognizer, gestures);
}

void SketchEditingPanMode::beginPan(SketchEditingView& view) {
    if (panning_ || scaling_) return;
    beginTransforming(view);
    panning_ = true;
}

void SketchEditingPanMode::continuePan(SketchEditingView& view, cg::Point translation) {
    currentPan_ = translation;
    continueTransforming(view);
}

void SketchEditingPanMode::endPan(SketchEditingView& view) {
    panning_ = false;
    endTransforming(view);
}

void SketchEditingPanMode::cancelPan(SketchEditingView& view) {
    panning_ = false;
    currentPan_ = {0, 0};
    // The session stays open while a pinch continues, now without the cancelled translation.
    if (!scaling_) endTransforming(view);
}

void SketchEditingPanMode::beginScale(SketchEditingView& view, cg::Point center) {
    // Opening the session resets the centres, so it has to come before they are set below. A pinch
    // that joins a running pan keeps the session and the pan collected so far.
    if (!panning_ && !scaling_) beginTransforming(view);
    if (!scaling_) {
        initialCenter_ = center;
        currentCenter_ = center;
    }
    scaling_ = true;
}

void SketchEditingPanMode::continueScale(SketchEditingView& view, float scale) {
    currentScale_ = scale;
    continueTransforming(view);
}

void SketchEditingPanMode::endScale(SketchEditingView& view) {
    scaling_ = false;
    endTransforming(view);
}

void SketchEditingPanMode::cancelScale(SketchEditingView& view) {
    scaling_ = false;
    currentScale_ = 1;
    if (!panning_ && !scaling_) endTransforming(view);
}

void SketchEditingPanMode::beginTransforming(SketchEditingView& view) {
    if (transformState_) return;
    transformState_ = true;
    currentPan_ = {0, 0};
    initialCenter_ = {0, 0};
    currentCenter_ = {0, 0};
    currentScale_ = 1;
    CancelMergeSketchLayersCommand::perform();
    view.setApplyTransforms(false);
    if (auto delegate = view.delegate()) {
        delegate->sketchViewWillBeginInteractiveTransform(view);
        delegate->sketchViewWillBeginPanZoom(view);
    }
    // Fixed for the whole session: the gesture values are totals since the start, so applying them
    // to an already moved transform would count them twice.
    initialTransform_ = view.targetToViewTransform();
    BeginDrawingViewTransformCommand::perform();
}

void SketchEditingPanMode::continueTransforming(SketchEditingView& view) {
    if (!transformState_) return;
    const cg::Rect bounds = view.bounds();
    const float minimum = minimumZoomFactor(view);

    const float z0 = kpx::CGAffineTransformGetScale(initialTransform_);
    // The limits apply to the total zoom, not to the gesture's own factor. With a starting zoom of
    // 16 and a pinch of 8, the total of 128 exceeds 64, so s becomes 4. The limited value is
    // stored back, so a pan update that follows uses it too.
    float s = currentScale_;
    if (z0 * s > kMaximumZoom) s = kMaximumZoom / z0;
    else if (z0 * s < minimum) s = minimum / z0;
    currentScale_ = s;

    // Scales about the starting centre and then adds the pan. With the centre at x = 100, s = 2
    // and a pan of 10, the x translation is 100 + 10 - 200 = -90, so the point at 100 lands on
    // 110, under the fingers.
    const cg::AffineTransform gesture{s, 0, 0, s, currentCenter_.x + currentPan_.x - initialCenter_.x * s,
                                      currentCenter_.y + currentPan_.y - initialCenter_.y * s};
    // The gesture is expressed in view coordinates, so it applies after the starting transform;
    // the reverse order would scale the pan by the zoom.
    cg::AffineTransform next = cg::concat(initialTransform_, gesture);

    const cg::Rect frame = view.frameRect();
    if (!frame.isNull() && !frame.isEmpty()) {
        const cg::Rect r = cg::apply(next, frame);
        const cg::Float cx = bounds.midX(), cy = bounds.midY();
        // Shifts the drawing just far enough for its edge to reach the view's centre. With the
        // centre at 200 and a left edge at 250, tx changes by -50. An axis that already spans the
        // centre is left alone.
        if (r.minX() > cx) next.tx += cx - r.minX();
        else if (r.maxX() < cx) next.tx += cx - r.maxX();
        if (r.minY() > cy) next.ty += cy - r.minY();
        else if (r.maxY() < cy) next.ty += cy - r.maxY();
    }
    SetDrawingViewTransformCommand::performWithTransform(view.worldFromViewTransform(next));
}

void SketchEditingPanMode::endTransforming(SketchEditingView& view) {
    if (!transformState_) return;
    EndDrawingViewTransformCommand::perform();
    view.setApplyTransforms(true);
    if (auto delegate = view.delegate()) {
        delegate->sketchViewDidEndPanZoom(view);
        delegate->sketchViewDidFinishInteractiveTransform(view);
    }
    // Cleared last, so the delegate calls above still see the session as open.
    transformState_ = false;
}

float SketchEditingPanMode::minimumZoomFactor(SketchEditingView& view) {
    // The initial -1 marks a value not yet computed.
    if (minZoomFactor_ > 0) return minZoomFactor_;
    cg::Size drawing{kDrawingSpaceSide, kDrawingSpaceSide};
    const ModelPtr model = Model::instance();
    const auto state = model ? model->sketchEditingState() : nullptr;
    const auto page = state ? state->page() : nullptr;
    if (page && page->contents()) drawing = page->contents()->drawingBounds().size;
    const cg::Rect inset = view.bounds().insetBy(kMinimumZoomInset, kMinimumZoomInset);
    // The drawing's longer side is measured against the view's shorter one, so the drawing fits in
    // both directions.
    const float d = float(std::max(drawing.width, drawing.height));
    const float v = float(std::min(inset.size.width, inset.size.height));
    // A view too small to hold the inset has no meaningful limit yet; ask again once it is laid out.
    if (!(v > 0) || !(d > 0)) return d > 0 ? 1.0f / d : 1.0f;
    // Rounding up errs towards a smaller zoom, so the drawing still fits. For a 3600 drawing in a
    // 768 by 1024 view, the inset leaves 688, 3600 / 688 is about 5.23, k is 6 and the minimum is
    // 1/6, showing the drawing 600 wide. A drawing smaller than the inset view gives k = 1, so the
    // minimum never exceeds 1.
    const float k = std::ceil(1.0f / (v / d));
    minZoomFactor_ = 1.0f / k;
    return minZoomFactor_;
}
