#include "framework/Classes/view/kpx_cloud_drop_down_menu.h"

namespace {

std::shared_ptr<IKPXCloudDropDownMenuContent>& cloudMenuContentSlot() {
    static std::shared_ptr<IKPXCloudDropDownMenuContent> content;
    return content;
}

}  // namespace

void KPXCloudDropDownMenu::setContentImplementation(std::shared_ptr<IKPXCloudDropDownMenuContent> content) {
    cloudMenuContentSlot() = std::move(content);
}

std::shared_ptr<KPXCloudDropDownMenu> KPXCloudDropDownMenu::make() {
    auto menu = std::make_shared<KPXCloudDropDownMenu>();
    menu->init();
    return menu;
}

ui::ViewPtr KPXCloudDropDownMenu::createContentView() {
    if (const auto& content = cloudMenuContentSlot()) return content->createContentView();
    return nullptr;
}

void KPXCloudDropDownMenu::updateCloudOrientation() {
    if (const auto& content = cloudMenuContentSlot()) content->updateCloudOrientation(*this);
}
