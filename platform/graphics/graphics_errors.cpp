/*
 * Builds Cocoa-domain errors whose info dictionary carries a description and a file path,
 * translating errno values into Cocoa read codes where a system call failed.
 */
#include "platform/graphics/graphics_errors.h"

#include <cerrno>

namespace cg {

ns::ErrorPtr makeError(long code, const std::string& description, const std::string& path) {
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = ns::Value(description);
    // Without a path, as for an image decoded from memory, the key is left out instead of holding
    // an empty string.
    if (!path.empty()) info[ns::NSFilePathErrorKey] = ns::Value(path);
    return ns::Error::make(ns::NSCocoaErrorDomain, code, std::move(info));
}

ns::ErrorPtr makeFileReadError(int err, const std::string& path) {
    // ENOTDIR counts as missing: a parent in the path is not a directory, so no such file can
    // exist.
    long code = err == ENOENT || err == ENOTDIR ? kFileReadNoSuchFileError
                : err == EACCES || err == EPERM ? kFileReadNoPermissionError
                                                : kFileReadUnknownError;
    const char* text = code == kFileReadNoSuchFileError     ? "The file doesn't exist."
                       : code == kFileReadNoPermissionError ? "You don't have permission to read the file."
                                                            : "The file couldn't be read.";
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = ns::Value(std::string(text));
    info[ns::NSFilePathErrorKey] = ns::Value(path);
    // The original errno stays available in the nested POSIX error, even when the code above is
    // only the general one.
    return ns::Error::make(ns::NSCocoaErrorDomain, code, std::move(info), ns::Error::posix(err, path));
}

}  // namespace cg
