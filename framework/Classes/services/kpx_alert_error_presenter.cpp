#include "framework/Classes/services/kpx_alert_error_presenter.h"

#include <utility>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_host_strings.h"

namespace {

std::shared_ptr<KPXAlertDisplay>& displaySlot() {
    static std::shared_ptr<KPXAlertDisplay> display;
    return display;
}

}  // namespace

void KPXAlertErrorPresenter::presentError(const ns::ErrorPtr& error) {
    if (!error) return;
    const auto host = kpx::HostStrings();
    KPXAlert alert;
    alert.title = kpx::NSErrorLocalizedTitle(error);
    if (!alert.title && host) alert.title = host->alertPresenterDefaultTitle();
    alert.message = error->localizedDescription();
    if (host) alert.cancelButtonTitle = host->alertPresenterOkButton();
    if (auto display = alertDisplay()) display->showAlert(alert);
}

void KPXAlertErrorPresenter::setAlertDisplay(std::shared_ptr<KPXAlertDisplay> display) {
    displaySlot() = std::move(display);
}

std::shared_ptr<KPXAlertDisplay> KPXAlertErrorPresenter::alertDisplay() { return displaySlot(); }
