/*
 * Takes a ready-made box in the constructor, makes it the controller's view in loadView, and from
 * then on turns and sizes it through view() in updateOrientation.
 */
#include "shared/stylus/Classes/sty_stylus_state_hud_view_controller.h"

#include <utility>

#include "platform/uikit/orientation.h"
#include "platform/uikit/upright_orientation.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"

STYSylusStateHudViewController::STYSylusStateHudViewController(ui::ViewPtr stylusStateHUDView)
    : stylusStateHUDView_(std::move(stylusStateHUDView)) {}

void STYSylusStateHudViewController::loadView() {
    setView(std::move(stylusStateHUDView_));
    stylusStateHUDView_.reset();
}

bool STYSylusStateHudViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return o == ui::InterfaceOrientation::Portrait;
}

void STYSylusStateHudViewController::updateOrientation(cg::Size windowSize) {
    // A wider-than-tall desktop window reads landscape although nothing is turned: it needs no quarter turn.
    const int orientation = static_cast<int>(ui::statusBarOrientation());
    // The angle and the bounds are worked out from the same orientation and window size, so they
    // agree on a quarter turn: a 320 by 480 window in orientation 3 gives π/2 and bounds of 480 by
    // 320.
    const float angle = sty::angleForOrientation(ui::orientationToTurnUpright(orientation, windowSize));
    view()->setTransform(cg::AffineTransform::makeRotation(angle));
    view()->setBounds(ui::boundsTurnedUpright(orientation, windowSize));
}
