/*
 * Creates the root navigation controller, leaving its stack empty when no root screen is given.
 */
#include "framework/Classes/view/kpx_navigation_controller.h"

std::shared_ptr<KPXNavigationController> KPXNavigationController::make(const ui::ViewControllerPtr& root) {
    auto controller = std::make_shared<KPXNavigationController>();
    if (root) controller->setViewControllers({root}, false);
    return controller;
}
