#include "framework/Classes/view/kpx_authentication_seams.h"

namespace {

std::shared_ptr<IKPXAuthenticationPresenter>& presenterSlot() {
    static std::shared_ptr<IKPXAuthenticationPresenter> presenter;
    return presenter;
}

std::function<std::shared_ptr<IKPXAuthenticationPresenter>()>& makerSlot() {
    static std::function<std::shared_ptr<IKPXAuthenticationPresenter>()> maker;
    return maker;
}

std::function<void()>& expiredAlertSlot() {
    static std::function<void()> show;
    return show;
}

}  // namespace

std::shared_ptr<IKPXAuthenticationPresenter> KPXAuthenticationPresenter::instance() { return presenterSlot(); }

std::shared_ptr<IKPXAuthenticationPresenter> KPXAuthenticationPresenter::nullPresenter() {
    return std::make_shared<IKPXAuthenticationPresenter>();
}

void KPXAuthenticationPresenter::setInstance(std::shared_ptr<IKPXAuthenticationPresenter> presenter) {
    presenterSlot() = std::move(presenter);
}

std::shared_ptr<IKPXAuthenticationPresenter> KPXAuthenticationViewControllerPresenter::createPresenter() {
    return makerSlot() ? makerSlot()() : nullptr;
}

void KPXAuthenticationViewControllerPresenter::setPresenterMaker(
    std::function<std::shared_ptr<IKPXAuthenticationPresenter>()> maker) {
    makerSlot() = std::move(maker);
}

void KPXAuthenticationExpiredAlert::show() {
    if (expiredAlertSlot()) expiredAlertSlot()();
}

void KPXAuthenticationExpiredAlert::setImplementation(std::function<void()> show) {
    expiredAlertSlot() = std::move(show);
}
