/*
 * Keeps the current presenter in one function-local static slot that the getter and the setter
 * share without a lock, and makes the two stock presenters on request; making one does not install
 * it.
 */
#include "framework/Classes/services/kpx_error_presenter.h"

#include <utility>

#include "framework/Classes/services/kpx_alert_error_presenter.h"

namespace {

// Used on the main thread only.
std::shared_ptr<IKPXErrorPresenter>& presenterSlot() {
    static std::shared_ptr<IKPXErrorPresenter> presenter;
    return presenter;
}

}  // namespace

void KPXNullErrorPresenter::presentError(const ns::ErrorPtr&) {}

std::shared_ptr<IKPXErrorPresenter> KPXErrorPresenter::instance() { return presenterSlot(); }

void KPXErrorPresenter::setInstance(std::shared_ptr<IKPXErrorPresenter> presenter) {
    // Releases only the slot's reference; a caller still holding the old presenter keeps it alive.
    presenterSlot() = std::move(presenter);
}

std::shared_ptr<IKPXErrorPresenter> KPXErrorPresenter::alertPresenter() {
    return std::make_shared<KPXAlertErrorPresenter>();
}

std::shared_ptr<IKPXErrorPresenter> KPXErrorPresenter::nullPresenter() {
    return std::make_shared<KPXNullErrorPresenter>();
}
