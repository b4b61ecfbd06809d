#pragma once
// The drawing toolbar. Here: the two class methods through which every panel of the drawing screen posts
// the panel broadcast, with the class object as sender.

#include <memory>
#include <optional>
#include <string>

#include "app/Classes/view/nav/nav_notification.h"
#include "platform/uikit/view.h"

class NavMainView : public ui::View {
public:
    using ui::View::View;

    // The sender of every panel broadcast.
    static const std::shared_ptr<ns::ClassObject>& classObject();

    // Form 1: {key: value}; no value gives an empty user info.
    static void navNotifyKey(const std::optional<std::string>& value, const std::string& key);

    // Form 2: {"HideAllPanels": "Hide", "Exclude": name}; without a name the "Exclude" entry is absent.
    // A slider name must be the object NavConstants returns for it to be spared; a text always compares as
    // text and never spares a slider.
    static void hideAllPanelsExcept(const PanelName& name);
    static void hideAllPanelsExcept(const std::string& name);
    static void hideAllPanelsExcept(const char* name);
    static void hideAllPanelsExcept(std::nullptr_t) { hideAllPanelsExcept(PanelName()); }
};
