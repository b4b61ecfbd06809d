#include "platform/foundation/selector_check.h"

#include <typeinfo>

#include "platform/foundation/exception.h"

namespace ns {

void requireSelector(const Object& target, const Selector& selector, const std::string& caller) {
    if (target.respondsToSelector(selector)) return;
    raise("NSInvalidArgumentException", caller + ": an object of type " + typeid(target).name() +
                                            " does not answer the selector \"" + selector + "\"");
}

}  // namespace ns
