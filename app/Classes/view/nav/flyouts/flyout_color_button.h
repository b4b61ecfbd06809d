#pragma once
// The colour button of the brush and paint-bucket flyouts: it shows the tool's colour, and while a colour
// choice is open the previous colour in its lower-left triangle. A tap opens or closes the colour picker (or
// reverts to the previous colour when it lands in the triangle), a 0.2 s hold opens the mini colour slider
// and passes the drag on, and while the picker is open a long press starts a "ColorChip" drag. The two
// flyouts differ only in whose colour it is and which command sets it.

#include <functional>
#include <memory>

#include "app/Classes/view/nav/flyouts/color_picker_slider_delegate.h"
#include "app/Classes/view/nav/sliders/color_touch_slider.h"
#include "app/Classes/view/nav/sliders/previous_color_indicator.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/button.h"

class KPXDragManager;

class FlyoutColorButton {
public:
    using ColorGetter = std::function<KPXColorValuePtr()>;
    using ColorCommand = std::function<void(KPXColorValuePtr)>;

    struct Outlets {
        std::weak_ptr<ui::Button> btnColor;
        std::weak_ptr<ui::View> colorIndicator;
        std::weak_ptr<PreviousColorIndicator> previousColorIndicator;
        std::weak_ptr<ColorTouchSlider> colorTouchSlider;
    };

    FlyoutColorButton(ColorGetter color, ColorCommand setColor)
        : color_(std::move(color)), setColor_(std::move(setColor)) {}

    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::Button> btnColor() const { return outlets_.btnColor.lock(); }
    std::shared_ptr<ui::View> colorIndicator() const { return outlets_.colorIndicator.lock(); }
    std::shared_ptr<PreviousColorIndicator> previousColorIndicator() const {
        return outlets_.previousColorIndicator.lock();
    }
    std::shared_ptr<ColorTouchSlider> colorTouchSlider() const { return outlets_.colorTouchSlider.lock(); }

    std::shared_ptr<ColorPickerSliderDelegate> colorPickerSliderDelegate() const { return sliderDelegate_.lock(); }
    void setColorPickerSliderDelegate(const std::shared_ptr<ColorPickerSliderDelegate>& d) { sliderDelegate_ = d; }

    const KPXColorValuePtr& previousColor() const { return previousColor_; }
    bool colorPickerVisible() const { return colorPickerVisible_; }
    void setColorPickerVisible(bool visible) { colorPickerVisible_ = visible; }
    bool colorSliderVisible() const { return colorSliderVisible_; }
    void setColorSliderVisible(bool visible) { colorSliderVisible_ = visible; }
    bool isDraggingColor() const { return isDraggingColor_; }
    bool previousColorDidTap() const { return previousColorDidTap_; }

    // The set-up once the outlets are connected: rounded swatch, the tool's colour, the previous colour
    // taken from it, nothing showing.
    void setUp();
    // Paints the swatch with the tool's colour at full opacity.
    void showColor();

    // The colour touch area's messages.
    void touchesBegan(bool onPreviousColor);
    void touchesMoved(float distance);
    void touchesEnded();
    void showMiniColorSlider(bool show);
    void tap();

    // Shows or hides the previous-colour triangle; showing it also selects the button.
    void showPreviousColorIndicator(bool show);
    // Takes `color` as the previous colour, draws it and shows the triangle.
    void updatePreviousColor(const KPXColorValuePtr& color);
    // The three components equal as stored, without converting between colour spaces.
    static bool colorValuesMatch(const KPXColorValuePtr& a, const KPXColorValuePtr& b);

    // The button's part of the panel broadcast: selected while the picker or the mini slider is shown.
    void navNotification(const ns::Notification& notification);

    // Starts a colour-chip drag from `source` (the flyout) when the touch is on the colour touch area, the
    // button is selected and the picker is open.
    void startDragging(KPXDragManager& manager, const ui::ViewPtr& view, const ui::ViewPtr& source);

private:
    KPXColorValuePtr color() const { return color_ ? color_() : nullptr; }
    void paintSwatch(const KPXColorValuePtr& color);

    ColorGetter color_;
    ColorCommand setColor_;
    Outlets outlets_;
    std::weak_ptr<ColorPickerSliderDelegate> sliderDelegate_;
    KPXColorValuePtr previousColor_;
    bool colorPickerVisible_ = false;
    bool colorSliderVisible_ = false;
    bool isDraggingColor_ = false;
    bool previousColorDidTap_ = false;
};
