/*
 * Links commands to the installed error presenter, either directly or as the second responder of a
 * chain; with no presenter installed, the error goes unshown.
 */
#include "framework/Classes/control/kpx_any_command.h"

#include <utility>

#include "framework/Classes/services/kpx_error_presenter.h"

std::shared_ptr<KPXChainingCommandResponder> KPXAnyCommand::errorResponder(
    std::shared_ptr<KPXCommandResponder> responder) {
    return KPXCommandResponder::chain(std::move(responder), KPXErrorCommandResponder::errorCommandResponder());
}

void KPXAnyCommand::presentError(const ns::ErrorPtr& error) {
    if (auto presenter = KPXErrorPresenter::instance()) presenter->presentError(error);
}
