#pragma once
// The system log: one line per message on standard error, stamped with the time and the process, as the
// platform's NSLog writes them. Tests capture the lines in place of standard error.

#include <functional>
#include <string>

#include "platform/foundation/format.h"

namespace ns {

void systemLog(const std::string& message);

template <typename... Args>
void NSLog(const std::string& fmt, const Args&... args) {
    systemLog(format(fmt, args...));
}

// Receives every message (without stamp) instead of standard error while set; nullptr restores standard
// error. Returns the sink that was in place.
using SystemLogSink = std::function<void(const std::string&)>;
SystemLogSink setSystemLogSinkForTesting(SystemLogSink sink);

}  // namespace ns
