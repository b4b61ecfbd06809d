#pragma once
// The drag data types that carry colours inside the application. Sources and targets compare them;
// each is one shared text, so comparing by identity and by value agree.

#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/object.h"

class KPXDragDataTypes {
public:
    // One KPXColorValue.
    static const std::string& dragDataTypeColorChip();
};

class KPXDragDataTypesPrivate {
public:
    // An array of five KPXColorValue: a whole palette.
    static const std::string& dragDataTypeColorTheme();
};

// The payload of a "ColorTheme" drag, and the identity of a theme tile: five colours, index 0 first.
class KPXColorThemeArray : public ns::Object {
public:
    explicit KPXColorThemeArray(std::vector<KPXColorValuePtr> colors) : colors_(std::move(colors)) {}
    const std::vector<KPXColorValuePtr>& colors() const { return colors_; }

private:
    std::vector<KPXColorValuePtr> colors_;
};
