#pragma once
// Backgrounds and parts of buttons, check boxes and toggles.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

// A rounded button face filling the whole size, in the state's colours.
void drawButtonBackground(cg::Context& ctx, cg::Size size, ControlState state);

enum class CheckBoxLook { Unchecked, Checked, UncheckedDisabled };
// A square box centred in the size; the check mark when checked.
void drawCheckBox(cg::Context& ctx, cg::Size size, CheckBoxLook look);

// A toggle's track: a pill whose round ends fit in caps of half the height.
void drawToggleTrack(cg::Context& ctx, cg::Size size);
// A toggle's round thumb, lighter at rest than while pressed.
void drawRoundThumb(cg::Context& ctx, cg::Size size, bool pressed);

// A flat rounded button of the stylus state display that stretches from its centre row and column.
void drawHudButton(cg::Context& ctx, cg::Size size, ControlState state);

}  // namespace resources
