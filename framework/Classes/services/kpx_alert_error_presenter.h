#pragma once
// The error presenter the shell installs: every error becomes a new alert view with a title, the error's
// description and one button. Alerts are neither merged nor queued here.

#include "framework/Classes/services/kpx_error_presenter.h"

class KPXAlertErrorPresenter : public IKPXErrorPresenter {
public:
    // The title is the command error's own title, else the host's default title; the only (cancel) button
    // is the host's OK text. The alert has no delegate.
    void presentError(const ns::ErrorPtr& error) override;
};
