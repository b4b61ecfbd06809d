/*
 * Turns an errno into a Cocoa-domain error that wraps the POSIX one, and keeps the errno of a
 * failed file call until it is asked for.
 */
#include "framework/Classes/model/zippy/impl/file_errors.h"

#include <cerrno>

namespace kpx::zippy {

ns::ErrorPtr FileErrorFromErrno(int err, const std::string& path) {
    long code;
    switch (err) {
        case ENOENT: code = 4; break;           // no such file
        case EEXIST: code = 516; break;         // file exists
        case EACCES:
        case EPERM:
        case EROFS: code = 513; break;          // no write permission
        case ENOSPC:
        case EDQUOT: code = 640; break;         // out of space
        default: code = 512; break;             // unknown write error
    }
    return ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSFilePathErrorKey, ns::Value(path)}},
                           ns::Error::posix(err, path));
}

namespace {
// One slot per thread: a later failure overwrites an earlier one, and taking the value resets it
// to 0.
thread_local int noted = 0;
}

void NoteFileFailure(int err) { noted = err; }

int TakeFileFailure() {
    const int err = noted;
    noted = 0;
    return err;
}

}  // namespace kpx::zippy
