#pragma once
// For whoever stores an object and a selector to send later (responders, delayed performs, timers): a
// selector the object does not answer would be dropped silently when it is sent, so naming one is a
// programming error, raised at once as "NSInvalidArgumentException" where the mistake is made (or, where
// raising is turned off, written to the system log).

#include <string>

#include "platform/foundation/object.h"

namespace ns {

void requireSelector(const Object& target, const Selector& selector, const std::string& caller);

// On unless turned off (a release build of the application turns it off).
void setSelectorChecksRaise(bool raise);

}  // namespace ns
