#pragma once
// What a channel slider knows of the tab that owns it: the colour the tab shows (read whenever a slider
// paints its strip) and the report of a moved marker.

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

class KPXBaseColorPickerSlider;

class KPXSliderBasedColorPickerTab {
public:
    virtual ~KPXSliderBasedColorPickerTab() = default;
    virtual void setSelectedColor(const KPXColorValuePtr& color) = 0;
    // The colour of the tab's markers, in the tab's own space.
    virtual KPXColorValuePtr selectedColor() = 0;
    virtual void notifyChange(KPXBaseColorPickerSlider& slider) = 0;
};
