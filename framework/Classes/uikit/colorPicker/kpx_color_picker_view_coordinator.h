#pragma once
// What every piece inside a colour picker (palette bar, swatches, tabs, theme row) knows of the picker:
// pieces never reach each other, the host or the model, only this. Palette swatches are counted 1 to 5
// here, themes from 0; a theme is always five colours, index 0 first. Main thread only.

#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

class KPXColorPickerViewCoordinator {
public:
    virtual ~KPXColorPickerViewCoordinator() = default;

    // Widen the picker to show the tabs, or narrow it to the palette bar.
    virtual void expandColorPickerAnimated(bool expand, bool animated) = 0;
    virtual bool isExpanded() = 0;
    // 0 HSB, 1 RGB, 2 themes.
    virtual int currentTabSelection() = 0;
    // Five colours.
    virtual std::vector<KPXColorValuePtr> colorPalette() = 0;
    virtual KPXColorValuePtr color() = 0;
    // The user chose this colour.
    virtual void selectColor(const KPXColorValuePtr& color) = 0;
    virtual void didTapEyedropperButton() = 0;
    // Swatch `index` (1 to 5) takes the colour.
    virtual void paletteColorChangedIndex(const KPXColorValuePtr& color, int index) = 0;
    virtual void paletteChanged(const std::vector<KPXColorValuePtr>& theme) = 0;
    virtual int numberOfThemesInColorPicker() = 0;
    virtual std::vector<KPXColorValuePtr> getThemeAtIndex(int index) = 0;
    virtual void addTheme(const std::vector<KPXColorValuePtr>& theme) = 0;
    virtual void deleteThemeAtIndex(int index) = 0;
    virtual void didTapColorCaptureButton() = 0;
};
