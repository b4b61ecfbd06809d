#include "app/Classes/view/components/notification_centers.h"

// Made on first request and kept for the life of the process; a function-local static makes the first
// request safe from any thread.
const std::shared_ptr<ns::NotificationCenter>& NotificationCenters::viewCenter() {
    static const auto center = ns::NotificationCenter::make();
    return center;
}

const std::shared_ptr<ns::NotificationCenter>& NotificationCenters::controlCenter() {
    static const auto center = ns::NotificationCenter::make();
    return center;
}

const std::shared_ptr<ns::NotificationCenter>& NotificationCenters::modelCenter() {
    static const auto center = ns::NotificationCenter::make();
    return center;
}
