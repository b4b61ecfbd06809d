/*
 * Carries the outcome of a command to whoever waits for it, as one of two calls, result or fault.
 * The base ignores both; a forwarding responder turns them into selector calls on a target, a
 * chain passes them to two responders in turn, and the error responder hands faults to the
 * presenter. Chains can hold chains, so an outcome may pass through several responders before it
 * arrives.
 */
#include "framework/Classes/control/kpx_command_responder.h"

#include <utility>

#include "framework/Classes/services/kpx_error_presenter.h"
#include "platform/foundation/selector_check.h"

// --- Base ------------------------------------------------------------------------------------------

std::shared_ptr<KPXForwardingCommandResponder> KPXCommandResponder::withTarget(const ns::ObjectPtr& target,
                                                                              const ns::Selector& result,
                                                                              const ns::Selector& fault) {
    // A null target skips the checks and gives a responder that ignores both outcomes. An empty
    // selector is not checked, as it is never performed.
    if (target) {
        if (!result.empty()) ns::requireSelector(*target, result, "KPXCommandResponder::withTarget");
        if (!fault.empty()) ns::requireSelector(*target, fault, "KPXCommandResponder::withTarget");
    }
    return std::make_shared<KPXForwardingCommandResponder>(target, result, target, fault);
}

std::shared_ptr<KPXChainingCommandResponder> KPXCommandResponder::chain(std::shared_ptr<KPXCommandResponder> first,
                                                                       std::shared_ptr<KPXCommandResponder> second) {
    return std::make_shared<KPXChainingCommandResponder>(std::move(first), std::move(second));
}

// Doing nothing here lets a subclass override just one outcome, as KPXErrorCommandResponder does
// with fault.
void KPXCommandResponder::result(const ns::Variant&) {}
void KPXCommandResponder::fault(const ns::ErrorPtr&) {}

// --- Forwarding ------------------------------------------------------------------------------------

KPXForwardingCommandResponder::KPXForwardingCommandResponder(const ns::ObjectPtr& resultTarget, ns::Selector result,
                                                             const ns::ObjectPtr& faultTarget, ns::Selector fault)
    : resultTarget_(resultTarget), result_(std::move(result)), faultTarget_(faultTarget), fault_(std::move(fault)) {}

void KPXForwardingCommandResponder::result(const ns::Variant& object) {
    // The locked pointer keeps the target alive until the selector has returned.
    auto target = resultTarget_.lock();
    if (!target || result_.empty()) return;
    target->performSelector(result_, object);
}

void KPXForwardingCommandResponder::fault(const ns::ErrorPtr& error) {
    auto target = faultTarget_.lock();
    if (!target || fault_.empty()) return;
    target->performSelector(fault_, ns::Variant(error));
}

// --- Chaining --------------------------------------------------------------------------------------

KPXChainingCommandResponder::KPXChainingCommandResponder(std::shared_ptr<KPXCommandResponder> first,
                                                         std::shared_ptr<KPXCommandResponder> second)
    : first_(std::move(first)), second_(std::move(second)) {}

void KPXChainingCommandResponder::result(const ns::Variant& object) {
    // The second responder is called only after the first has returned, so it sees whatever the
    // first changed.
    if (first_) first_->result(object);
    if (second_) second_->result(object);
}

void KPXChainingCommandResponder::fault(const ns::ErrorPtr& error) {
    if (first_) first_->fault(error);
    if (second_) second_->fault(error);
}

// --- Error responder -------------------------------------------------------------------------------

std::shared_ptr<KPXErrorCommandResponder> KPXErrorCommandResponder::errorCommandResponder() {
    static const std::shared_ptr<KPXErrorCommandResponder> responder = std::make_shared<KPXErrorCommandResponder>();
    return responder;
}

void KPXErrorCommandResponder::fault(const ns::ErrorPtr& error) {
    // The presenter is looked up at each fault, so the shared responder uses the one installed at
    // that time.
    if (auto presenter = KPXErrorPresenter::instance()) presenter->presentError(error);
}
