#include "app/Classes/view/nav/nav_main_view.h"

#include "app/Classes/view/components/notification_centers.h"

const std::shared_ptr<ns::ClassObject>& NavMainView::classObject() {
    static const auto object = ns::ClassObject::make("NavMainView");
    return object;
}

void NavMainView::navNotifyKey(const std::optional<std::string>& value, const std::string& key) {
    ns::Dictionary userInfo;
    if (value) userInfo[key] = *value;
    NotificationCenters::viewCenter()->post(std::make_shared<NavNotification>(classObject(), std::move(userInfo), nullptr));
}

void NavMainView::hideAllPanelsExcept(const PanelName& name) {
    ns::Dictionary userInfo{{NavNotification::kHideAllPanels, NavNotification::kHide}};
    if (name) userInfo[NavNotification::kExclude] = *name;
    NotificationCenters::viewCenter()->post(std::make_shared<NavNotification>(classObject(), std::move(userInfo), name));
}

void NavMainView::hideAllPanelsExcept(const std::string& name) {
    hideAllPanelsExcept(std::make_shared<const std::string>(name));
}

void NavMainView::hideAllPanelsExcept(const char* name) {
    if (name) hideAllPanelsExcept(std::string(name));
    else hideAllPanelsExcept(PanelName());
}
