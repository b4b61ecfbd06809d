#pragma once

#include <functional>
#include <string>

#include "xplat/libs/brspt/src/brs1_assertion.h"

// The message of the brs1_assertion that `action` raises, or "" when it raises none.
inline std::string brs1_assertion_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const brs1_assertion& a) {
        return a.message();
    }
    return "";
}

// The message up to ", line ": condition and source unit, without the line number.
inline std::string brs1_condition_and_unit(const std::function<void()>& action) {
    const std::string message = brs1_assertion_message(action);
    const auto at = message.find(", line ");
    return at == std::string::npos ? message : message.substr(0, at);
}
