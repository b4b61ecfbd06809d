#include "xplat/libs/sketch/v1/src/base/platform/ns_object_closure.h"

#include <cstdint>

#include "platform/foundation/object.h"

namespace base {

void sendEventToObject(NSObject& target, const ns::Selector& selector, const Event& event) {
    target.performSelector(selector, eventArgument(event));
}

ns::Variant eventArgument(const Event& event) {
    return ns::Value(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&event)));
}

const Event* eventFromArgument(const ns::Variant& argument) {
    if (!argument.value().isInteger()) return nullptr;
    return reinterpret_cast<const Event*>(static_cast<std::uintptr_t>(argument.value().integerValue()));
}

}  // namespace base
