/*
 * Builds the capture markers, places them, and turns drags and taps on them into commands. A touch
 * first passes gestureRecognizerShouldReceiveTouch, which stores its start in gestureStartPoint_;
 * the pan and tap handlers later test that point against the marker's circle. movingMarker_ holds
 * the number of the one marker being dragged, or 0, and keeps a second drag out. Colours sampled
 * by the loupe leave through a command, while fills, places and selection come in through the
 * update methods.
 */
#include "framework/Classes/view/colorCapture/kpx_color_capture_markers_view.h"

#include <cmath>
#include <numbers>

#include "framework/Classes/control/kpx_color_capture_commands.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/format.h"
#include "platform/uikit/touch.h"

// The markers need shared_from_this(), which works only once a shared_ptr owns the view, so they
// cannot be built in the constructor. A view made by the constructor alone has null entries in
// markers_.
std::shared_ptr<KPXColorCaptureMarkersView> KPXColorCaptureMarkersView::create(const cg::Rect& frame) {
    auto view = std::make_shared<KPXColorCaptureMarkersView>(frame);
    view->createMarkers();
    return view;
}

KPXColorCaptureMarkersView::KPXColorCaptureMarkersView(const cg::Rect& frame) : ui::View(frame) {}

KPXColorCaptureMarkersView::~KPXColorCaptureMarkersView() {
    if (eyedropperView_) eyedropperView_->setDelegate({});
}

void KPXColorCaptureMarkersView::createMarkers() {
    const cg::Size size = bounds().size;
    const cg::Point middle{std::round(size.width / 2), std::round(size.height / 2)};
    auto self = std::static_pointer_cast<KPXColorCaptureMarkersView>(shared_from_this());
    // The view owns its markers and they own their recognizers, so a strong pointer in the actions
    // would form a cycle and keep the view alive.
    std::weak_ptr<KPXColorCaptureMarkersView> weak = self;
    for (std::size_t i = 0; i < kMarkerCount; ++i) {
        auto marker = KPXColorCaptureSingleMarkerView::initWithCenter(middle);
        // The label counts from 0 to 4, whereas the swatch numbers used by the commands run from 1
        // to 5.
        marker->setAccessibilityLabel(ns::format("Color Marker #%d", static_cast<int>(i)));
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        pan->setMinimumNumberOfTouches(1);
        pan->setMaximumNumberOfTouches(1);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->setNumberOfTapsRequired(1);
        tap->setNumberOfTouchesRequired(1);
        for (const ui::GestureRecognizerPtr& recognizer : {ui::GestureRecognizerPtr(pan), ui::GestureRecognizerPtr(tap)}) {
            recognizer->setDelaysTouchesBegan(true);
            recognizer->setDelaysTouchesEnded(true);
            recognizer->setCancelsTouchesInView(true);
            recognizer->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
            marker->addGestureRecognizer(recognizer);
        }
        pan->addAction([weak, i](ui::GestureRecognizer& r) {
            if (auto s = weak.lock()) s->handleMarkerMoved(r, i);
        });
        tap->addAction([weak, i](ui::GestureRecognizer&) {
            if (auto s = weak.lock()) s->handleMarkerTapped(i);
        });
        marker->setUserInteractionEnabled(true);
        addSubview(marker);
        markers_[i] = marker;
    }
    arrangeMarkers();
}

// A regular pentagon of radius 28 around the middle, the last marker straight above it.
void KPXColorCaptureMarkersView::arrangeMarkers() {
    const cg::Size size = bounds().size;
    const double n = static_cast<double>(kMarkerCount);
    for (std::size_t i = 0; i < kMarkerCount; ++i) {
        // The step is 72 degrees and the start is -18. In a 100 by 100 view marker 0 lands at (77,
        // 41), and marker 4, at 270 degrees, at (50, 22), which is above the middle because y
        // grows downwards.
        const double a = static_cast<double>(i) * 2 * std::numbers::pi / n - (std::numbers::pi / 2) / n;
        markers_[i]->setCenter({std::round(std::cos(a) * kArrangementRadius + size.width / 2),
                                std::round(std::sin(a) * kArrangementRadius + size.height / 2)});
    }
}

void KPXColorCaptureMarkersView::setSourceImage(ui::ImagePtr image) {
    sourceImage_ = std::move(image);
    // The old loupe loses its delegate before it goes, so it can no longer report colours of the
    // former picture.
    if (eyedropperView_) {
        eyedropperView_->setDelegate({});
        eyedropperView_->removeFromSuperview();
    }
    // The loupe takes the bounds and, below, the orientation as they are now, so set the frame and
    // the orientation before calling this. If no loupe is made, markers can still be dragged but
    // sample nothing.
    eyedropperView_ = KPXEyedropperView::createEyedropperViewHeaderOffset(bounds(), 0);
    if (!eyedropperView_) return;
    addSubview(eyedropperView_);
    eyedropperView_->setDelegate(
        std::weak_ptr<KPXEyedropperDelegate>(std::static_pointer_cast<KPXColorCaptureMarkersView>(shared_from_this())));
    eyedropperView_->prepareEyedropperWithOrientationSourceImagePreviousColor(orientation_, sourceImage_,
                                                                             KPXColorValue::colorWithRedGreenBlue(0, 0, 0));
}

