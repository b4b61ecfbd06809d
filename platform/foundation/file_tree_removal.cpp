/*
 * Deletes an item, or a folder after everything in it. removeTree unlinks whatever is not a
 * folder; otherwise removeContents empties the folder through its descriptor, calling itself for
 * subfolders, and a last rmdir takes the empty top. The first error stops the work: what was
 * removed by then stays removed, and failedPath names the item that failed.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/foundation/file_operations.h"
#include "platform/foundation/file_tree.h"

namespace ns::file_tree {

namespace {

// Works through descriptors opened with O_NOFOLLOW, so a folder that is swapped for a link to somewhere else
// while we work is removed as a link, and nothing outside the tree is touched.
int removeContents(int folder, const std::string& shownPath, std::string& failedPath) {
    // closedir also closes the descriptor that fdopendir was given, so the listing gets a
    // duplicate and the caller's own stays usable for the calls below.
    int listing = ::dup(folder);
    if (listing < 0) {
        failedPath = shownPath;
        return errno;
    }
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        int err = errno;
        ::close(listing);
        failedPath = shownPath;
        return err;
    }
    // Collected before anything is removed, so that deletions cannot disturb the listing.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);

    for (const std::string& name : names) {
        std::string childPath = shownPath + "/" + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // A child that has vanished counts as removed, whereas removeTree reports a missing
            // top item as an error.
            if (errno == ENOENT) continue;
            failedPath = childPath;
            return errno;
        }
        if (S_ISDIR(info.st_mode)) {
            int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                int err = removeContents(child, childPath, failedPath);
                ::close(child);
                // The deeper level has already put the exact path in failedPath, so it is passed
                // up unchanged.
                if (err != 0) return err;
                if (fileops::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                    failedPath = childPath;
                    return errno;
                }
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP) {
                failedPath = childPath;
                return errno;
            }
            // It became something else meanwhile: remove whatever is there now, as an item.
        }
        if (fileops::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            failedPath = childPath;
            return errno;
        }
    }
    return 0;
}

}  // namespace

int removeTree(const std::string& path, std::string& failedPath) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        failedPath = path;
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (fileops::unlink(path.c_str()) == 0) return 0;
        failedPath = path;
        return errno;
    }
    int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        failedPath = path;
        return errno;
    }
    int err = removeContents(folder, path, failedPath);
    ::close(folder);
    if (err != 0) return err;
    // rmdir takes only an empty folder, so an item added after the listing makes this fail instead
    // of being lost.
    if (fileops::rmdir(path.c_str()) != 0) {
        failedPath = path;
        return errno;
    }
    return 0;
}

}  // namespace ns::file_tree
