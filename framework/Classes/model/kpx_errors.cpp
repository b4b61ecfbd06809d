/*
 * Builds errors in two shapes: command errors, which carry an optional title and a cause, and
 * plain ns::Error values told apart by domain and code. Both travel as ns::ErrorPtr, and
 * NSErrorLocalizedTitle gets the title back by asking for the concrete class at run time.
 */
#include "framework/Classes/model/kpx_errors.h"

#include <cerrno>
#include <memory>
#include <utility>

#include "framework/Classes/services/kpx_localize_z_string.h"

namespace kpx {

namespace {
const ns::ErrorPtr outOfMemoryError = ns::Error::make(ns::NSPOSIXErrorDomain, ENOMEM);
}  // namespace

ns::ErrorPtr NSCommandFailed(const std::string& message, ns::ErrorPtr error) {
    return std::make_shared<const KPXCommandError>(message, std::nullopt, std::move(error));
}

ns::ErrorPtr NSCommandFailed(const std::string& message, const std::optional<std::string>& title,
                             ns::ErrorPtr error) {
    return std::make_shared<const KPXCommandError>(message, title, std::move(error));
}

std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error) {
    // Casting a null pointer gives null, so "no error" ends in nullopt just like an error of
    // another class.
    if (auto commandError = std::dynamic_pointer_cast<const KPXCommandError>(error))
        return commandError->localizedTitle();
    return std::nullopt;
}

ns::ErrorPtr NSLocalizedError(const std::string& domain, int code, const std::string& zstring) {
    return ns::Error::make(domain, code, {{ns::NSLocalizedDescriptionKey, LocalizeZString(zstring)}});
}

ns::ErrorPtr NSLogicError(const std::string& text) {
    return ns::Error::make(kExceptionErrorDomain, 1, {{ns::NSLocalizedDescriptionKey, text}});
}

ns::ErrorPtr NSOutOfMemoryError() { return outOfMemoryError; }

}  // namespace kpx
