#pragma once
// A shown alert keeps itself alive until it is answered, as on the platform. Tests read the alerts a screen
// shows from here, and answer those still showing as they end, so none outlives its test.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"

namespace test_support {

inline std::vector<std::shared_ptr<ui::AlertView>> visibleAlerts() {
    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    for (const auto& window : ui::Application::sharedApplication()->windows())
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view); alert && alert->isVisible())
                alerts.push_back(alert);
    return alerts;
}

inline void dismissVisibleAlerts() {
    for (const auto& alert : visibleAlerts())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0, false);
}

}  // namespace test_support
