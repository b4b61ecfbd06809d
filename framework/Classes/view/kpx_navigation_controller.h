#pragma once
// The plain root navigation controller: the status bar stays hidden whatever screen is shown.

#include "platform/uikit/navigation_controller.h"

class KPXNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<KPXNavigationController> make(const ui::ViewControllerPtr& root);

    bool prefersStatusBarHidden() const override { return true; }
    // No child screen may bring the status bar back.
    ui::ViewController* childViewControllerForStatusBarHidden() const { return nullptr; }
};
