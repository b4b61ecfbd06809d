/*
 * Gives each drag type one string, built on first use and returned by reference.
 */
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"

const std::string& KPXDragDataTypes::dragDataTypeColorChip() {
    static const std::string type = "ColorChip";
    return type;
}

const std::string& KPXDragDataTypesPrivate::dragDataTypeColorTheme() {
    static const std::string type = "ColorTheme";
    return type;
}
