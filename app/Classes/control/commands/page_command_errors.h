#pragma once
// How the page tasks report their first error: an error that is already a command error goes out as
// it is; any other becomes the underlying error of a command error with the task's own text.

#include <string>

#include "platform/foundation/error.h"

namespace page_commands {

ns::ErrorPtr commandErrorFor(const ns::ErrorPtr& error, const std::string& failedZString);

}  // namespace page_commands
