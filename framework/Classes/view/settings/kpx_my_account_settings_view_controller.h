#pragma once
// The account screen of the settings menu. The screen itself belongs to the accounts subsystem, which
// installs its maker in the slot when it starts; until then there is no screen to show.

#include <functional>

#include "platform/uikit/view_controller.h"

class KPXMyAccountSettingsViewController {
public:
    KPXMyAccountSettingsViewController() = delete;
    static void setControllerMaker(std::function<ui::ViewControllerPtr()> maker);
    // A new account screen; null while no maker is installed.
    static ui::ViewControllerPtr createController();
};