void KPXColorCaptureMarkersView::updateMarkerColorsFromArray(const std::vector<KPXColorValuePtr>& colors) {
    // A short list leaves the remaining markers as they were, and entries past the fifth are
    // ignored.
    for (std::size_t i = 0; i < colors.size() && i < kMarkerCount; ++i) markers_[i]->setColor(colors[i]);
}

void KPXColorCaptureMarkersView::updateMarkerPointsFromArray(const std::vector<cg::Point>& points) {
    const cg::Size size = bounds().size;
    // In a view of 320 by 400 the fraction (0.25, 0.5) becomes the point (80, 200).
    for (std::size_t i = 0; i < points.size() && i < kMarkerCount; ++i)
        moveMarkerToPosition(markers_[i], {points[i].x * size.width, points[i].y * size.height});
}

void KPXColorCaptureMarkersView::moveMarkerToPosition(const std::shared_ptr<KPXColorCaptureSingleMarkerView>& marker,
                                                      cg::Point position) {
    // Not to be grabbed while it travels.
    marker->setUserInteractionEnabled(false);
    std::weak_ptr<KPXColorCaptureSingleMarkerView> weak = marker;
    // Starting from the current state lets a marker that gets a new place on its way go on from
    // where it is seen. The completion ignores its flag, so an interrupted travel also makes the
    // marker touchable again.
    ui::View::animateWithDuration(
        kMoveDuration, 0, ui::ViewAnimationOptionBeginFromCurrentState, [marker, position] { marker->setCenter(position); },
        [weak](bool) {
            if (auto m = weak.lock()) m->setUserInteractionEnabled(true);
        });
}

void KPXColorCaptureMarkersView::updateSelectedMarker() {
    const auto model = KPXModel::instance();
    const auto state = model ? model->colorCaptureState() : nullptr;
    // 0 means that no swatch is selected, and a missing model or state counts the same. As markers
    // compare with i + 1, 0 matches none and 3 matches markers_[2].
    const std::uint32_t selected = state ? state->selectedSwatch() : 0;
    for (std::size_t i = 0; i < kMarkerCount; ++i) {
        const bool on = selected == i + 1;
        markers_[i]->setSelected(on);
        if (on) bringSubviewToFront(markers_[i].get());
    }
}

ui::ViewPtr KPXColorCaptureMarkersView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}

void KPXColorCaptureMarkersView::eyedropperDidSampleColor(const KPXColorValuePtr& color) {
    KPXColorCaptureSetSelectedColorCommand::performWithColor(color);
}

bool KPXColorCaptureMarkersView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) {
    // Stored here because a pan begins only after the finger has moved, when its location is no
    // longer where the touch started.
    gestureStartPoint_ = touch.locationInView(this);
    return true;
}

// Only the round marker counts, not the corners of its square.
bool KPXColorCaptureMarkersView::isTouchInMarker(const KPXColorCaptureSingleMarkerView& marker) const {
    return kpx::CGDistanceBetweenPoints(marker.center(), gestureStartPoint_) <= KPXColorCaptureSingleMarkerView::radius();
}

void KPXColorCaptureMarkersView::handleMarkerMoved(ui::GestureRecognizer& recognizer, std::size_t index) {
    const auto& marker = markers_[index];
    const auto k = static_cast<std::uint32_t>(index + 1);
    const cg::Point p = kpx::CGPinPointInRect(recognizer.locationInView(this), bounds());
    switch (recognizer.state()) {
        case ui::GestureRecognizerState::Began:
            // A second finger on another marker is turned away here, and its later Changed and
            // Ended events then fail the movingMarker_ != k test.
            if (movingMarker_ == 0 && isTouchInMarker(*marker)) {
                movingMarker_ = k;
                // The swatch is selected before the loupe starts, because the colour command that
                // receives the samples names no swatch.
                KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(k);
                if (eyedropperView_) {
                    eyedropperView_->beginMoveEyedropperToPosition(marker->center());
                    eyedropperView_->setPreviousSampleColor(marker->color());
                    // Adding the loupe again lifts it above markers that were brought to the front
                    // since.
                    addSubview(eyedropperView_);
                    eyedropperView_->appear();
                }
            }
            gestureStartPoint_ = {};
            break;
        case ui::GestureRecognizerState::Changed:
            if (movingMarker_ != k) break;
            marker->setCenter(p);
            if (eyedropperView_) eyedropperView_->continueMoveEyedropperToPosition(p);
            break;
        case ui::GestureRecognizerState::Ended:
        case ui::GestureRecognizerState::Cancelled:
            if (movingMarker_ != k) break;
            // A cancelled drag ends like a lifted finger: the marker stays at the last place and
            // does not return to its start.
            movingMarker_ = 0;
            marker->setCenter(p);
            if (eyedropperView_) {
                eyedropperView_->endMoveEyedropperToPosition(p);
                eyedropperView_->dismiss();
            }
            break;
        default: break;
    }
}

void KPXColorCaptureMarkersView::handleMarkerTapped(std::size_t index) {
    if (isTouchInMarker(*markers_[index]))
        KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(static_cast<std::uint32_t>(index + 1));
    gestureStartPoint_ = {};
}
