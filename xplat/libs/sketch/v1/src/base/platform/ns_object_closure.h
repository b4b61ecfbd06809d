#pragma once
// A listener that is a platform object and a selector: the selector is sent to the object with
// one argument, the address of the event.
//
// The target is held weakly: a listener whose object has died is skipped, never called on a
// destroyed object.

#include <memory>
#include <new>
#include <string>

#include "xplat/libs/sketch/v1/src/base/closure.h"
#include "xplat/libs/sketch/v1/src/base/event.h"

namespace ns {
class Object;
class Variant;
using Selector = std::string;
}  // namespace ns

namespace base {

using NSObject = ns::Object;

// Sends `selector` to `target` with the event's address as its argument.
void sendEventToObject(NSObject& target, const ns::Selector& selector, const Event& event);

// The argument a platform-object listener receives: an object standing for the event's address, which
// only sendEventToObject makes. The event lives only for the duration of the call.
ns::Variant eventArgument(const Event& event);
// The event behind such an argument; null for any other argument (a plain number is never taken for an
// address).
const Event* eventFromArgument(const ns::Variant& argument);
template <class E>
const E* eventFromArgument(const ns::Variant& argument) {
    return dynamic_cast<const E*>(eventFromArgument(argument));
}

template <class E>
class Closure<NSObject, E> : public BaseClosure<E> {
public:
    Closure(const std::shared_ptr<NSObject>& target, ns::Selector selector)
        : target_(target), selector_(std::move(selector)) {}

    BaseClosure<E>* clone(void* where) const override { return where ? new (where) Closure(*this) : nullptr; }

    // The same target (by identity, even once it is gone) and the same selector.
    bool operator==(const BaseClosure<E>& other) const override {
        const auto& o = static_cast<const Closure&>(other);
        return !target_.owner_before(o.target_) && !o.target_.owner_before(target_) && selector_ == o.selector_;
    }

    void operator()(const E& event) const override {
        if (std::shared_ptr<NSObject> target = target_.lock()) sendEventToObject(*target, selector_, event);
    }

    bool expired() const override { return target_.expired(); }

private:
    std::weak_ptr<NSObject> target_;
    ns::Selector selector_;
};

}  // namespace base
