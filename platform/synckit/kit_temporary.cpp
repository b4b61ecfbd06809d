/*
 * Makes, recognises, sweeps and uses temporary files that carry one fixed prefix and six random
 * characters. Maker and sweeper share that name rule, so a file left by a process that died is
 * found later by its name alone. The sweep cannot tell a leftover from a temporary still being
 * written, so it must run while none is in use in that folder. The whole-file writer fills a
 * temporary beside the destination and renames it only after sync and close.
 */
#include "platform/synckit/kit_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/foundation/file_operations.h"

namespace synckit {

namespace {
constexpr std::size_t kRandomPart = 6;  // what mkostemp puts in place of "XXXXXX"
}

bool GsIsKitTemporaryName(std::string_view name) {
    // The prefix has 9 characters, so only names of exactly 15 go on to the letter check:
    // ".synckit-a1B2c3" passes, ".synckit-a1B2c" fails on length.
    if (name.size() != kGsTemporaryPrefix.size() + kRandomPart || !name.starts_with(kGsTemporaryPrefix)) return false;
    for (char c : name.substr(kGsTemporaryPrefix.size())) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

int GsMakeKitTemporary(const std::string& folder, std::string* path, SibTermErr* error) {
    std::string pattern = folder + "/" + std::string(kGsTemporaryPrefix) + std::string(kRandomPart, 'X');
    // The X's are replaced inside `pattern` itself, which therefore holds the real path
    // afterwards.
    const int fd = ns::fileops::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) error->set(kSibErrLocal, "cannot make a temporary file in " + folder + ": " + std::strerror(errno));
        return -1;
    }
    if (path) *path = pattern;
    return fd;
}

int GsSweepKitTemporaries(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            if (GsIsKitTemporaryName(entry->d_name)) found.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    int removed = 0;
    for (const auto& name : found) {
        const std::string path = folder + "/" + name;
        struct stat status {};
        // Only files: a folder of that name is no temporary of the kit's.
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ns::fileops::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

bool GsWriteFileThroughTemporary(const std::string& path, std::string_view bytes, SibTermErr* error) {
    std::string temporary;
    const int fd = GsMakeKitTemporary(ns::fileops::folderOf(path), &temporary, error);
    if (fd < 0) return false;
    int failure = ns::fileops::writeAll(fd, bytes.data(), bytes.size());
    // The first failure is the one reported; close still runs after it, so the descriptor is not
    // leaked.
    if (failure == 0 && ns::fileops::fsync(fd) != 0) failure = errno;
    if (ns::fileops::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ns::fileops::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ns::fileops::unlink(temporary.c_str());
        if (error) error->set(kSibErrLocal, "cannot write " + path + ": " + std::strerror(failure));
        return false;
    }
    // The file's own fsync does not cover its renamed directory entry, hence this step; its
    // outcome does not alter the answer.
    ns::fileops::syncFolder(ns::fileops::folderOf(path));
    return true;
}

}  // namespace synckit
