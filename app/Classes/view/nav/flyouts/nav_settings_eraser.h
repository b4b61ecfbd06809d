#pragma once
// The eraser's settings flyout beside the toolbar: one size button with the eraser indicator, covered by a
// touch area that brings out the big eraser slider (a tap toggles it, a drag shows it for the drag and
// moves the eraser size). The slider hides by itself 5 s after it opened or after its last touch.

#include <memory>

#include "app/Classes/view/nav/flyouts/flyout_slider.h"
#include "app/Classes/view/nav/sliders/eraser_indicator.h"
#include "app/Classes/view/nav/sliders/eraser_slider.h"
#include "app/Classes/view/nav/sliders/slider_delegate.h"
#include "app/Classes/view/nav/sliders/touch_slider.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

class NavSettingsEraser : public ui::View, public SliderDelegate, public TouchSliderDelegate {
public:
    static constexpr const char* kInterfaceFile = "NavSettingsEraser";

    explicit NavSettingsEraser(const cg::Rect& frame);
    ~NavSettingsEraser() override;
    // A new flyout from its interface file (the phone's variant on the phone), set up and fully transparent.
    static std::shared_ptr<NavSettingsEraser> createNavSettingsEraser();
    static void registerInterfaceFiles();

    // Called by the toolbar before the slider is first shown; the sketch width is not used.
    void positionSettingsEraserToolbarWidthSketchWidth(int toolbarPosition, float toolbarWidth, float sketchWidth);
    // Cancels the pending auto-hide.
    void cancelTimers();

    std::shared_ptr<EraserIndicator> eraserIndicator() const { return eraserIndicator_.lock(); }
    std::shared_ptr<ui::Label> sizeLabel() const { return sizeLabel_.lock(); }
    std::shared_ptr<ui::Button> btnEraser() const { return btnEraser_.lock(); }
    std::shared_ptr<TouchSlider> eraserTouchSlider() const { return eraserTouchSlider_.lock(); }
    std::shared_ptr<EraserSlider> eraserSlider() const;
    bool showEraserSliderFlag() const { return slider_.isShown(); }
    bool disableHideSizeSlider() const { return disableHideSizeSlider_; }
    float toolbarWidth() const { return toolbarWidth_; }
    int toolbarPosition() const { return toolbarPosition_; }

    void showEraserSliderAnimated(bool show, bool animated);
    void hideEraserSlider() { showEraserSliderAnimated(false, true); }
    void navNotification(const ns::Notification& notification);

    // TouchSliderDelegate
    void touchSliderTouchesBeganFor(TouchSlider& slider) override;
    float touchSliderGetValueFor(TouchSlider& slider) override;
    void touchSliderShowSliderForShowFlag(TouchSlider& slider, bool show) override;
    void touchSliderMoveDraggerForSliderValue(TouchSlider& slider, float value) override;
    void touchSliderTouchesEndedFor(TouchSlider& slider) override;
    void touchSliderToggleVisibilityFor(TouchSlider& slider) override;
    // SliderDelegate
    void sliderTouchesBeganMoved() override;

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    bool pointInside(cg::Point point, ui::Event* event) const override;

    // Set-up once the interface file's views are in place.
    void awakeFromNib();

private:
    FlyoutSlider::Anchor anchor();

    std::weak_ptr<EraserIndicator> eraserIndicator_;
    std::weak_ptr<ui::Label> sizeLabel_;
    std::weak_ptr<ui::Button> btnEraser_;
    std::weak_ptr<TouchSlider> eraserTouchSlider_;
    FlyoutSlider slider_;
    bool disableHideSizeSlider_ = false;
    float toolbarWidth_ = 0;
    int toolbarPosition_ = 0;
    ns::ObserverToken broadcast_;
};
