/*
 * Replaces files in one step and reads them back whole. A new file is made under a temporary name
 * in the destination's folder, filled by write(), and given its real name only by commit(). An
 * empty temporaryPath_ and an fd_ of -1 mean nothing is left to clean up, which lets discard() run
 * from the destructor after any outcome. Reading goes through one loop that takes over the
 * descriptor, whether or not the path was first checked against a folder.
 */
#include "platform/foundation/atomic_file.h"

#include "platform/foundation/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace ns {

namespace {

// Returns false so that a bool caller can report and leave in one statement; callers that want no
// details pass a null error.
bool fail(ErrorPtr* error, int err, const std::string& path) {
    if (error) *error = Error::posix(err, path);
    return false;
}

mode_t currentUmask() {
    // Read without changing it where the kernel reports it: setting it, even briefly, would race with
    // files other threads create meanwhile.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned mask = 0;
            // The space in the format matches the tab after the colon, and %o reads octal: "0022"
            // gives 022.
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(status);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(status);
    }
    // umask() can only be read by setting it, so the second call puts the old value back at once.
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

AtomicFile::AtomicFile(int fd, std::string temporaryPath, std::string destinationPath)
    : fd_(fd), temporaryPath_(std::move(temporaryPath)), destinationPath_(std::move(destinationPath)) {}

AtomicFile::~AtomicFile() { discard(); }

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& destination, ErrorPtr* error) {
    return createFile(destination, std::nullopt, error);
}

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& destination, unsigned mode, ErrorPtr* error) {
    return createFile(destination, mode & 07777u, error);
}

std::unique_ptr<AtomicFile> AtomicFile::createFile(const std::string& destination, std::optional<unsigned> requested,
                                                   ErrorPtr* error) {
    namespace fs = std::filesystem;
    fs::path target(destination);
    // A path such as "saves/" names a folder, not a file, and is refused before anything is
    // created.
    if (destination.empty() || !target.has_filename()) {
        fail(error, EINVAL, destination);
        return nullptr;
    }
    fs::path folder = target.parent_path();
    // A bare "a.plist" has no parent path. The temporary file must share the destination's folder,
    // as rename(2) cannot cross file systems.
    if (folder.empty()) folder = ".";
    // Hidden, and short enough that the added suffix never exceeds the file system's name limit.
    std::string name = target.filename().string().substr(0, 200);
    // "saves/a.plist" becomes "saves/.a.plist.XXXXXX". mkostemp writes the chosen letters over the
    // X's in this same string, so afterwards it holds the real temporary path.
    std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
    int fd = fileops::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, destination);
        return nullptr;
    }
    // mkostemp creates the file with mode 0600, so a requested 0600 needs no change at all.
    struct stat existing {};
    // An explicit mode wins, then that of an existing regular file, then the default: with a umask
    // of 022, 0666 becomes 0644. The umask is applied by hand because fchmod ignores it.
    mode_t mode = requested                 ? static_cast<mode_t>(*requested)
                  : ::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                      ? (existing.st_mode & 07777)
                      : (0666 & ~currentUmask());
    if (mode != 0600) ::fchmod(fd, mode);
    return std::unique_ptr<AtomicFile>(new AtomicFile(fd, pattern, destination));
}

bool AtomicFile::write(const void* bytes, std::size_t count, ErrorPtr* error) {
    if (fd_ < 0 || failed_) return fail(error, EBADF, destinationPath_);
    if (int err = fileops::writeAll(fd_, bytes, count)) {
        // Part of the bytes may already be in the file. The flag stays set, so a later commit()
        // cannot put a truncated file in place.
        failed_ = true;
        return fail(error, err, destinationPath_);
    }
    return true;
}

bool AtomicFile::commit(ErrorPtr* error) {
    if (fd_ < 0 || failed_) {
        discard();
        return fail(error, EBADF, destinationPath_);
    }
    // errno is saved before another call can overwrite it. The descriptor is closed exactly once
    // on either path: in the next condition when the sync succeeded, in the else branch when it
    // failed.
    int err = fileops::fsync(fd_) == 0 ? 0 : errno;
    if (err == 0 && fileops::close(fd_) != 0) err = errno;  // close reports deferred write errors (NFS, quotas)
    else if (err != 0) fileops::close(fd_);
    // The number may be reused by another open as soon as it is closed, so discard() must not
    // close it again.
    fd_ = -1;
    // Renaming comes after the sync and the close, so the destination's name never moves to
    // contents that failed to reach the disk.
    if (err == 0 && fileops::rename(temporaryPath_.c_str(), destinationPath_.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return fail(error, err, destinationPath_);
    }
    // The temporary name no longer belongs to this object; keeping it would make the destructor
    // unlink whatever bears that name by then.
    temporaryPath_.clear();
    // The rename is in place; a folder that cannot be synced costs durability, not the write.
    fileops::syncFolder(fileops::folderOf(destinationPath_));
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        fileops::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

bool writeFileAtomically(const std::string& path, const Data& bytes, ErrorPtr* error) {
    auto file = AtomicFile::create(path, error);
    if (!file) return false;
    // Leaving early destroys the AtomicFile, which removes the temporary file.
    if (!file->write(bytes.data(), bytes.size(), error)) return false;
    return file->commit(error);
}

namespace {

// Reads the open file to its end and closes it.
std::optional<Data> readAll(int fd, const std::string& path, ErrorPtr* error) {
    Data bytes;
    struct stat info {};
    // The size is only a hint for the reservation. The loop reads until read() returns 0, so a
    // file that grows, or one that reports size 0, is still read to its end.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close() may change errno.
            int err = errno;
            ::close(fd);
            fail(error, err, path);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

// The canonical form of a folder, ending in '/'.
std::optional<std::string> canonicalFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::canonical(folder.empty() ? "." : folder, ec);
    if (ec) return std::nullopt;
    std::string s = p.string();
    // The closing slash makes a prefix test respect folder names: "/data/app/" does not match
    // "/data/apple/x", though "/data/app" would.
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

}  // namespace

std::optional<Data> readFile(const std::string& path, ErrorPtr* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    return readAll(fd, path, error);
}

std::optional<Data> readFileInFolder(const std::string& folder, const std::string& path, ErrorPtr* error) {
    std::optional<std::string> inside = canonicalFolder(folder);
    if (!inside) {
        fail(error, ENOENT, folder);
        return std::nullopt;
    }
    // The kind of file is known only after opening; O_NOCTTY keeps a terminal device from becoming
    // the controlling terminal meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    // Where the opened file really is, every link followed: checking the descriptor rather than
    // the name leaves no moment in which a link swapped on the way could lead somewhere else.
    std::error_code ec;
    std::filesystem::path opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    struct stat info {};
    const std::string real = ec ? std::string() : opened.string();
    // If the link under /proc cannot be read, the file is refused rather than read unchecked. The
    // length test demands something after the folder prefix.
    if (ec || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || real.size() <= inside->size() ||
        real.compare(0, inside->size(), *inside) != 0) {
        ::close(fd);
        fail(error, EACCES, path);
        return std::nullopt;
    }
    return readAll(fd, path, error);
}

}  // namespace ns
