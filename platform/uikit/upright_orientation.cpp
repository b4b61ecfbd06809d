/*
 * Maps orientation numbers to a turn in radians and to the bounds of a view after that turn, first
 * deciding from the view's shape whether a turn is needed.
 */
#include "platform/uikit/upright_orientation.h"

#include <numbers>

namespace ui {

namespace {
bool isSidewaysOrientation(int orientation) { return orientation == 3 || orientation == 4; }
}  // namespace

float rotationForOrientation(int orientation) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (orientation) {
    case 2: return pi;
    case 3: return pi / 2;
    case 4: return 3 * pi / 2;
    default: return 0;
    }
}

int orientationToTurnUpright(int orientation, cg::Size size) {
    return isSidewaysOrientation(orientation) && size.width > size.height ? 1 : orientation;
}

// Orientation 3 with 320x480 gives 480x320; with 480x320 it becomes 1 and the size stays.
cg::Rect boundsTurnedUpright(int orientation, cg::Size size) {
    const bool sideways = isSidewaysOrientation(orientationToTurnUpright(orientation, size));
    return {0, 0, sideways ? size.height : size.width, sideways ? size.width : size.height};
}

}  // namespace ui
