#pragma once
// The errors the graphics layer reports. File problems use the platform's Cocoa file error codes so that
// callers can tell a missing file from one that is not an image.

#include <string>

#include "platform/foundation/error.h"

namespace cg {

inline constexpr long kFileReadUnknownError = 256;
inline constexpr long kFileReadNoPermissionError = 257;
inline constexpr long kFileReadCorruptFileError = 259;
inline constexpr long kFileReadNoSuchFileError = 260;
inline constexpr long kFileWriteUnknownError = 512;
inline constexpr long kFileWriteNoPermissionError = 513;

// An NSCocoaErrorDomain error with a description and, when given, the file's path.
ns::ErrorPtr makeError(long code, const std::string& description, const std::string& path = {});
// The read error for errno value `err` on `path` (missing, not permitted, other), over the POSIX error.
ns::ErrorPtr makeFileReadError(int err, const std::string& path);

// Stores `e` in `*out` when the caller asked for errors.
inline void report(ns::ErrorPtr* out, ns::ErrorPtr e) {
    if (out) *out = std::move(e);
}

}  // namespace cg
