/*
 * Keeps the installed presenter and the expired-alert callback in two function-local statics,
 * built on first use, so setters and readers share one slot each and can run even during static
 * initialisation.
 */
#include "framework/Classes/view/kpx_authentication_seams.h"

namespace {

std::shared_ptr<IKPXAuthenticationPresenter>& presenterSlot() {
    static std::shared_ptr<IKPXAuthenticationPresenter> presenter;
    return presenter;
}

std::function<void()>& expiredAlertSlot() {
    static std::function<void()> show;
    return show;
}

}  // namespace

std::shared_ptr<IKPXAuthenticationPresenter> KPXAuthenticationPresenter::instance() { return presenterSlot(); }

std::shared_ptr<IKPXAuthenticationPresenter> KPXAuthenticationPresenter::nullPresenter() {
    return std::make_shared<KPXNullAuthenticationPresenter>();
}

void KPXAuthenticationPresenter::setInstance(std::shared_ptr<IKPXAuthenticationPresenter> presenter) {
    presenterSlot() = std::move(presenter);
}

void KPXAuthenticationExpiredAlert::show() {
    // Calling an empty std::function throws std::bad_function_call, so an unfilled slot makes this
    // a no-op.
    if (expiredAlertSlot()) expiredAlertSlot()();
}

void KPXAuthenticationExpiredAlert::setImplementation(std::function<void()> show) {
    expiredAlertSlot() = std::move(show);
}
