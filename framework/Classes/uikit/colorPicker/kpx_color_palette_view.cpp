/*
 * Builds a fixed column of buttons and swatches and turns taps and vertical drags into calls on a
 * weakly held coordinator. One table of frames per layout, kept in frames_, is the base for both
 * the normal arrangement and the stacked one of slider mode. createColorPaletteView() makes the
 * children; the coordinator is set afterwards, and without one a tap chooses nothing. A slider
 * gesture needs resetColorSlider() first, because that stores the starting colour to which
 * handleColorSliderTouchesMoved() can return.
 */
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_view.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

// A drag of one band moves the choice by one place in the column.
constexpr double kPaletteSliderScale = -2.3;
// Measured after scaling: the finger travels about 17.4 points (40 / 2.3) per band. The scale is
// negative, so an upward drag, whose distance is negative, gives a positive value.
constexpr float kPaletteSliderBand = 40;

void applyPaletteBarBorder(ui::View& view) {
    kpx::UIViewApplyRoundedCornersMaskWithBorder(view, 2, kpx::UIColorWithHex(0x000000, 0.1f), 1);
}

}  // namespace

// The values follow the member order of Frames. Black and white are placed inside their container,
// the rest in the bar. The highlight's size matters more than its origin: 85 x 50 reaches 5 points
// beyond a 75 x 40 button on each side once centred on it.
KPXColorPaletteView::Frames KPXColorPaletteView::framesForLayout(bool pad) {
    if (pad) {
        return {{15, 10, 75, 40},  {0, 0, 37.5, 40},  {37.5, 0, 37.5, 40}, {15, 325, 75, 40},
                {15, 270, 75, 40}, {15, 65, 75, 200}, {0, 316, 105, 60},   {-5, -5, 85, 50},
                15};
    }
    return {{10, 10, 50, 40},  {0, 0, 25, 40},    {25, 0, 25, 40},  {10, 310, 50, 40},
            {10, 270, 50, 34}, {10, 65, 50, 200}, {0, 309, 70, 45}, {-5, -5, 60, 50},
            10};
}

// The heights match the lower edge of the disclosure button: 316 + 60 = 376 and 309 + 45 = 354. A
// change to that frame needs the same change here.
std::shared_ptr<KPXColorPaletteView> KPXColorPaletteView::createColorPaletteView(bool right) {
    const bool pad = KPXViewConstants::layoutType() == 1;
    auto bar = std::make_shared<KPXColorPaletteView>(pad ? cg::Rect{0, 0, 105, 376} : cg::Rect{0, 0, 70, 354});
    bar->build(right);
    return bar;
}

