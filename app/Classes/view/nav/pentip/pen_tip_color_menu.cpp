/*
 * Builds a narrow column of swatches with an eyedropper button below, and passes a tapped colour
 * to the current painting tool. The black and white swatches have fixed colours, while the five
 * below them are painted from the open page's palette at each appearance. A tap looks the palette
 * up again and takes the colour from there, not from the button's background. Both kinds of tap
 * end at the delegate, whose flag tells a finished colour choice from a request for the
 * eyedropper.
 */
#include "app/Classes/view/nav/pentip/pen_tip_color_menu.h"

#include "app/Classes/control/commands/color_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

namespace {

constexpr cg::Float kMargin = 15;

}  // namespace

std::shared_ptr<PenTipColorMenu> PenTipColorMenu::createPenTipColorMenu() {
    return std::make_shared<PenTipColorMenu>();
}

// The width is one button plus a margin of 15 on both sides: 75 + 30 = 105.
PenTipColorMenu::PenTipColorMenu() : buttonSize_{75, 40}, menuSize_{105, 360} {}

void PenTipColorMenu::loadView() {
    penTipColorMenuView_ = ui::View::make({0, 0, menuSize_.width, menuSize_.height});
    penTipColorMenuView_->setBackgroundColor(cg::Color::gray(1));
    createEyedropperButton();
    createSwatches();
    setView(penTipColorMenuView_);
}

void PenTipColorMenu::createEyedropperButton() {
    eyedropperButton_ = std::make_shared<ui::Button>(
        cg::Rect{kMargin, 315, buttonSize_.width, buttonSize_.height});
    eyedropperButton_->setBackgroundColor(cg::Color::clear());
    eyedropperButton_->setImage(ui::Image::imageNamed("btn_eyedropper_normal.png"), ui::ControlStateNormal);
    eyedropperButton_->setImage(ui::Image::imageNamed("btn_eyedropper_highlighted.png"), ui::ControlStateHighlighted);
    // Held weakly because the menu owns the button and the button owns the action; a strong
    // pointer would keep both alive for good.
    std::weak_ptr<PenTipColorMenu> weak = std::static_pointer_cast<PenTipColorMenu>(shared_from_this());
    eyedropperButton_->addAction(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->eyedropperButtonUp(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    penTipColorMenuView_->addSubview(eyedropperButton_);
}

ui::ViewPtr PenTipColorMenu::createBorderContainer(cg::Float y, int buttons) {
    // The box is exactly as tall as its stacked buttons, for example 5 * 40 = 200, so swatches
    // placed in it count their y from the box's own top.
    auto container = ui::View::make({kMargin, y, buttonSize_.width, buttonSize_.height * buttons});
    container->setBackgroundColor(cg::Color::clear());
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*container, 2, kpx::UIColorWithHex(0, 0.1f), 1);
    penTipColorMenuView_->addSubview(container);
    return container;
}

std::shared_ptr<ui::Button> PenTipColorMenu::createSwatchButton(cg::Float y, const ui::ViewPtr& parent) {
    auto button = std::make_shared<ui::Button>(cg::Rect{0, y, buttonSize_.width, buttonSize_.height});
    std::weak_ptr<PenTipColorMenu> weak = std::static_pointer_cast<PenTipColorMenu>(shared_from_this());
    button->addAction(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->swatchButtonUp(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    parent->addSubview(button);
    return button;
}

void PenTipColorMenu::createSwatches() {
    blackWhiteBorderContainer_ = createBorderContainer(kMargin, 2);
    blackColor_ = createSwatchButton(0, blackWhiteBorderContainer_);
    blackColor_->setBackgroundColor(cg::Color::gray(0));
    whiteColor_ = createSwatchButton(buttonSize_.height, blackWhiteBorderContainer_);
    whiteColor_->setBackgroundColor(cg::Color::gray(1));

    // The first box is 2 * 40 = 80 high, so this one starts at 80 + 30 = 110, a margin below it.
    // It ends at 110 + 200 = 310, just above the eyedropper button at 315.
    themeBorderContainer_ = createBorderContainer(blackWhiteBorderContainer_->frame().height() + 2 * kMargin, 5);
    for (int i = 0; i < 5; ++i) colors_[i] = createSwatchButton(i * buttonSize_.height, themeBorderContainer_);
}

void PenTipColorMenu::viewWillAppear(bool) { setSwatchColors(); }

void PenTipColorMenu::setSwatchColors() {
    auto palette = tool_settings::openPagePalette();
    // With no open page the swatches keep the colours they had; before loadView() there are no
    // swatches to paint.
    if (!palette || !colors_[0]) return;
    for (int i = 0; i < 5; ++i) {
        auto color = palette->colorAtIndex(i);
        // Painted fully opaque whatever opacity the palette colour has; an empty palette entry
        // shows as clear.
        colors_[i]->setBackgroundColor(color ? color->asUIColorWithOpacity(1.0f) : cg::Color::clear());
    }
}

void PenTipColorMenu::swatchButtonUp(const ui::Button& sender) {
    auto palette = tool_settings::openPagePalette();
    KPXColorValuePtr color;
    // The sender is recognised by its address, so two swatches showing the same colour are still
    // told apart.
    if (&sender == blackColor_.get()) {
        color = KPXColorValue::colorWithRedGreenBlue(0, 0, 0);
    } else if (&sender == whiteColor_.get()) {
        color = KPXColorValue::colorWithRedGreenBlue(1, 1, 1);
    } else {
        for (int i = 0; i < 5; ++i) {
            if (&sender == colors_[i].get() && palette) color = palette->colorAtIndex(i);
        }
    }
    // A palette button without an open page has no colour to give; the choice still closes the popover.
    if (color) SetColorForCurrentPaintingTool::performWithColor(color);
    if (auto d = delegate()) {
        // False closes the popover without asking for the eyedropper. This runs even when no
        // colour was found above.
        d->hidePenTipColorMenu(false);
        d->setTrackingEvent(kAnalyticTrackPenTipColorSelected);
    }
}

void PenTipColorMenu::eyedropperButtonUp(const ui::Button&) {
    // Sets no colour and names no tracking event; the true flag alone carries the request.
    if (auto d = delegate()) d->hidePenTipColorMenu(true);
}
