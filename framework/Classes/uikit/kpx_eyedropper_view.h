#pragma once
// The eyedropper loupe: a round magnifier that follows the finger over a source view and reports the colour
// under its touch point each time it moves. The colour subsystem provides it by filling the slot; while the
// slot is empty no loupe is made, so nothing opens and nothing is sampled. Main thread only.

#include <functional>
#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

class KPXEyedropperDelegate {
public:
    virtual ~KPXEyedropperDelegate() = default;
    virtual void eyedropperDidSampleColor(const KPXColorValuePtr& color) = 0;
};

class KPXEyedropperView : public ui::View {
public:
    // Parent bounds and the height of the header strip it must stay below.
    using Maker = std::function<std::shared_ptr<KPXEyedropperView>(const cg::Rect& parentBounds, float headerOffset)>;
    static void setMaker(Maker maker);
    // A loupe of 120 x 120 points on the pad layout (106 x 106 otherwise); null while the slot is empty.
    static std::shared_ptr<KPXEyedropperView> createEyedropperViewHeaderOffset(const cg::Rect& parentBounds,
                                                                             float headerOffset);

    using ui::View::View;

    std::shared_ptr<KPXEyedropperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KPXEyedropperDelegate> delegate) { delegate_ = std::move(delegate); }

    // Animates in; animates out and leaves its superview.
    virtual void appear() = 0;
    virtual void dismiss() = 0;
    // Takes the source and the colour in use before, lays out, renders its sample image and samples once.
    virtual void prepareEyedropperWithOrientationSourceViewPreviousColor(int orientation, const ui::ViewPtr& source,
                                                                         const KPXColorValuePtr& previousColor) = 0;
    // The same over a picture instead of a view (the capture markers sample the captured picture).
    virtual void prepareEyedropperWithOrientationSourceImagePreviousColor(int orientation, const ui::ImagePtr& source,
                                                                          const KPXColorValuePtr& previousColor) = 0;
    // The colour shown in the ring's lower half.
    virtual void setPreviousSampleColor(const KPXColorValuePtr& color) = 0;
    // Points in its superview's coordinates. Each move samples and reports; the end settles where the finger
    // was about 0.2 s before it lifted.
    virtual void beginMoveEyedropperToPosition(cg::Point point) = 0;
    virtual void continueMoveEyedropperToPosition(cg::Point point) = 0;
    virtual void endMoveEyedropperToPosition(cg::Point point) = 0;
    virtual void cancelMoveEyedropper() = 0;
    // Lay out again and read the source again; the first also keeps the loupe over the same drawing point.
    virtual void rotationDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) = 0;
    virtual void transformDidFinishWithOrientationBounds(int orientation, const cg::Rect& parentBounds) = 0;
    // Busy until the source has been read again.
    virtual void endPanZoomEyedropper() = 0;

private:
    std::weak_ptr<KPXEyedropperDelegate> delegate_;
};