void KPXColorPaletteView::build(bool right) {
    // Set before the disclosure button is made, because collapsedImagePrefix() reads it.
    rightHandSide_ = right;
    setClipsToBounds(true);
    // The children are placed by hand, so a new bar height in slider mode must not stretch or move
    // them.
    setAutoresizesSubviews(false);
    setBackgroundColor(std::nullopt);
    frames_ = framesForLayout(KPXViewConstants::layoutType() == 1);
    sliderVerticalGap_ = frames_.sliderVerticalGap;

    // Black and white share this action, so the sender is passed on to tell them apart.
    registerSelector("colorButtonAction:", [this](const ns::Variant& sender) {
        colorButtonAction(sender.objectAs<ui::Button>().get());
    });
    registerSelector("eyedropperAction:", [this] { eyedropperAction(); });
    registerSelector("disclosureAction:", [this] { disclosureAction(); });

    topButtonsContainer_ = ui::View::make(frames_.topButtonsContainer);
    applyPaletteBarBorder(*topButtonsContainer_);
    addSubview(topButtonsContainer_);
    blackColor_ = std::make_shared<ui::Button>(frames_.blackColor);
    blackColor_->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    blackColor_->addTarget(weakSelf(), "colorButtonAction:", ui::ControlEventTouchUpInside);
    topButtonsContainer_->addSubview(blackColor_);
    whiteColor_ = std::make_shared<ui::Button>(frames_.whiteColor);
    whiteColor_->setBackgroundColor(cg::Color::rgb(1, 1, 1));
    whiteColor_->addTarget(weakSelf(), "colorButtonAction:", ui::ControlEventTouchUpInside);
    topButtonsContainer_->addSubview(whiteColor_);

    currentColorButton_ = std::make_shared<ui::Button>(frames_.currentColorButton);
    applyPaletteBarBorder(*currentColorButton_);
    currentColorButton_->setHidden(true);
    addSubview(currentColorButton_);

    eyedropperButton_ = std::make_shared<KPXButton>(frames_.eyedropperButton);
    eyedropperButton_->setImagePrefix(kEyedropperImagePrefix);
    eyedropperButton_->addTarget(weakSelf(), "eyedropperAction:", ui::ControlEventTouchUpInside);
    eyedropperButton_->setAccessibilityLabel("eyedropperButton");
    addSubview(eyedropperButton_);

    colorPaletteThemeView_ = KPXColorPaletteThemeView::createColorPaletteThemeView(frames_.colorPaletteThemeView);
    addSubview(colorPaletteThemeView_);

    disclosureButton_ = std::make_shared<KPXButton>(frames_.disclosureButton);
    disclosureButton_->setImagePrefix(collapsedImagePrefix());
    disclosureButton_->addTarget(weakSelf(), "disclosureAction:", ui::ControlEventTouchUpInside);
    disclosureButton_->setAccessibilityLabel("disclosureButton");
    addSubview(disclosureButton_);

    colorSwatchHighlight_ = ui::View::make(frames_.colorSwatchHighlight);
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*colorSwatchHighlight_, 6, kpx::UIColorWithHex(0x0178CF, 1), 6);
    colorSwatchHighlight_->setHidden(true);
    // The highlight lies over the button it marks; with interaction on, it would take the taps
    // meant for that button.
    colorSwatchHighlight_->setUserInteractionEnabled(false);
    addSubview(colorSwatchHighlight_);
}

// Needs the swatch view, so it can only be called after build(). The pointer is copied for the bar
// before the parameter is moved away.
void KPXColorPaletteView::setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
    coordinator_ = coordinator;
    colorPaletteThemeView_->setColorPickerViewCoordinator(std::move(coordinator));
}

// Any sender other than the white button, null included, chooses black.
void KPXColorPaletteView::colorButtonAction(const ui::Button* sender) {
    const float v = sender == whiteColor_.get() ? 1.0f : 0.0f;
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->selectColor(KPXColorValue::colorWithRedGreenBlue(v, v, v));
}

void KPXColorPaletteView::eyedropperAction() {
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->didTapEyedropperButton();
}

// The state is read once, before the change, and label and image are set for the state to come.
// From collapsed, the label becomes "collapseButton" and the coordinator is asked to expand. The
// image prefixes swap with the toolbar's side.
void KPXColorPaletteView::disclosureAction() {
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator) return;
    const bool expanded = coordinator->isExpanded();
    disclosureButton_->setAccessibilityLabel(expanded ? "disclosureButton" : "collapseButton");
    disclosureButton_->setImagePrefix(expanded ? collapsedImagePrefix() : expandedImagePrefix());
    coordinator->expandColorPickerAnimated(!expanded, true);
}

void KPXColorPaletteView::setColorSliderEnabled(bool enabled) {
    // Entering twice would double the black-and-white container again.
    if (enabled && colorSliderEnabled_) return;
    colorSliderEnabled_ = enabled;
    if (enabled) enterColorSliderMode();
    else leaveColorSliderMode();
}

// The new height is the column plus four equal gaps: above, below and on both sides of the
// swatches. On the pad the container covers 15..95, the swatches 110..310 and the current colour
// 325..365, so the bar is 4 * 15 + 80 + 200 + 40 = 380 high.
void KPXColorPaletteView::enterColorSliderMode() {
    const bool pad = KPXViewConstants::layoutType() == 1;
    cg::Rect container = topButtonsContainer_->frame();
    container.origin.y += pad ? 5 : 0;
    container.size.height *= 2;
    topButtonsContainer_->setFrame(container);
    cg::Rect black = blackColor_->frame();
    black.size.width = container.width();
    blackColor_->setFrame(black);
    whiteColor_->setFrame({black.minX(), black.height(), container.width(), whiteColor_->frame().height()});
    const cg::Rect swatches = frames_.colorPaletteThemeView;
    colorPaletteThemeView_->setFrame(
        {swatches.minX(), container.minY() + container.height() + sliderVerticalGap_, swatches.width(), swatches.height()});
    eyedropperButton_->setHidden(true);
    disclosureButton_->setHidden(true);
    currentColorButton_->setHidden(false);
    cg::Rect bar = frame();
    bar.size.height = 4 * sliderVerticalGap_ + container.height() + swatches.height() + currentColorButton_->frame().height();
    setFrame(bar);
}

