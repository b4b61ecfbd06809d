#pragma once
// The palette bar: the narrow column the colour picker shows collapsed and keeps at its left when expanded.
// Top to bottom: black and white side by side, the page palette's five swatches, the eyedropper button and
// the disclosure button. In colour-slider mode (the slider-only picker beside a flyout) black and white are
// stacked, the swatches follow, then the colour a gesture started from; a vertical drag, reported as a
// distance, walks that column and chooses the colour under it at every step. Every choice goes to the
// coordinator. Main thread only.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_palette_theme_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/kpx_button.h"

class KPXColorPaletteView : public ui::View {
public:
    static constexpr const char* kDisclosureImagePrefix = "kpx_btn_disclosure";
    static constexpr const char* kCollapseImagePrefix = "kpx_btn_collapse";
    static constexpr const char* kEyedropperImagePrefix = "kpx_btn_eyedropper";

    // right: the toolbar stands at the right edge of the screen.
    static std::shared_ptr<KPXColorPaletteView> createColorPaletteView(bool right);
    explicit KPXColorPaletteView(const cg::Rect& frame) : ui::View(frame) {}

    // Kept weakly and given to the swatches as well.
    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator);
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }

    // Enters or leaves colour-slider mode; leaving restores the buttons' frames but not the bar's height.
    void setColorSliderEnabled(bool enabled);
    bool colorSliderEnabled() const { return colorSliderEnabled_; }
    bool rightHandSide() const { return rightHandSide_; }
    // Colour-slider mode only: a new gesture starts from the coordinator's colour.
    void resetColorSlider();
    // Colour-slider mode only: the drag's vertical distance since the touch went down (positive downward).
    void handleColorSliderTouchesMoved(float distance);

    void colorButtonAction(const ui::Button* sender);
    void eyedropperAction();
    void disclosureAction();

    const std::shared_ptr<KPXColorPaletteThemeView>& colorPaletteThemeView() const { return colorPaletteThemeView_; }
    const std::shared_ptr<KPXButton>& eyedropperButton() const { return eyedropperButton_; }
    const std::shared_ptr<KPXButton>& disclosureButton() const { return disclosureButton_; }
    const ui::ViewPtr& topButtonsContainer() const { return topButtonsContainer_; }
    const std::shared_ptr<ui::Button>& blackColor() const { return blackColor_; }
    const std::shared_ptr<ui::Button>& whiteColor() const { return whiteColor_; }
    const std::shared_ptr<ui::Button>& currentColorButton() const { return currentColorButton_; }
    const ui::ViewPtr& colorSwatchHighlight() const { return colorSwatchHighlight_; }
    const KPXColorValuePtr& currentColor() const { return currentColor_; }
    float sliderVerticalGap() const { return sliderVerticalGap_; }

private:
    struct Frames {
        cg::Rect topButtonsContainer, blackColor, whiteColor, currentColorButton, eyedropperButton,
            colorPaletteThemeView, disclosureButton, colorSwatchHighlight;
        float sliderVerticalGap;
    };
    static Frames framesForLayout(bool pad);

    void build(bool right);
    const char* collapsedImagePrefix() const { return rightHandSide_ ? kCollapseImagePrefix : kDisclosureImagePrefix; }
    const char* expandedImagePrefix() const { return rightHandSide_ ? kDisclosureImagePrefix : kCollapseImagePrefix; }
    void enterColorSliderMode();
    void leaveColorSliderMode();
    // The selection frame centred on a view of the bar or of the black-and-white container, shown.
    void highlightButton(const ui::View& button);
    // The swatch band k (0..4): picks that palette entry when the palette has it.
    void chooseSwatchBand(int k);

    bool colorSliderEnabled_ = false;
    bool rightHandSide_ = false;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
    std::shared_ptr<KPXColorPaletteThemeView> colorPaletteThemeView_;
    std::shared_ptr<KPXButton> eyedropperButton_;
    std::shared_ptr<KPXButton> disclosureButton_;
    ui::ViewPtr topButtonsContainer_;
    std::shared_ptr<ui::Button> blackColor_;
    std::shared_ptr<ui::Button> whiteColor_;
    std::shared_ptr<ui::Button> currentColorButton_;
    ui::ViewPtr colorSwatchHighlight_;
    KPXColorValuePtr currentColor_;
    float sliderVerticalGap_ = 0;
    Frames frames_{};
};
