/*
 * Copies a file, link or whole folder to a path that must not exist yet, and takes back a partial
 * copy when a step fails. copyTree makes that check and hands over to copyItem, which picks a
 * routine by type; copyFolder calls copyItem again for its entries. For files and folders the
 * contents go in first, then the metadata, then a sync. A routine that fails records errno and
 * path in the shared Failure and returns false, which ends the copy, so copyTree can report the
 * cause and decide what to clean up.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/file_tree.h"

namespace ns::file_tree {

namespace {

struct Failure {
    int err = 0;
    std::string path;
};

// Its result is false in all cases, so a caller can record a failure and leave in one statement.
// errno arrives by value, read before the string copy here could change it.
bool failed(Failure& failure, int err, const std::string& path) {
    failure.err = err;
    failure.path = path;
    return false;
}

bool attributesUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

bool copyBytes(int from, int to, const std::string& source, const std::string& destination, Failure& failure) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return failed(failure, errno, source);
        }
        if (got == 0) return true;
        const char* cursor = buffer.data();
        while (got > 0) {
            // A write may take fewer bytes than asked: of 65536 read, if 40000 are written, the
            // cursor moves on and the other 25536 go in the next round.
            ssize_t written = fileops::write(to, cursor, static_cast<std::size_t>(got));
            if (written < 0) {
                if (errno == EINTR) continue;
                return failed(failure, errno, destination);
            }
            cursor += written;
            got -= written;
        }
    }
}

// The user attributes (the creation date among them); a destination that cannot hold any keeps none.
bool copyUserAttributes(int from, int to, const std::string& destination, Failure& failure) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return true;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size <= 0) return true;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        std::string name(names.data() + at);
        // The list holds names that each end in a zero byte: with "user.a" and "user.bc", the
        // second starts at 7 and the list ends at 15.
        at += name.size() + 1;
        if (name.rfind("user.", 0) != 0) continue;
        ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (length < 0) continue;
        std::vector<char> value(static_cast<std::size_t>(length));
        length = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (length < 0) continue;
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0) {
            if (attributesUnsupported(errno)) return true;
            return failed(failure, errno, destination);
        }
    }
    return true;
}

// Mode, user attributes, creation date (the source's birth time when it stores none) and dates, in that
// order: the modification date goes last because the other changes would not disturb it but writes would.
bool copyMetadata(int from, int to, const struct stat& info, const std::string& source,
                  const std::string& destination, Failure& failure) {
    // Attributes go on while the destination still has the owner-writable mode it was made with.
    // Under a source mode such as 0444, the kernel would refuse an ordinary user to set them.
    if (!copyUserAttributes(from, to, destination, failure)) return false;
    if (!storedCreationDate(source)) {
        if (auto created = creationDateOfItem(source)) {
            if (int err = setCreationDateOfDescriptor(to, *created)) return failed(failure, err, destination);
        }
    }
    // The mask drops the file type bits: 0100644 becomes 0644.
    if (::fchmod(to, info.st_mode & 07777) != 0) return failed(failure, errno, destination);
    timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(to, times) != 0) return failed(failure, errno, destination);
    return true;
}

bool copyItem(const std::string& source, const std::string& destination, Failure& failure);

bool copyFile(const std::string& source, const std::string& destination, Failure& failure) {
    int from = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return failed(failure, errno, source);
    struct stat info {};
    // Taken from the open descriptor and before the first read, so it describes the very file
    // being copied, with the access date it had until now.
    if (::fstat(from, &info) != 0) {
        int err = errno;
        ::close(from);
        return failed(failure, err, source);
    }
    // O_EXCL refuses a name that exists, so nothing is overwritten, and the EEXIST it gives is
    // what copyTree looks for. Mode 0600 keeps the bytes private until copyMetadata sets the real
    // mode.
    int to = fileops::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (to < 0) {
        int err = errno;
        ::close(from);
        return failed(failure, err, destination);
    }
    // A copy is often what replaces the original next: it is on the disk before anyone can rely on it.
    bool ok = copyBytes(from, to, source, destination, failure) &&
              copyMetadata(from, to, info, source, destination, failure);
    if (ok && fileops::fsync(to) != 0) ok = failed(failure, errno, destination);
    ::close(from);
    // close reports write errors that were deferred (network and quota-limited file systems).
    if (fileops::close(to) != 0 && ok) return failed(failure, errno, destination);
    return ok;
}

bool copyFolder(const std::string& source, const struct stat& info, const std::string& destination,
                Failure& failure) {
    // Private until its contents are in: the folder's own mode is given last.
    if (fileops::mkdir(destination.c_str(), 0700) != 0) return failed(failure, errno, destination);
    DIR* dir = ::opendir(source.c_str());
    if (!dir) return failed(failure, errno, source);
    // All names are read and the stream is closed before going deeper, so nested folders do not
    // each hold one open.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir promises no order; sorted names make the file calls come in the same sequence on
    // each run, which counted faults rely on.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!copyItem(source + "/" + name, destination + "/" + name, failure)) return false;
    }
    int from = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return failed(failure, errno, source);
    int to = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0) {
        int err = errno;
        ::close(from);
        return failed(failure, err, destination);
    }
    // Has to follow the children: making them changes the folder's modification date and needs
    // write permission, which the source's mode may not give.
    bool ok = copyMetadata(from, to, info, source, destination, failure);
    if (ok && fileops::fsync(to) != 0 && errno != EINVAL) ok = failed(failure, errno, destination);
    ::close(from);
    ::close(to);
    return ok;
}

bool copyLink(const std::string& source, const struct stat& info, const std::string& destination,
              Failure& failure) {
    // The spare byte tells a whole target from a cut one: 10 characters in 11 bytes are accepted,
    // while a full buffer is doubled and read again. A link that reports size 0 thus starts at 1
    // byte and grows.
    std::vector<char> target(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0) return failed(failure, errno, source);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    // readlink adds no terminator, and symlink needs one.
    target.push_back('\0');
    if (::symlink(target.data(), destination.c_str()) != 0) return failed(failure, errno, destination);
    // The dates are set on the link itself, not on what it points to, and a failure to set them
    // does not fail the copy.
    timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

bool copyItem(const std::string& source, const std::string& destination, Failure& failure) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return failed(failure, errno, source);
    if (S_ISREG(info.st_mode)) return copyFile(source, destination, failure);
    if (S_ISDIR(info.st_mode)) return copyFolder(source, info, destination, failure);
    if (S_ISLNK(info.st_mode)) return copyLink(source, info, destination, failure);
    // Devices, sockets and pipes have no place in a document tree.
    return failed(failure, ENOTSUP, source);
}

}  // namespace

int copyTree(const std::string& source, const std::string& destination, std::string& failedPath) {
    Failure failure;
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) {
        failedPath = source;
        return errno;
    }
    // lstat also finds a link whose target is missing, so that counts as an existing destination
    // too.
    if (::lstat(destination.c_str(), &info) == 0) {
        failedPath = destination;
        return EEXIST;
    }
    if (copyItem(source, destination, failure)) return 0;
    // Whatever exists at the destination now was made by this copy, unless making it failed because
    // something else made it meanwhile.
    bool madeDestination = !(failure.err == EEXIST && failure.path == destination);
    // EEXIST at the destination itself means the item is not ours and is left alone. EEXIST
    // further down, say at destination/a, still removes the tree, as its top was made here.
    if (madeDestination && ::lstat(destination.c_str(), &info) == 0) {
        std::string ignored;
        // Errors of the clean-up are dropped, so the caller gets the cause of the failed copy.
        removeTree(destination, ignored);
    }
    failedPath = failure.path;
    return failure.err;
}

}  // namespace ns::file_tree
