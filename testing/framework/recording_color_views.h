/*
 * Replaces the makers of two views with ones that build recorders, so code that asks for a loupe
 * or a capture screen gets an object the test can inspect. The holder, both makers and the
 * recorders share one log, which shows how calls to the two views interleave. The holder must
 * exist before the code under test creates either view, and its destruction empties both slots.
 */
#pragma once
// The eyedropper loupe and the colour capture screen for tests: while the holder lives, each slot makes a
// recorder that logs its calls, in order, into one shared list, and the holder keeps every one it made.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_eyedropper_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_view.h"
#include "platform/foundation/format.h"

using ColorViewLog = std::vector<std::string>;

// Logs each request and draws on none of the base class's handling in its overrides. The colour
// and the source last handed over are kept as pointers, since the log lines carry only the
// orientation.
class RecordingEyedropperView : public KPXEyedropperView {
public:
    RecordingEyedropperView(const cg::Rect& frame, std::shared_ptr<ColorViewLog> log) : KPXEyedropperView(frame), log_(std::move(log)) {}
    void appear() override { log_->push_back("loupe.appear"); }
    void dismiss() override {
        log_->push_back("loupe.dismiss");
        // Leaves the view tree at once, so a test need not wait for an animation.
        removeFromSuperview();
    }
    void prepareEyedropperWithOrientationSourceViewPreviousColor(int orientation, const ui::ViewPtr& s,
                                                                 const KPXColorValuePtr& previous) override {
        source = s;
        previousColor = previous;
        log_->push_back(ns::format("loupe.prepare %d", orientation));
    }
    // Sets only the image: a view from an earlier preparation stays in `source`, so the log tells
    // which kind came last.
    void prepareEyedropperWithOrientationSourceImagePreviousColor(int orientation, const ui::ImagePtr& image,
                                                                  const KPXColorValuePtr& previous) override {
        sourceImage = image;
        previousColor = previous;
        log_->push_back(ns::format("loupe.prepareImage %d", orientation));
    }
    void setPreviousSampleColor(const KPXColorValuePtr& previous) override {
        previousColor = previous;
        log_->push_back("loupe.previousColor");
    }
    // With %g whole numbers carry no decimals: the point (10, 20.5) is logged as "loupe.begin 10
    // 20.5".
    void beginMoveEyedropperToPosition(cg::Point p) override { log_->push_back(ns::format("loupe.begin %g %g", p.x, p.y)); }
    void continueMoveEyedropperToPosition(cg::Point p) override { log_->push_back(ns::format("loupe.continue %g %g", p.x, p.y)); }
    void endMoveEyedropperToPosition(cg::Point p) override { log_->push_back(ns::format("loupe.end %g %g", p.x, p.y)); }
    void cancelMoveEyedropper() override { log_->push_back("loupe.cancel"); }
    void rotationDidFinishWithOrientationBounds(int o, const cg::Rect& b) override {
        log_->push_back(ns::format("loupe.rotation %d %gx%g", o, b.size.width, b.size.height));
    }
    void transformDidFinishWithOrientationBounds(int o, const cg::Rect& b) override {
        log_->push_back(ns::format("loupe.transform %d %gx%g", o, b.size.width, b.size.height));
    }
    void endPanZoomEyedropper() override { log_->push_back("loupe.endPanZoom"); }

    ui::ViewPtr source;
    ui::ImagePtr sourceImage;
    KPXColorValuePtr previousColor;

private:
    std::shared_ptr<ColorViewLog> log_;
};

class RecordingColorCaptureView : public KPXColorCaptureView {
public:
    RecordingColorCaptureView(const cg::Rect& frame, std::shared_ptr<ColorViewLog> log) : KPXColorCaptureView(frame), log_(std::move(log)) {}
    void setSourceView(const ui::ViewPtr& s) override {
        source = s;
        log_->push_back("capture.source");
    }
    void showUI() override { log_->push_back("capture.showUI"); }
    void setOrientation(int o) override { log_->push_back(ns::format("capture.orientation %d", o)); }
    void startPanZoom() override { log_->push_back("capture.startPanZoom"); }
    void endPanZoom() override { log_->push_back("capture.endPanZoom"); }

    // What the screen's own buttons do: tell the delegate, then hide and leave.
    void cancel() {
        // The delegate or the removal below may drop the last outside reference, so this one keeps
        // the screen alive to the end of the call. It requires the screen to be owned by a shared
        // pointer.
        auto keep = std::static_pointer_cast<RecordingColorCaptureView>(shared_from_this());
        if (auto d = delegate()) d->didCancelColorCapture(*this);
        removeFromSuperview();
    }
    void save(const std::vector<KPXColorValuePtr>& colors) {
        auto keep = std::static_pointer_cast<RecordingColorCaptureView>(shared_from_this());
        // Saving nothing has no effect: the delegate is not told and the screen stays up.
        if (colors.empty()) return;
        if (auto d = delegate()) d->didSaveColorCaptureInView(colors, *this);
        removeFromSuperview();
    }

    ui::ViewPtr source;

private:
    std::shared_ptr<ColorViewLog> log_;
};

struct RecordingColorViews {
    RecordingColorViews() {
        // The makers take their own copy of the log pointer, and each recorder gets one too, so a
        // recorder that outlives the holder can still log.
        auto l = log;
        KPXEyedropperView::setMaker([this, l](const cg::Rect& bounds, float headerOffset) {
            l->push_back(ns::format("loupe.create %gx%g %g", bounds.size.width, bounds.size.height, headerOffset));
            // The loupe has a fixed 120 by 120 frame whatever bounds are asked for; those appear
            // only in the log line above.
            auto loupe = std::make_shared<RecordingEyedropperView>(cg::Rect(0, 0, 120, 120), l);
            loupes.push_back(loupe);
            return loupe;
        });
        KPXColorCaptureView::setMaker([this, l](const cg::Rect& frame, int orientation) {
            l->push_back(ns::format("capture.create %gx%g %d", frame.size.width, frame.size.height, orientation));
            auto screen = std::make_shared<RecordingColorCaptureView>(frame, l);
            captures.push_back(screen);
            return screen;
        });
    }
    // The makers hold the holder's address in order to fill its lists, so they must not stay
    // installed after it is gone.
    ~RecordingColorViews() {
        KPXEyedropperView::setMaker(nullptr);
        KPXColorCaptureView::setMaker(nullptr);
    }
    // A copy would have lists of its own that the installed makers do not fill, and its destructor
    // would empty the slots while the first holder still lives.
    RecordingColorViews(const RecordingColorViews&) = delete;
    RecordingColorViews& operator=(const RecordingColorViews&) = delete;

    std::shared_ptr<ColorViewLog> log = std::make_shared<ColorViewLog>();
    // These strong references keep each recorder available for checks after it has left the view
    // tree.
    std::vector<std::shared_ptr<RecordingEyedropperView>> loupes;
    std::vector<std::shared_ptr<RecordingColorCaptureView>> captures;
};
