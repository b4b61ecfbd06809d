#pragma once
// Responders: whoever starts a command may pass one to receive the outcome, result (an object or
// nil) when the work succeeded or fault (an error) when it failed. Responders are called on the main
// thread and never fail.

#include <memory>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"

class KPXForwardingCommandResponder;
class KPXChainingCommandResponder;

// The base of all responders; its result and fault do nothing.
class KPXCommandResponder : public ns::Object {
public:
    // Forwards results to `result` and faults to `fault` of the target (held weakly; a target that is
    // gone is not called). Either selector may be empty: that outcome is then ignored. The selectors
    // name methods of the target that take one argument: the result object, or the error. A
    // selector the target does not answer raises "NSInvalidArgumentException" here, where the
    // mistake is made, rather than losing the outcome later.
    static std::shared_ptr<KPXForwardingCommandResponder> withTarget(const ns::ObjectPtr& target,
                                                                     const ns::Selector& result,
                                                                     const ns::Selector& fault);
    // Forwards every outcome to `first`, then to `second` (either may be null).
    static std::shared_ptr<KPXChainingCommandResponder> chain(std::shared_ptr<KPXCommandResponder> first,
                                                              std::shared_ptr<KPXCommandResponder> second);

    virtual void result(const ns::Variant& object);
    virtual void fault(const ns::ErrorPtr& error);
};

class KPXForwardingCommandResponder : public KPXCommandResponder {
public:
    KPXForwardingCommandResponder(const ns::ObjectPtr& resultTarget, ns::Selector result,
                                  const ns::ObjectPtr& faultTarget, ns::Selector fault);

    void result(const ns::Variant& object) override;
    void fault(const ns::ErrorPtr& error) override;

    ns::ObjectPtr resultTarget() const { return resultTarget_.lock(); }
    const ns::Selector& resultSelector() const { return result_; }
    ns::ObjectPtr faultTarget() const { return faultTarget_.lock(); }
    const ns::Selector& faultSelector() const { return fault_; }

private:
    ns::WeakObjectPtr resultTarget_;
    ns::Selector result_;
    ns::WeakObjectPtr faultTarget_;
    ns::Selector fault_;
};

class KPXChainingCommandResponder : public KPXCommandResponder {
public:
    KPXChainingCommandResponder(std::shared_ptr<KPXCommandResponder> first,
                                std::shared_ptr<KPXCommandResponder> second);

    void result(const ns::Variant& object) override;
    void fault(const ns::ErrorPtr& error) override;

    const std::shared_ptr<KPXCommandResponder>& first() const { return first_; }
    const std::shared_ptr<KPXCommandResponder>& second() const { return second_; }

private:
    std::shared_ptr<KPXCommandResponder> first_;
    std::shared_ptr<KPXCommandResponder> second_;
};

// Shows every fault through the installed error presenter; ignores results.
class KPXErrorCommandResponder : public KPXCommandResponder {
public:
    // The shared error responder, made on first use (on the main thread) and kept for the process.
    static std::shared_ptr<KPXErrorCommandResponder> errorCommandResponder();

    void fault(const ns::ErrorPtr& error) override;
};
