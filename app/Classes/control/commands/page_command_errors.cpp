#include "app/Classes/control/commands/page_command_errors.h"

#include "framework/Classes/model/kpx_errors.h"

namespace page_commands {

ns::ErrorPtr commandErrorFor(const ns::ErrorPtr& error, const std::string& failedZString) {
    if (!error || error->domain() == kpx::kCommandErrorDomain) return error;
    return kpx::NSCommandFailed(failedZString, error);
}

}  // namespace page_commands
