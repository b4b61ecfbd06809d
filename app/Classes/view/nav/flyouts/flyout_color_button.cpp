/*
 * Handles the colour button of a settings flyout: its swatch, the marker for the previous colour,
 * and the ways of changing colour from it. A tap opens or closes the colour picker, a hold shows
 * the mini slider, and with the picker open the colour can be dragged off as a chip. touchesBegan
 * records whether the press was on the previous colour, and both tap and startDragging read that
 * later. Panels are opened and closed by notifications, and navNotification brings the button's
 * selected state into line with them.
 */
#include "app/Classes/view/nav/flyouts/flyout_color_button.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"

void FlyoutColorButton::setUp() {
    if (auto swatch = colorIndicator()) swatch->layer()->setCornerRadius(kpx::UIScreenMainScreenHasRetinaDisplay() ? 2 : 3);
    showColor();
    // Starts equal to the current colour, so there is nothing to go back to until the colour
    // changes.
    previousColor_ = color();
    if (auto triangle = previousColorIndicator()) {
        triangle->setColor(previousColor_);
        triangle->setNeedsDisplay();
    }
    colorPickerVisible_ = false;
    colorSliderVisible_ = false;
    isDraggingColor_ = false;
}

void FlyoutColorButton::showColor() { paintSwatch(color()); }

void FlyoutColorButton::paintSwatch(const KPXColorValuePtr& color) {
    auto swatch = colorIndicator();
    // Painted fully opaque whatever opacity the colour carries; a null colour leaves the swatch as
    // it was.
    if (swatch && color) swatch->setBackgroundColor(color->asUIColorWithOpacity(1.0f));
}

void FlyoutColorButton::touchesBegan(bool onPreviousColor) {
    if (auto button = btnColor()) button->setHighlighted(true);
    previousColorDidTap_ = onPreviousColor;
}

void FlyoutColorButton::touchesMoved(float distance) {
    if (!colorSliderVisible_) return;
    if (auto delegate = colorPickerSliderDelegate()) delegate->handleColorSliderTouchesMoved(distance);
}

void FlyoutColorButton::touchesEnded() {
    if (auto button = btnColor()) button->setHighlighted(false);
    // The drag branch of tap needs this flag still set, so it is reached only if tap runs before
    // this.
    isDraggingColor_ = false;
}

void FlyoutColorButton::showMiniColorSlider(bool show) {
    // With the picker open a hold is the start of a colour-chip drag instead.
    if (colorPickerVisible_ || isDraggingColor_) return;
    if (show) {
        // A repeated call must stop here, or updatePreviousColor would overwrite the remembered
        // colour with one already changed by the slider.
        if (colorSliderVisible_) return;
        NavMainView::hideAllPanelsExcept(NavNotification::kColorPickerSliderUI);
        NavMainView::navNotifyKey(NavNotification::kShow, NavNotification::kColorPickerSliderUI);
        const KPXColorValuePtr current = color();
        paintSwatch(current);
        // The colour at the moment of opening becomes the one that can be restored.
        updatePreviousColor(current);
    } else {
        NavMainView::navNotifyKey(NavNotification::kHide, NavNotification::kColorPickerSliderUI);
        showPreviousColorIndicator(false);
    }
}

void FlyoutColorButton::tap() {
    auto button = btnColor();
    if (!button) return;
    // The state is flipped first and the branches below act on the new one: selected means open,
    // deselected means close unless a branch selects the button again.
    button->setSelected(!button->isSelected());
    const KPXColorValuePtr current = color();
    if (button->isSelected()) {
        NavMainView::hideAllPanelsExcept(NavNotification::kColorPickerUI);
        NavMainView::navNotifyKey(NavNotification::kShow, NavNotification::kColorPickerUI);
        paintSwatch(current);
        updatePreviousColor(current);
    } else if (isDraggingColor_) {
        // The tap that ends a drag must not close the picker, so this call selects the button
        // again.
        showPreviousColorIndicator(true);
        isDraggingColor_ = false;
    } else if (previousColorDidTap_ && !colorValuesMatch(previousColor_, current)) {
        // Back to the previous colour; the choice stays open.
        showPreviousColorIndicator(true);
        if (setColor_) setColor_(previousColor_);
    } else {
        NavMainView::navNotifyKey(NavNotification::kHide, NavNotification::kColorPickerUI);
        showPreviousColorIndicator(false);
        auto data = tool_settings::appData();
        if (data && &data->toolSelected() == &kEyedropper) ToolSelectedCommand::performWithToolSelected(data->previousTool());
    }
}

