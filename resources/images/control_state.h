#pragma once
// The states a control image is drawn for, named by the suffixes of the image names, and the colours each
// state uses. Every family draws its states from these, so a pressed button looks pressed the same way
// everywhere and no two states of one image are alike.

#include <string>

#include "platform/graphics/color.h"

namespace resources {

enum class ControlState { Normal, Highlighted, Selected, Disabled, Focused };

// "_normal", "_highlighted", "_selected", "_disabled", "_focused".
std::string stateSuffix(ControlState state);

struct StateColors {
    cg::Color fillTop;     // a background's gradient, top
    cg::Color fillBottom;  // and bottom
    cg::Color edge;        // its border
    cg::Color glyph;       // an icon or mark drawn on a clear background
};

StateColors stateColors(ControlState state);

}  // namespace resources
