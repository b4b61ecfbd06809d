#pragma once
// The active brush's settings flyout beside the toolbar: size, opacity and colour. The size and opacity
// buttons are covered by touch areas that bring out their big sliders (a tap toggles one, a drag shows it
// for the drag and moves the value); a long press on the size area opens the brush style panel when that
// setting was on at load. The colour button is a FlyoutColorButton. The flyout follows the model by
// observation and changes it only through the sliders and the colour and tool commands.

#include <memory>
#include <vector>

#include "app/Classes/view/nav/brushstyle/brush_style_panel.h"
#include "app/Classes/view/nav/flyouts/flyout_color_button.h"
#include "app/Classes/view/nav/flyouts/flyout_slider.h"
#include "app/Classes/view/nav/sliders/opacity_slider.h"
#include "app/Classes/view/nav/sliders/size_indicator.h"
#include "app/Classes/view/nav/sliders/size_slider.h"
#include "app/Classes/view/nav/sliders/slider_delegate.h"
#include "app/Classes/view/nav/sliders/touch_slider.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/label.h"

class NavSettingsBrush : public ui::View,
                         public SliderDelegate,
                         public TouchSliderDelegate,
                         public ColorTouchSliderDelegate,
                         public KPXDraggable {
public:
    static constexpr const char* kInterfaceFile = "NavSettingsBrush";

    explicit NavSettingsBrush(const cg::Rect& frame);
    ~NavSettingsBrush() override;
    // A new flyout from its interface file (the phone's variant on the phone), set up.
    static std::shared_ptr<NavSettingsBrush> createNavSettingsBrush();
    static void registerInterfaceFiles();

    // Called by the toolbar before a slider or the style panel is first shown (they are placed once, when
    // made); the sketch width is not used.
    void positionSettingsBrushToolbarSizeSketchWidthVerticalOffset(int toolbarPosition, cg::Size toolbarSize,
                                                                   float sketchWidth, float verticalOffset);
    std::shared_ptr<ColorPickerSliderDelegate> colorPickerSliderDelegate() const {
        return color_.colorPickerSliderDelegate();
    }
    void setColorPickerSliderDelegate(const std::shared_ptr<ColorPickerSliderDelegate>& d) {
        color_.setColorPickerSliderDelegate(d);
    }
    // The toolbar turns the opacity slider and its touch area off while an edit is in progress.
    bool opacitySliderEnabled() const { return opacitySliderEnabled_; }
    void opacitySliderEnabled(bool enabled);
    void setOpacitySliderEnabled(bool enabled) { opacitySliderEnabled(enabled); }
    // Stop and restart following the model while the toolbar swaps the brush slot shown.
    void pauseUpdates();
    void resumeUpdates();
    // Cancels the pending auto-hides.
    void cancelTimers();

    // Read and set by the toolbar.
    std::shared_ptr<ui::Button> btnColor() const { return color_.btnColor(); }
    const KPXColorValuePtr& previousColor() const { return color_.previousColor(); }
    void showPreviousColorIndicator(bool show) { color_.showPreviousColorIndicator(show); }
    bool colorPickerVisible() const { return color_.colorPickerVisible(); }
    void setColorPickerVisible(bool visible) { color_.setColorPickerVisible(visible); }
    bool colorSliderVisible() const { return color_.colorSliderVisible(); }
    void setColorSliderVisible(bool visible) { color_.setColorSliderVisible(visible); }

    // Outlets.
    std::shared_ptr<ui::Button> btnSize() const { return btnSize_.lock(); }
    std::shared_ptr<ui::Button> btnOpacity() const { return btnOpacity_.lock(); }
    std::shared_ptr<SizeIndicator> sizeIndicator() const { return sizeIndicator_.lock(); }
    std::shared_ptr<ui::View> opacityIndicator() const { return opacityIndicator_.lock(); }
    std::shared_ptr<ui::View> colorIndicator() const { return color_.colorIndicator(); }
    std::shared_ptr<PreviousColorIndicator> previousColorIndicator() const { return color_.previousColorIndicator(); }
    std::shared_ptr<ui::Label> sizeLabel() const { return sizeLabel_.lock(); }
    std::shared_ptr<ui::Label> opacityLabel() const { return opacityLabel_.lock(); }
    std::shared_ptr<ui::Label> colorLabel() const { return colorLabel_.lock(); }
    std::shared_ptr<TouchSlider> sizeTouchSlider() const { return sizeTouchSlider_.lock(); }
    std::shared_ptr<TouchSlider> opacityTouchSlider() const { return opacityTouchSlider_.lock(); }
    std::shared_ptr<ColorTouchSlider> colorTouchSlider() const { return color_.colorTouchSlider(); }

    std::shared_ptr<SizeSlider> sizeSlider() const;
    std::shared_ptr<OpacitySlider> opacitySlider() const;
    const std::shared_ptr<BrushStylePanel>& brushStylePanel() const { return brushStylePanel_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressRecognizer() const { return longPress_; }
    bool showSizeSlider() const { return sizeSlider_.isShown(); }
    bool showOpacitySlider() const { return opacitySlider_.isShown(); }
    bool disableHideSizeSlider() const { return disableHideSizeSlider_; }
    bool showBrushStylePanel() const { return showBrushStylePanel_; }
    bool isDraggingColor() const { return color_.isDraggingColor(); }
    bool previousColorDidTap() const { return color_.previousColorDidTap(); }
    bool isObserving() const { return !observations_.empty(); }
    int toolbarPosition() const { return toolbarPosition_; }
    cg::Size toolbarSize() const { return toolbarSize_; }
    float verticalOffset() const { return verticalOffset_; }

    void createSizeSlider();
    void createOpacitySlider();
    void showSizeSliderAnimated(bool show, bool animated);
    void showOpacitySliderAnimated(bool show, bool animated);
    void hideSizeSlider() { showSizeSliderAnimated(false, true); }
    void hideOpacitySlider() { showOpacitySliderAnimated(false, true); }
    void showBrushStylePanelAnimated(bool show, bool animated);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    void updateSliders();
    void setOpacityIndicator();
    void colorChange();
    void addObservers();
    void removeObservers();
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
    // ColorTouchSliderDelegate
    void colorSliderTouchesBegan(bool onPreviousColor) override { color_.touchesBegan(onPreviousColor); }
    void colorSliderShowMiniColorSlider(bool show) override { color_.showMiniColorSlider(show); }
    void colorSliderTouchesMoved(float dy) override { color_.touchesMoved(dy); }
    void colorSliderTap() override { color_.tap(); }
    void colorSliderTouchesEnded() override { color_.touchesEnded(); }
    // KPXDraggable
    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                  cg::Point location) override;

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    bool pointInside(cg::Point point, ui::Event* event) const override;

    // Set-up once the interface file's views are in place.
    void awakeFromNib();

private:
    FlyoutSlider::Anchor sizeAnchor();
    FlyoutSlider::Anchor opacityAnchor();
    bool isSizeArea(const TouchSlider& slider) const;
    bool isOpacityArea(const TouchSlider& slider) const;

    std::weak_ptr<ui::Button> btnSize_;
    std::weak_ptr<ui::Button> btnOpacity_;
    std::weak_ptr<SizeIndicator> sizeIndicator_;
    std::weak_ptr<ui::View> opacityIndicator_;
    std::weak_ptr<ui::Label> sizeLabel_;
    std::weak_ptr<ui::Label> opacityLabel_;
    std::weak_ptr<ui::Label> colorLabel_;
    std::weak_ptr<TouchSlider> sizeTouchSlider_;
    std::weak_ptr<TouchSlider> opacityTouchSlider_;
    FlyoutColorButton color_;
    FlyoutSlider sizeSlider_;
    FlyoutSlider opacitySlider_;
    std::shared_ptr<BrushStylePanel> brushStylePanel_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    bool disableHideSizeSlider_ = false;
    bool showBrushStylePanel_ = false;
    bool opacitySliderEnabled_ = true;
    int toolbarPosition_ = 0;
    cg::Size toolbarSize_;
    float verticalOffset_ = 0;
    std::vector<ns::ObserverToken> observations_;
    ns::ObserverToken broadcast_;
};
