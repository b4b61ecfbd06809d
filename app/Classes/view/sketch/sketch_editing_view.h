#pragma once
// The view in which the page is drawn and edited: the composited graphic view of the page's drawing,
// with the behaviours and modes of editing, the gestures that feed the current mode, the choice of that
// mode from the selected tool and the stylus, the conversion between the page's stored view transform
// (in world terms, fixed to the device) and this view, and a white flash when a layer is copied here.
// Main thread only.

#include <memory>
#include <vector>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_parts.h"
#include "app/Classes/view/sketch/sketch_editing_view_delegate.h"
#include "platform/foundation/observer_token.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

class SketchEditingPanMode;
class SketchEditingMoveMode;

class SketchEditingView : public IOSCompositedGraphicView {
public:
    static constexpr double kCopyFlashDelay = 0.1;
    static constexpr double kCopyFlashDuration = 0.5;

    static std::shared_ptr<SketchEditingView> createSketchEditingView(const cg::Rect& frame);
    explicit SketchEditingView(const cg::Rect& frame) : IOSCompositedGraphicView(frame) {}
    ~SketchEditingView() override;

    // Behaviours, modes and gestures, then the observations and the first mode.
    void initSketchEditingView();
    void updateCurrentMode();
    void updateStylusHardwareButton1Pressed();
    void playCopyAnimation();

    cg::AffineTransform worldToDrawingViewTransform() const;
    // A drawing-to-view transform of this view expressed in world terms, and back.
    cg::AffineTransform worldFromViewTransform(const cg::AffineTransform& t) const;
    cg::AffineTransform viewFromWorldTransform(const cg::AffineTransform& t) const;

    std::shared_ptr<SketchEditingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SketchEditingViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<SketchEditingDrawBehavior>& drawBehavior() const { return drawBehavior_; }
    const std::shared_ptr<SketchEditingFillBehavior>& fillBehavior() const { return fillBehavior_; }
    const std::shared_ptr<SketchEditingMoveMode>& moveMode() const { return moveMode_; }
    const std::shared_ptr<SketchEditingPanMode>& panMode() const { return panMode_; }
    const SketchEditingModePtr& drawMode() const { return drawMode_; }
    const SketchEditingModePtr& eraseMode() const { return eraseMode_; }
    const SketchEditingModePtr& eyedropperMode() const { return eyedropperMode_; }
    const SketchEditingModePtr& bucketMode() const { return bucketMode_; }
    const SketchEditingModePtr& clipboardMode() const { return clipboardMode_; }
    const std::shared_ptr<SketchEditingGestures>& gestures() const { return gestures_; }
    bool copyAnimationInProgress() const { return copyAnimationInProgress_; }
    // The white view of a running copy flash; null otherwise.
    const ui::ViewPtr& copyFlashView() const { return flashView_; }

private:
    void observeValueForKeyPath(const std::string& keyPath);

    std::weak_ptr<SketchEditingViewDelegate> delegate_;
    std::shared_ptr<SketchEditingDrawBehavior> drawBehavior_;
    std::shared_ptr<SketchEditingFillBehavior> fillBehavior_;
    std::shared_ptr<SketchEditingMoveMode> moveMode_;
    std::shared_ptr<SketchEditingPanMode> panMode_;
    SketchEditingModePtr drawMode_;
    SketchEditingModePtr eraseMode_;
    SketchEditingModePtr eyedropperMode_;
    SketchEditingModePtr bucketMode_;
    SketchEditingModePtr clipboardMode_;
    std::shared_ptr<SketchEditingGestures> gestures_;
    bool copyAnimationInProgress_ = false;
    ui::ViewPtr flashView_;
    std::vector<ns::ObserverToken> observations_;
};
