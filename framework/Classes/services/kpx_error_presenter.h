#pragma once
// Showing an error to the user. One process-wide presenter, installed by the shell at launch (the
// alert presenter) and replaceable at any time; while none is installed, errors are not shown.
// Presenters are used on the main thread only.

#include <memory>

#include "platform/foundation/error.h"

class IKPXErrorPresenter {
public:
    virtual ~IKPXErrorPresenter() = default;
    // Shows the error, or not; a null error is ignored.
    virtual void presentError(const ns::ErrorPtr& error) = 0;
};

// Shows nothing.
class KPXNullErrorPresenter : public IKPXErrorPresenter {
public:
    void presentError(const ns::ErrorPtr& error) override;
};

class KPXErrorPresenter {
public:
    KPXErrorPresenter() = delete;

    // The installed presenter, or null.
    static std::shared_ptr<IKPXErrorPresenter> instance();
    // Installs a presenter (held strongly), replacing the previous one; null empties the slot.
    static void setInstance(std::shared_ptr<IKPXErrorPresenter> presenter);
    // A new alert presenter (kpx_alert_error_presenter.h).
    static std::shared_ptr<IKPXErrorPresenter> alertPresenter();
    static std::shared_ptr<IKPXErrorPresenter> nullPresenter();
};
