#pragma once
// The drag data types that carry colours inside the application. Sources and targets compare them;
// each is one shared text, so comparing by identity and by value agree.

#include <string>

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
