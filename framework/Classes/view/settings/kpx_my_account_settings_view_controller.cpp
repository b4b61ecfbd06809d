#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"

namespace {

std::function<ui::ViewControllerPtr()>& myAccountMakerSlot() {
    static std::function<ui::ViewControllerPtr()> maker;
    return maker;
}

}  // namespace

void KPXMyAccountSettingsViewController::setControllerMaker(std::function<ui::ViewControllerPtr()> maker) {
    myAccountMakerSlot() = std::move(maker);
}

ui::ViewControllerPtr KPXMyAccountSettingsViewController::createController() {
    return myAccountMakerSlot() ? myAccountMakerSlot()() : nullptr;
}
