/*
 * Reads text entries from a panel notification's user info, where an absent key gives empty text,
 * and compares slider names by object identity instead.
 */
#include "app/Classes/view/nav/nav_notification.h"

namespace {

std::string userInfoText(const ns::Notification& notification, std::string_view key) {
    const auto found = notification.userInfo().find(std::string(key));
    return found == notification.userInfo().end() ? std::string() : found->second.stringValue();
}

bool userInfoHas(const ns::Notification& notification, std::string_view key) {
    return notification.userInfo().count(std::string(key)) != 0;
}

}  // namespace

bool NavNotification::isHideAll(const ns::Notification& notification) {
    return userInfoText(notification, kHideAllPanels) == kHide;
}

bool NavNotification::excludes(const ns::Notification& notification, std::string_view name) {
    // The presence check matters when `name` is empty, since a missing key also reads as empty
    // text.
    return userInfoHas(notification, kExclude) && userInfoText(notification, kExclude) == name;
}

bool NavNotification::excludesObject(const ns::Notification& notification, const PanelName& name) {
    const auto* nav = dynamic_cast<const NavNotification*>(&notification);
    // A null `name` matches nothing, even when the notification's own name object is null too.
    return name && nav && nav->excludeObject() == name;
}

std::string NavNotification::command(const ns::Notification& notification, std::string_view key) {
    return userInfoText(notification, key);
}
