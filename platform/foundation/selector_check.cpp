/*
 * Checks that an object answers a selector before it is stored for later, and raises or logs
 * according to one process-wide switch.
 */
#include "platform/foundation/selector_check.h"

#include <atomic>
#include <typeinfo>

#include "platform/foundation/exception.h"
#include "platform/foundation/system_log.h"

namespace ns {

namespace {

// Atomic because checks may run on several threads while the switch is changed.
std::atomic<bool> selectorChecksRaise{true};

}  // namespace

void setSelectorChecksRaise(bool raise) { selectorChecksRaise = raise; }

void requireSelector(const Object& target, const Selector& selector, const std::string& caller) {
    if (target.respondsToSelector(selector)) return;
    const std::string reason = caller + ": an object of type " + typeid(target).name() +
                               " does not answer the selector \"" + selector + "\"";
    if (selectorChecksRaise) raise("NSInvalidArgumentException", reason);
    // With raising off, control returns to the caller, which carries on with the selector.
    systemLog("NSInvalidArgumentException: " + reason);
}

}  // namespace ns
