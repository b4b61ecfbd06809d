/*
 * Maps a control state to its name suffix and to its four colours. Both are plain switches without
 * a default, so a new state needs a case in each or it falls through to the empty return.
 */
#include "resources/images/control_state.h"

#include "resources/images/paint.h"

namespace resources {

std::string stateSuffix(ControlState state) {
    switch (state) {
        case ControlState::Normal: return "_normal";
        case ControlState::Highlighted: return "_highlighted";
        case ControlState::Selected: return "_selected";
        case ControlState::Disabled: return "_disabled";
        case ControlState::Focused: return "_focused";
    }
    return {};
}

StateColors stateColors(ControlState state) {
    switch (state) {
        case ControlState::Normal:
            // Values go in by position, in the order top, bottom, edge, glyph; reordering the
            // struct's fields would swap colours without an error.
            return {hexColor(0x6B7782), hexColor(0x4E5963), hexColor(palette::kPanelEdge), hexColor(0xE8E8E8)};
        case ControlState::Highlighted:
            // Pressed: darker, lit from below.
            return {hexColor(0x2B323A), hexColor(0x3C454E), hexColor(0x1C2126), hexColor(palette::kAccent)};
        case ControlState::Selected:
            return {hexColor(0x33ADFF), hexColor(0x007ACC), hexColor(0x005C99), hexColor(0xFFFFFF)};
        case ControlState::Disabled:
            // The fills fade to 0.35 but the glyph only to 0.5, so the mark stays the more visible
            // part.
            return {hexColor(0x6B7782, 0.35), hexColor(0x4E5963, 0.35), hexColor(palette::kPanelEdge, 0.35),
                    hexColor(0x8C8C8C, 0.5)};
        case ControlState::Focused:
            // The default button: the accent colour, so the eye finds it first.
            return {hexColor(0xF07A45), hexColor(palette::kWarm), hexColor(0xA8451A), hexColor(0xFFFFFF)};
    }
    return {};
}

}  // namespace resources
