/*
 * Wraps the system calls that change files, so that one can be made to fail, or to end the
 * process, before it reaches the kernel. A wrapper passes its kind and path to callAllowed, which
 * asks the hook and then the fault, both kept in one process-wide state behind a mutex; a refused
 * call returns -1 with errno already set. Writes and syncs carry only a descriptor, so creating a
 * file records its name for them and close drops it.
 */
#include "platform/foundation/file_operations.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace ns {

namespace {

struct FaultState {
    std::mutex mutex;
    std::optional<FileFault> fault;
    // Calls the current fault has matched, or calls the hook let through while no fault is set;
    // setting or clearing a fault restarts it at 0.
    std::size_t matched = 0;
    // Filled only by creating calls that succeeded; a descriptor without an entry is matched as an
    // empty path.
    std::map<int, std::string> openNames;
    std::function<int(fileops::Op, const std::string&)> hook;
};

FaultState& faultState() {
    static FaultState* shared = new FaultState;  // outlives every static that writes files at exit
    return *shared;
}

// Whether the call may go ahead; otherwise errno is set (or the process has ended).
bool callAllowed(fileops::Op op, const std::string& path) {
    FaultState& s = faultState();
    std::unique_lock lock(s.mutex);
    if (s.hook) {
        // Called unlocked: a hook may itself do what reaches these calls.
        auto hook = s.hook;
        lock.unlock();
        // A call the hook refuses returns here and is not added to the matched count.
        if (int err = hook(op, path)) {
            errno = err;
            return false;
        }
        lock.lock();
    }
    if (!s.fault) {
        ++s.matched;
        return true;
    }
    const FileFault& fault = *s.fault;
    if (fault.op && *fault.op != op) return true;
    // onPath runs with the lock held, so a predicate must not use these wrappers itself: it would
    // block on the same mutex.
    if (fault.onPath && !fault.onPath(path)) return true;
    const std::size_t index = ++s.matched;
    // With at = 3, calls 1 and 2 pass, 3 fails, and 4 passes again unless andLater is set.
    if (index < fault.at || (index > fault.at && !fault.andLater)) return true;
    // _exit runs no exit handlers and flushes no stdio buffers, so nothing more is written on the
    // way out.
    if (fault.exitStatus) ::_exit(*fault.exitStatus);
    errno = fault.error;
    return false;
}

std::string descriptorName(int fd) {
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    auto it = s.openNames.find(fd);
    return it == s.openNames.end() ? std::string() : it->second;
}

void rememberDescriptor(int fd, const char* path) {
    if (fd < 0) return;
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    s.openNames[fd] = path;
}

}  // namespace

void FileFaults::set(FileFault fault) {
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    s.fault = std::move(fault);
    s.matched = 0;
}

void FileFaults::clear() {
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    s.fault.reset();
    s.hook = nullptr;
    s.matched = 0;
}

void FileFaults::setHook(std::function<int(fileops::Op, const std::string&)> hook) {
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    s.hook = std::move(hook);
}

void FileFaults::setHook(std::function<int(fileops::Op)> hook) {
    // An empty function wrapped in the lambda below would look like a hook that is set and throw
    // when called, so it is passed on as an empty one.
    if (!hook) {
        setHook(std::function<int(fileops::Op, const std::string&)>());
        return;
    }
    setHook([hook = std::move(hook)](fileops::Op op, const std::string&) { return hook(op); });
}

std::size_t FileFaults::matchedCalls() {
    FaultState& s = faultState();
    std::lock_guard lock(s.mutex);
    return s.matched;
}

namespace fileops {

int open(const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) && !callAllowed(Op::Create, path)) return -1;
    int fd = ::open(path, flags, mode);
    if (flags & O_CREAT) rememberDescriptor(fd, path);
    return fd;
}

int mkostemp(char* pattern, int flags) {
    if (!callAllowed(Op::Create, pattern)) return -1;
    int fd = ::mkostemp(pattern, flags);
    // The pattern now holds the real file name, which later writes are matched by; the check above
    // still saw the template.
    rememberDescriptor(fd, pattern);
    return fd;
}

ssize_t write(int fd, const void* bytes, std::size_t count) {
    if (!callAllowed(Op::Write, descriptorName(fd))) return -1;
    return ::write(fd, bytes, count);
}

int writeAll(int fd, const void* bytes, std::size_t count) {
    const char* cursor = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = write(fd, cursor, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        cursor += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

int fsync(int fd) {
    if (!callAllowed(Op::Sync, descriptorName(fd))) return -1;
    return ::fsync(fd);
}

int close(int fd) {
    {
        FaultState& s = faultState();
        std::lock_guard lock(s.mutex);
        // Forgotten before the real close: once that returns, another thread may be given the same
        // number, and a late erase would drop its name.
        s.openNames.erase(fd);
    }
    return ::close(fd);
}

int rename(const char* from, const char* to) {
    if (!callAllowed(Op::Rename, to)) return -1;
    return ::rename(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (!callAllowed(Op::Rename, to)) return -1;
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) {
    if (!callAllowed(Op::Unlink, path)) return -1;
    return ::unlink(path);
}

int unlinkat(int folder, const char* name, int flags) {
    // A path predicate sees just the name relative to the folder here, not a full path.
    if (!callAllowed(Op::Unlink, name)) return -1;
    return ::unlinkat(folder, name, flags);
}

int rmdir(const char* path) {
    if (!callAllowed(Op::Unlink, path)) return -1;
    return ::rmdir(path);
}

int mkdir(const char* path, mode_t mode) {
    if (!callAllowed(Op::Mkdir, path)) return -1;
    return ::mkdir(path, mode);
}

int syncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int result = 0;
    if (!callAllowed(Op::Sync, folder)) {
        result = -1;
    } else if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        result = -1;
    }
    // Closing may change errno, from which the caller reads the cause of a failure.
    const int err = errno;
    ::close(fd);
    errno = err;
    return result;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace fileops

}  // namespace ns
