#pragma once
// How the page tasks report their first error: an error that is already a command error goes out as
// it is; any other becomes the underlying error of a command error with the task's own text.

#include <string>

#include "platform/foundation/error.h"

namespace page_commands {

ns::ErrorPtr commandErrorFor(const ns::ErrorPtr& error, const std::string& failedZString);

// The cause as a person reads it, over the error itself: a full disk said to be one (in the Z-string's
// words), any other failed system call in the system's own words; an error of another kind as it is.
ns::ErrorPtr inWords(const ns::ErrorPtr& error, const std::string& diskFullZString);

}  // namespace page_commands
