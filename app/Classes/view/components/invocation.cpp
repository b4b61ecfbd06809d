/*
 * Builds messages to be sent later, choosing at sending time between the calls with and without an
 * argument.
 */
#include "app/Classes/view/components/invocation.h"

std::shared_ptr<Invocation> Invocation::invocationWithTarget(const ns::ObjectPtr& target,
                                                             const ns::Selector& selector) {
    if (!target) return nullptr;
    return std::make_shared<Invocation>(target, selector);
}

std::shared_ptr<Invocation> Invocation::invocationWithClass(const std::shared_ptr<ns::ClassObject>& cls,
                                                            const ns::Selector& selector) {
    // A class is asked for the selector now, while an instance target is first asked in invoke().
    if (!cls || !cls->respondsToSelector(selector)) return nullptr;
    return std::make_shared<Invocation>(cls, selector);
}

bool Invocation::invoke() const {
    // The constructor and setTarget() accept a null target, so it is checked again here.
    if (!target_) return false;
    return argument_ ? target_->performSelector(selector_, *argument_) : target_->performSelector(selector_);
}
