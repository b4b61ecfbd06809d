#pragma once
// Turns an exception caught at the boundary of the drawing core into a platform error.

#include <exception>

#include "platform/foundation/error.h"

namespace base {

inline constexpr const char* kSketchErrorDomain = "SketchError";

// A fault gives the error it carries; a fault with only a code gives a "SketchError" error with
// that code; std::bad_alloc gives POSIX error 12 (ENOMEM) without user info; any other exception
// gives "SketchError" code -1 described by its what() text. Never throws and never returns null.
ns::ErrorPtr NSErrorWithException(const std::exception& e);

}  // namespace base
