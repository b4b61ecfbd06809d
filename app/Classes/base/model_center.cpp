/*
 * Makes the shared centre on the first call and keeps it.
 */
#include "app/Classes/base/model_center.h"

const std::shared_ptr<ns::NotificationCenter>& modelCenter() {
    static const std::shared_ptr<ns::NotificationCenter> center = ns::NotificationCenter::make();
    return center;
}
