/*
 * Hands a push to the desktop over to the installed implementation, and does nothing while there
 * is none.
 */
#include "app/Classes/control/services/account_services.h"

namespace {

std::shared_ptr<IKPXPushToDesktopCommand>& pushSlot() {
    static std::shared_ptr<IKPXPushToDesktopCommand> slot;
    return slot;
}

}  // namespace

void KPXPushToDesktopCommand::setImplementation(std::shared_ptr<IKPXPushToDesktopCommand> implementation) {
    pushSlot() = std::move(implementation);
}

void KPXPushToDesktopCommand::pushToDesktop(const std::string& path, const std::string& name,
                                            const std::string& mimeType, int application,
                                            std::function<void(const ns::ErrorPtr&)> completion) {
    // The local pointer keeps the implementation alive during the call, even if the slot is
    // replaced meanwhile.
    if (auto implementation = pushSlot()) {
        implementation->pushToDesktop(path, name, mimeType, application, std::move(completion));
    }
}
