/*
 * Works out which folder to blame when a data folder cannot be used, and why. It first looks for
 * something that is no folder along the needed path, then for an unwritable folder above a missing
 * data folder, and otherwise names the data folder itself.
 */
#include "framework/Classes/model/kpx_data_folder_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/file_errors.h"

namespace kpx {

ns::ErrorPtr DataFolderError(const std::string& folder, const std::string& needed, const ns::ErrorPtr& cause) {
    // The first item on the way that is no folder, or the folder itself, and the system's reason.
    std::string named = folder;
    int err = ns::posixErrorOf(cause);
    // Walks upwards from the deepest path. With a plain file at "/data/a" and "/data/a/b" needed,
    // the first stat fails, the second finds the file, and the error names "/data/a" with ENOTDIR.
    // The walk ends before the root.
    for (std::string at = needed; !at.empty();) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            named = at;
            err = ENOTDIR;
            break;
        }
        const auto slash = at.find_last_of('/');
        at = slash == std::string::npos || slash == 0 ? std::string() : at.substr(0, slash);
    }
    if (named == folder && ::access(folder.c_str(), F_OK) != 0) {
        // A folder not made yet: when the nearest folder above it refuses it, that one is to blame.
        std::string above = folder;
        for (auto slash = above.find_last_of('/'); slash != std::string::npos && slash != 0;
             slash = above.find_last_of('/')) {
            above = above.substr(0, slash);
            // Missing ancestors are passed over; the nearest one that exists decides, and it is
            // blamed only when it cannot be written to.
            if (::access(above.c_str(), F_OK) != 0) continue;
            if (::access(above.c_str(), W_OK) != 0) {
                named = above;
                err = errno;
            }
            break;
        }
    }
    // Probed only when neither the cause nor the walks gave a code; a missing folder then yields
    // ENOENT.
    if (err == 0 && ::access(folder.c_str(), W_OK) != 0) err = errno;
    const std::string reason = err != 0 ? std::string(std::strerror(err))
                                        : (cause ? cause->localizedDescription() : std::string("Unknown error"));
    return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError,
                           {{ns::NSLocalizedDescriptionKey,
                             "The data folder \u201C" + named + "\u201D cannot be used: " + reason + "."},
                            {ns::NSFilePathErrorKey, named}},
                           cause);
}

ns::ErrorPtr InstalledDataFolderError() {
    const auto framework = KPXModel::instance();
    const auto& organizer = framework ? framework->organizerData() : nullptr;
    // A file system of another type casts to null and so reports no error.
    const auto files = organizer ? std::dynamic_pointer_cast<KPXSyncFileSystem>(organizer->fileSystem()) : nullptr;
    return files ? files->setupError() : nullptr;
}

}  // namespace kpx
