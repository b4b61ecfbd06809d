#include "shared/stylus/Classes/sty_stylus_state_hud_view_controller.h"

#include <utility>

#include "platform/uikit/orientation.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"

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
    const ui::InterfaceOrientation orientation = ui::statusBarOrientation();
    const float angle = angleForOrientation(static_cast<int>(orientation));
    if (ui::isLandscape(orientation)) std::swap(windowSize.width, windowSize.height);
    view()->setTransform(cg::AffineTransform::makeRotation(angle));
    view()->setBounds({0, 0, windowSize.width, windowSize.height});
}
