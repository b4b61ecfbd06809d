#pragma once
// The model's own notification centre, apart from the default one: changes of model files (a page
// folder's resources deleted or replaced) are posted here, so that observers of the model need not
// sift through the user interface's traffic. Process-wide; posting delivers on the posting thread.

#include <memory>

#include "platform/foundation/notification_center.h"

const std::shared_ptr<ns::NotificationCenter>& modelCenter();
