#pragma once
// File errors as the platform reports them: a Cocoa error code chosen from the POSIX error, with the path
// (NSFilePathErrorKey) and the POSIX error itself underneath (NSUnderlyingErrorKey).

#include <string>
#include <string_view>

#include "platform/foundation/error.h"

namespace ns {

inline constexpr long NSFileNoSuchFileError = 4;
inline constexpr long NSFileWriteUnknownError = 512;
inline constexpr long NSFileWriteNoPermissionError = 513;
inline constexpr long NSFileWriteFileExistsError = 516;
inline constexpr long NSFileWriteOutOfSpaceError = 640;

// ENOENT 4, EEXIST and ENOTEMPTY 516, EACCES and EPERM 513, ENOSPC and EDQUOT 640, anything else 512.
long cocoaFileErrorCode(int posixError);

// `action` completes "“name” couldn’t be ..." ("copied", "removed").
ErrorPtr fileError(int posixError, const std::string& path, std::string_view action);

// The POSIX error at the bottom of an error (the error itself, or the first underlying one of
// NSPOSIXErrorDomain), or 0.
int posixErrorOf(const ErrorPtr& error);

}  // namespace ns
