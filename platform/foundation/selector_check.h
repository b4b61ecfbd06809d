#pragma once
// For whoever stores an object and a selector to send later (responders, delayed performs, timers): a
// selector the object does not answer would be dropped silently when it is sent, so naming one is a
// programming error, raised at once as "NSInvalidArgumentException" where the mistake is made.

#include <string>

#include "platform/foundation/object.h"

namespace ns {

void requireSelector(const Object& target, const Selector& selector, const std::string& caller);

}  // namespace ns
