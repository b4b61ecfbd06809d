#pragma once
// The on-canvas display with which a long press changes the active brush's size and opacity: two
// widgets pop up above the press point, the first clear movement picks one (vertical: size, horizontal:
// opacity), and a readout shows the value while the finger moves. Values go straight into the active
// brush settings; nothing is undoable. The drawing screen owns it and forwards the press to it.
// Main thread only.

#include <memory>
#include <string>

#include "app/Classes/model/stroke_settings_data.h"
#include "app/Classes/view/sketch/hud/brush_hud_widgets.h"
#include "platform/uikit/view.h"

class BrushHUD : public ui::View {
public:
    enum PanType { kPanUndecided = 0, kPanHorizontal = 1, kPanVertical = 2 };
    // Movement before the first choice, and the dead zone around the press along the chosen axis.
    static constexpr float kDecisionDistance = 5;
    static constexpr float kDeadZone = 25;
    static constexpr float kPadSweep = 200;
    static constexpr float kPhoneSweep = 100;
    static constexpr float kWidgetGap = 50;
    static constexpr float kPhoneAnchorOffset = 80;
    static constexpr cg::Size kOpacityWidgetSize{2 * OpacityWidget::kArrowSpaceSize + 98, 72};
    static constexpr cg::Size kSizeWidgetSize{70, 70};
    static constexpr cg::Size kReadoutWidgetSize{48, 29};
    static constexpr float kCollapsedScale = 0.01f;
    static constexpr float kPoppedScale = 1.1f;
    static constexpr double kBackgroundAlpha = 0.3;

    static std::shared_ptr<BrushHUD> make(const cg::Rect& frame);
    explicit BrushHUD(const cg::Rect& frame);

    // A new press at the point, in the display's coordinates; (0, 0) keeps the previous press.
    void setInitialLocation(cg::Point location);
    // Animated: YES hides the display, NO shows it.
    void setHidden(bool hidden);
    // Began (1) and changed (2) are taken (true); other states are not.
    bool handlePanGesture(int state, cg::Point location);
    void willAnimateRotation(const cg::Rect& frame);

    void show();
    void hide();
    void handlePanBegan(cg::Point location);
    void handlePanChanged(cg::Point location);
    // A drag along the chosen axis, in points, as a part of the whole range.
    float mapDelta(float distance) const;

    cg::Point initialLocation() const { return initialLocation_; }
    float initialOpacity() const { return initialOpacity_; }
    float initialBrushSize() const { return initialBrushSize_; }
    StrokeSettingsDataPtr activeBrushSettings() const { return activeBrushSettings_.lock(); }
    int panType() const { return panType_; }
    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<OpacityWidget>& opacityWidget() const { return opacityWidget_; }
    const std::shared_ptr<SizeWidget>& sizeWidget() const { return sizeWidget_; }
    const std::shared_ptr<ReadoutWidget>& readoutWidget() const { return readoutWidget_; }

    static cg::AffineTransform collapsedTransform();
    static cg::AffineTransform poppedTransform();
    static cg::AffineTransform restTransform();

private:
    void build(const cg::Rect& frame);
    void animateHorizontalPanBegan();
    void animateVerticalPanBegan();
    // The chosen widget's partner pops and collapses, then the readout pops in.
    void swapInReadout(const ui::ViewPtr& leaving);
    bool isPad() const;

    cg::Point initialLocation_{0, 0};
    float initialOpacity_ = 0;
    float initialBrushSize_ = 0;
    std::weak_ptr<StrokeSettingsData> activeBrushSettings_;
    ui::ViewPtr backgroundView_;
    std::shared_ptr<OpacityWidget> opacityWidget_;
    std::shared_ptr<SizeWidget> sizeWidget_;
    std::shared_ptr<ReadoutWidget> readoutWidget_;
    int panType_ = kPanUndecided;
    // Counts shows, so that a hide's end does not hide a display shown again meanwhile.
    unsigned showCount_ = 0;
};