// Sets the stored frames instead of undoing the arithmetic, so a repeated call gives the same
// layout.
void KPXColorPaletteView::leaveColorSliderMode() {
    topButtonsContainer_->setFrame(frames_.topButtonsContainer);
    blackColor_->setFrame(frames_.blackColor);
    whiteColor_->setFrame(frames_.whiteColor);
    colorPaletteThemeView_->setFrame(frames_.colorPaletteThemeView);
    eyedropperButton_->setHidden(false);
    disclosureButton_->setHidden(false);
    currentColorButton_->setHidden(true);
}

// The centre is converted because black and white use their container's coordinates while the
// highlight uses the bar's. In slider mode on the pad, white's centre (37.5, 20) becomes (52.5,
// 75).
void KPXColorPaletteView::highlightButton(const ui::View& button) {
    const cg::Rect b = button.bounds();
    colorSwatchHighlight_->setCenter(button.convertPointToView({b.midX(), b.midY()}, this));
    colorSwatchHighlight_->setHidden(false);
}

void KPXColorPaletteView::resetColorSlider() {
    if (!colorSliderEnabled_) return;
    auto coordinator = colorPickerViewCoordinator();
    currentColor_ = coordinator ? coordinator->color() : nullptr;
    // With no colour to start from, the button keeps its earlier background and nothing is
    // selected.
    if (currentColor_) currentColorButton_->setBackgroundColor(currentColor_->asUIColorWithOpacity(1));
    if (coordinator && currentColor_) coordinator->selectColor(currentColor_);
    highlightButton(*currentColorButton_);
    colorPaletteThemeView_->showColorSliderIndicator(false);
}

void KPXColorPaletteView::chooseSwatchBand(int k) {
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator) return;
    // A host without an open page may give a short palette: a band with no colour chooses nothing.
    const auto palette = coordinator->colorPalette();
    // No lower check is needed: the caller's range of 40 up to 240 gives only 4 down to 0. On a
    // return here the highlight and the indicator stay as the previous step left them.
    if (k >= static_cast<int>(palette.size()) || !palette[static_cast<std::size_t>(k)]) return;
    colorPaletteThemeView_->selectSwatch(k);
    colorPaletteThemeView_->showColorSliderIndicator(true);
    colorSwatchHighlight_->setHidden(true);
}

void KPXColorPaletteView::handleColorSliderTouchesMoved(float distance) {
    if (!colorSliderEnabled_) return;
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator) return;
    // The distance counts from the touch-down, so each call works out the band afresh. A distance
    // of -50 gives 115, and floor(75 / 40) = 1 picks entry 3, the second swatch from the bottom.
    const auto s = static_cast<float>(static_cast<double>(distance) * kPaletteSliderScale);
    // Covers downward drags too, so sliding back restores the colour the gesture began with.
    if (s < kPaletteSliderBand) {
        if (currentColor_) coordinator->selectColor(currentColor_);
        highlightButton(*currentColorButton_);
        colorPaletteThemeView_->showColorSliderIndicator(false);
    } else if (s < 6 * kPaletteSliderBand) {
        // 40..80 is the bottom swatch (entry 4), 200..240 the top one (entry 0).
        chooseSwatchBand(4 - static_cast<int>(std::floor((s - kPaletteSliderBand) / kPaletteSliderBand)));
    } else {
        // White takes 240 up to 280; black takes everything beyond, so a drag past the top of the
        // column stays on black.
        const bool white = s < 7 * kPaletteSliderBand;
        const float v = white ? 1.0f : 0.0f;
        coordinator->selectColor(KPXColorValue::colorWithRedGreenBlue(v, v, v));
        highlightButton(white ? *whiteColor_ : *blackColor_);
        colorPaletteThemeView_->showColorSliderIndicator(false);
    }
}
