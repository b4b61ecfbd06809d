#pragma once
// The colour capture screen: an overlay that takes a picture of a source view, extracts a five-colour theme
// from it and lets the user save or cancel. The colour subsystem provides it by filling the slot; while the
// slot is empty no screen is made, so nothing opens. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/view.h"

class KPXColorCaptureView;

class KPXColorCaptureDelegate {
public:
    virtual ~KPXColorCaptureDelegate() = default;
    // After the screen has run its own cancel; it then hides itself and leaves its superview.
    virtual void didCancelColorCapture(KPXColorCaptureView& view) = 0;
    // Save with at least one colour; the screen then hides itself and leaves its superview.
    virtual void didSaveColorCaptureInView(const std::vector<KPXColorValuePtr>& colors, KPXColorCaptureView& view) = 0;
};

class KPXColorCaptureView : public ui::View {
public:
    using Maker = std::function<std::shared_ptr<KPXColorCaptureView>(const cg::Rect& frame, int orientation)>;
    static void setMaker(Maker maker);
    // A new overlay for the frame and interface orientation; null while the slot is empty.
    static std::shared_ptr<KPXColorCaptureView> createOrientation(const cg::Rect& frame, int orientation);

    using ui::View::View;

    std::shared_ptr<KPXColorCaptureDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KPXColorCaptureDelegate> delegate) { delegate_ = std::move(delegate); }

    // Takes a snapshot of the view and extracts its colours (a capture task).
    virtual void setSourceView(const ui::ViewPtr& source) = 0;
    virtual void showUI() = 0;
    // Lays out for the orientation and captures again.
    virtual void setOrientation(int orientation) = 0;
    // The drawing underneath is being panned or zoomed, and is done.
    virtual void startPanZoom() = 0;
    virtual void endPanZoom() = 0;

private:
    std::weak_ptr<KPXColorCaptureDelegate> delegate_;
};
