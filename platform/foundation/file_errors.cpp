/*
 * Wraps an errno value in a Cocoa error with a readable sentence, and finds that value again by
 * walking down the chain of underlying errors.
 */
#include "platform/foundation/file_errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ns {

long cocoaFileErrorCode(int posixError) {
    switch (posixError) {
        case ENOENT:
            return NSFileNoSuchFileError;
        case EEXIST:
        case ENOTEMPTY:
            return NSFileWriteFileExistsError;
        case EACCES:
        case EPERM:
            return NSFileWriteNoPermissionError;
        case ENOSPC:
        case EDQUOT:
            return NSFileWriteOutOfSpaceError;
        default:
            return NSFileWriteUnknownError;
    }
}

ErrorPtr fileError(int posixError, const std::string& path, std::string_view action) {
    std::string name = std::filesystem::path(path).filename().string();
    // A path ending in a slash, such as "/a/b/", has an empty file name, so the sentence shows the
    // whole path.
    if (name.empty()) name = path;
    Dictionary info;
    info[NSLocalizedDescriptionKey] = "\u201C" + name + "\u201D couldn\u2019t be " + std::string(action) + ": " +
                                      std::strerror(posixError) + ".";
    info[NSFilePathErrorKey] = path;
    return Error::make(NSCocoaErrorDomain, cocoaFileErrorCode(posixError), std::move(info),
                       Error::posix(posixError, path));
}

int posixErrorOf(const ErrorPtr& error) {
    // Starts at the error itself, so a bare POSIX error answers its own code; a null error skips
    // the loop and gives 0.
    for (const Error* at = error.get(); at; at = at->underlyingError().get()) {
        if (at->domain() == NSPOSIXErrorDomain) return static_cast<int>(at->code());
    }
    return 0;
}

}  // namespace ns