// Showing also selects the button, which tap relies on to stay open; hiding leaves the selection
// alone.
void FlyoutColorButton::showPreviousColorIndicator(bool show) {
    if (auto triangle = previousColorIndicator()) triangle->setHidden(!show);
    if (!show) return;
    if (auto button = btnColor()) button->setSelected(true);
}

void FlyoutColorButton::updatePreviousColor(const KPXColorValuePtr& color) {
    previousColor_ = color;
    if (auto triangle = previousColorIndicator()) {
        triangle->setColor(color);
        triangle->setNeedsDisplay();
    }
    showPreviousColorIndicator(true);
}

bool FlyoutColorButton::colorValuesMatch(const KPXColorValuePtr& a, const KPXColorValuePtr& b) {
    // Two null colours match, a null and a real one do not.
    if (!a || !b) return a == b;
    // Only components 0 to 2 are compared, and exactly; a difference in any other does not count.
    for (int i = 0; i < 3; ++i) {
        if (a->component(i) != b->component(i)) return false;
    }
    return true;
}

void FlyoutColorButton::navNotification(const ns::Notification& notification) {
    auto button = btnColor();
    if (!button) return;
    const std::string picker = NavNotification::command(notification, NavNotification::kColorPickerUI);
    const std::string slider = NavNotification::command(notification, NavNotification::kColorPickerSliderUI);
    // An explicit show or hide is handled before a hide-all, and show wins if one notification
    // carries both.
    if (picker == NavNotification::kShow || slider == NavNotification::kShow) {
        button->setSelected(true);
    } else if (picker == NavNotification::kHide || slider == NavNotification::kHide) {
        // A hide-all deselects the button only if it spares none of the three colour panels, so
        // the broadcasts sent by tap and showMiniColorSlider do not undo the selection.
        button->setSelected(false);
    } else if (NavNotification::isHideAll(notification) &&
               !NavNotification::excludes(notification, NavNotification::kColorPickerUI) &&
               !NavNotification::excludes(notification, NavNotification::kEyedropper) &&
               !NavNotification::excludes(notification, NavNotification::kColorPickerSliderUI)) {
        button->setSelected(false);
    }
}

void FlyoutColorButton::startDragging(KPXDragManager& manager, const ui::ViewPtr& view, const ui::ViewPtr& source) {
    auto area = colorTouchSlider();
    auto button = btnColor();
    // A chip can be dragged only from the colour area, with the button selected and the picker
    // open; otherwise the call does nothing.
    if (!area || view != area || !button || !button->isSelected() || !colorPickerVisible_) return;
    // From here showMiniColorSlider ignores holds and tap keeps the picker open.
    isDraggingColor_ = true;
    const KPXColorValuePtr chip = previousColorDidTap_ ? previousColor_ : color();
    // Must come before the copy is made below, since the copy takes its background from the
    // swatch.
    paintSwatch(chip);
    // Dragging the previous colour also makes it the current one again.
    if (previousColorDidTap_ && setColor_) setColor_(previousColor_);

    const cg::Rect b = button->frame();
    // Leaves a 5-point margin on each side: a 40 x 30 button gives a 50 x 40 image with the copy
    // at (5, 5).
    auto image = ui::View::make({0, 0, b.width() + 10, b.height() + 10});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*image, 6, kpx::UIColorWithHex(0x000000, 0.1f), 5);
    // The button's look at its size, in the colour the swatch shows.
    auto copy = std::make_shared<ui::Button>(cg::Rect{5, 5, b.width(), b.height()});
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected}) {
        copy->setBackgroundImage(button->backgroundImageForState(state), state);
    }
    auto swatch = colorIndicator();
    copy->setBackgroundColor(swatch ? swatch->backgroundColor() : std::nullopt);
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*copy, 2, kpx::UIColorWithHex(0xFFFFFF, 1.0f), 2);
    image->addSubview(copy);
    manager.beginDragDragImageDataDataType(source, image, ns::Variant(chip), KPXDragDataTypes::dragDataTypeColorChip());
}
