#include "framework/Classes/services/kpx_alert_error_presenter.h"

#include <optional>
#include <string>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/uikit/alert_view.h"

void KPXAlertErrorPresenter::presentError(const ns::ErrorPtr& error) {
    if (!error) return;
    const auto host = kpx::HostStrings();
    std::optional<std::string> title = kpx::NSErrorLocalizedTitle(error);
    if (!title && host) title = host->alertPresenterDefaultTitle();
    // Before the host registers its strings there is no default title and no button text; an alert
    // without a button could never be closed, so it gets a plain "OK".
    std::string okButton = host ? host->alertPresenterOkButton() : std::string();
    if (okButton.empty()) okButton = "OK";
    ui::AlertView::make(title.value_or(std::string()), error->localizedDescription(), {}, okButton)->show();
}
