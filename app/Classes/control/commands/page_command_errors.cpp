/*
 * Rewords errors for display. Both functions return null and existing command errors unchanged,
 * and keep the error they replace as the underlying one.
 */
#include "app/Classes/control/commands/page_command_errors.h"

#include <cerrno>
#include <cstring>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/file_errors.h"

namespace page_commands {

ns::ErrorPtr commandErrorFor(const ns::ErrorPtr& error, const std::string& failedZString) {
    if (!error || error->domain() == kpx::kCommandErrorDomain) return error;
    return kpx::NSCommandFailed(failedZString, error);
}

ns::ErrorPtr inWords(const ns::ErrorPtr& error, const std::string& diskFullZString) {
    if (!error || error->domain() == kpx::kCommandErrorDomain) return error;
    const int err = ns::posixErrorOf(error);
    // An exhausted quota (EDQUOT) counts as a full disk. The Cocoa code is compared only within
    // its own domain, since the same number can mean something else in another.
    const bool full = err == ENOSPC || err == EDQUOT ||
                      (error->domain() == ns::NSCocoaErrorDomain && error->code() == ns::NSFileWriteOutOfSpaceError);
    if (full) {
        return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteOutOfSpaceError,
                               {{ns::NSLocalizedDescriptionKey, kpx::LocalizeZString(diskFullZString)}}, error);
    }
    // Zero means that no system call error was found, so there is no system text to use.
    if (err == 0) return error;
    // Domain and code are carried over, so a test on them still works; only the description
    // changes.
    return ns::Error::make(error->domain(), error->code(),
                           {{ns::NSLocalizedDescriptionKey, std::string(std::strerror(err)) + "."}}, error);
}

}  // namespace page_commands
