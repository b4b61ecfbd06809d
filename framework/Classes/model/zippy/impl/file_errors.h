#pragma once
// File-manager style errors (NSCocoaErrorDomain) for failed system calls.

#include <string>

#include "platform/foundation/error.h"

namespace kpx::zippy {

// The platform's file error for errno `err` on `path`, with the POSIX error underneath.
ns::ErrorPtr FileErrorFromErrno(int err, const std::string& path);

// The library reports a failed write as an exception without the system's reason; the file streams
// note the errno on the failing thread, so that the archiver can still say that the disk was full.
void NoteFileFailure(int err);
int TakeFileFailure();  // the last noted errno (0 when none), cleared

}  // namespace kpx::zippy
