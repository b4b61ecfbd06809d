#pragma once
// Leaves the open page: writes it, closes its document (packing it only when something was written)
// and takes the page out of the application model. The drawing screen calls it when the user leaves
// the page.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"

class ClosePageCommand : public AnyCommand {
public:
    // With no page open nothing happens and the responder hears nothing.
    static void performWithResponderAsync(std::shared_ptr<KPXCommandResponder> responder, bool async);
};
