#pragma once
// How a full-screen overlay turns to stand upright for the status bar's orientation. On a device the screen
// keeps its portrait shape and the status bar says how it is held, so a sideways status bar asks for a
// quarter turn. On the desktop the screen takes the window's shape, and a wider-than-tall window reports a
// landscape status bar although nothing is turned: there a sideways orientation needs no turn.

#include "platform/graphics/geometry.h"

namespace ui {

// The rotation in radians that turns a view upright for an orientation (1 portrait 0, 2 upside down π,
// 3 landscape right π/2, 4 landscape left 3π/2; any other value 0).
float rotationForOrientation(int orientation);

// The orientation a view of `size` must be turned for when the status bar reads `orientation`: the
// orientation itself, except that a sideways one in a wider-than-tall size needs none (portrait, 1).
int orientationToTurnUpright(int orientation, cg::Size size);

// The bounds of a view of `size` turned for `orientation`: width and height swapped when the turn is a
// quarter turn.
cg::Rect boundsTurnedUpright(int orientation, cg::Size size);

}  // namespace ui
