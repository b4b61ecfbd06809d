#pragma once
// The framework's error domains and the factories that build the errors of commands and tasks.
// Errors are immutable and may be made on any thread.

#include <optional>
#include <string>

#include "framework/Classes/model/kpx_command_error.h"
#include "platform/foundation/error.h"

inline constexpr const char* kKPXFileSystemErrorDomain = "KPXFileSystem";
inline constexpr const char* kKPXModelErrorDomain = "KPXModel";

namespace kpx {

// Errors whose description is the caller's plain text (code 1).
inline constexpr const char* kExceptionErrorDomain = "Exception";

// A command error with the message Z-string, no title, and `error` (may be null) as its cause.
ns::ErrorPtr NSCommandFailed(const std::string& message, ns::ErrorPtr error);
// The same with a title Z-string.
ns::ErrorPtr NSCommandFailed(const std::string& message, const std::optional<std::string>& title, ns::ErrorPtr error);
// The localised title of a command error; none for any other error.
std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error);
// An error of the caller's domain and code whose description is the localised Z-string.
ns::ErrorPtr NSLocalizedError(const std::string& domain, int code, const std::string& zstring);
// Domain "Exception", code 1, with `text` as its description, not localised even when it looks like
// a Z-string.
ns::ErrorPtr NSLogicError(const std::string& text);
// The one out-of-memory error (POSIX domain, code 12, no user info), made when the program loads so
// that reporting a lack of memory never needs any; every call returns the same object.
ns::ErrorPtr NSOutOfMemoryError();

}  // namespace kpx
