#pragma once
// Three process-wide notification centres kept apart from the platform's default centre, so that the
// views' panel broadcast and the model's own notices never mix with the platform's notifications.

#include <memory>

#include "platform/foundation/notification_center.h"

class NotificationCenters {
public:
    NotificationCenters() = delete;

    // Notices between views and screens (the toolbar's panel broadcast).
    static const std::shared_ptr<ns::NotificationCenter>& viewCenter();
    // Controller notices.
    static const std::shared_ptr<ns::NotificationCenter>& controlCenter();
    // Notices of the page model (resources deleted or replaced).
    static const std::shared_ptr<ns::NotificationCenter>& modelCenter();
};
