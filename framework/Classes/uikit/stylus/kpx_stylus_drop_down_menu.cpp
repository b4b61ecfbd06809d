#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"

namespace {

std::shared_ptr<IKPXStylusDropDownMenuContent>& stylusMenuContentSlot() {
    static std::shared_ptr<IKPXStylusDropDownMenuContent> content;
    return content;
}

}  // namespace

void KPXStylusDropDownMenu::setContentImplementation(std::shared_ptr<IKPXStylusDropDownMenuContent> content) {
    stylusMenuContentSlot() = std::move(content);
}

std::shared_ptr<KPXStylusDropDownMenu> KPXStylusDropDownMenu::make() {
    auto menu = std::make_shared<KPXStylusDropDownMenu>();
    menu->init();
    return menu;
}

ui::ViewPtr KPXStylusDropDownMenu::createContentView() {
    if (const auto& content = stylusMenuContentSlot()) return content->createContentView();
    return nullptr;
}

void KPXStylusDropDownMenu::updateStylusMenuOrientation() {
    if (const auto& content = stylusMenuContentSlot()) content->updateStylusMenuOrientation(*this);
}
