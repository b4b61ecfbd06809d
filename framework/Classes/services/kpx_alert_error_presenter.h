#pragma once
// The error presenter the shell installs: every error becomes a new alert with a title, the error's
// description and one button. Alerts are neither merged nor queued here.
//
// The alert itself is the user interface's business: the presenter hands it to the installed alert
// display (the user-interface layer installs one that shows an alert view). Without a display an
// error is not shown.

#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/services/kpx_error_presenter.h"

// What an error alert shows. A part the host-strings object cannot answer (nothing registered) is none.
struct KPXAlert {
    std::optional<std::string> title;
    std::string message;
    std::optional<std::string> cancelButtonTitle;  // the only button
};

class KPXAlertDisplay {
public:
    virtual ~KPXAlertDisplay() = default;
    // Shows a new alert without a delegate; returns at once.
    virtual void showAlert(const KPXAlert& alert) = 0;
};

class KPXAlertErrorPresenter : public IKPXErrorPresenter {
public:
    // The title is the command error's own title, else the host's default title; the button is the
    // host's OK text.
    void presentError(const ns::ErrorPtr& error) override;

    // The display every alert presenter uses; null removes it.
    static void setAlertDisplay(std::shared_ptr<KPXAlertDisplay> display);
    static std::shared_ptr<KPXAlertDisplay> alertDisplay();
};
