#pragma once
// File-manager style errors (NSCocoaErrorDomain) for failed system calls.

#include <string>

#include "platform/foundation/error.h"

namespace kpx::zippy {

// The platform's file error for errno `err` on `path`, with the POSIX error underneath.
ns::ErrorPtr FileErrorFromErrno(int err, const std::string& path);

}  // namespace kpx::zippy
