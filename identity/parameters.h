#pragma once
// Request and page parameters of the identity service: a value that is empty stands for none and is left out.

#include <string>

#include "platform/foundation/value.h"

namespace identity {

inline void putUnlessEmpty(ns::Dictionary& parameters, const std::string& name, const std::string& value) {
    if (!value.empty()) parameters[name] = value;
}

}  // namespace identity
