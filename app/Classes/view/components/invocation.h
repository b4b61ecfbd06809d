#pragma once
// A message to send later: a target and a selector, with an optional argument given when it is sent.

#include <memory>
#include <optional>

#include "platform/foundation/object.h"

class Invocation {
public:
    // An invocation of `selector` on `target`; nothing when there is no target.
    static std::shared_ptr<Invocation> invocationWithTarget(const ns::ObjectPtr& target, const ns::Selector& selector);
    // An invocation of a class method: the class object is the target. Nothing when the class does not
    // answer the selector (an instance-only selector included).
    static std::shared_ptr<Invocation> invocationWithClass(const std::shared_ptr<ns::ClassObject>& cls,
                                                           const ns::Selector& selector);

    Invocation(ns::ObjectPtr target, ns::Selector selector) : target_(std::move(target)), selector_(std::move(selector)) {}

    const ns::ObjectPtr& target() const { return target_; }
    void setTarget(ns::ObjectPtr target) { target_ = std::move(target); }
    const ns::Selector& selector() const { return selector_; }
    void setSelector(ns::Selector selector) { selector_ = std::move(selector); }
    const std::optional<ns::Variant>& argument() const { return argument_; }
    void setArgument(ns::Variant argument) { argument_ = std::move(argument); }

    // Sends the message; false when the target does not answer it.
    bool invoke() const;

private:
    ns::ObjectPtr target_;
    ns::Selector selector_;
    std::optional<ns::Variant> argument_;
};
