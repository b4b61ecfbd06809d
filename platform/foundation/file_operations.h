#pragma once
// The file-system calls through which every write of user data goes: creating, writing, syncing,
// renaming, removing and making folders. They behave exactly as the system calls they wrap (a result of
// -1 with errno set on failure), and they are the one place where a test can make the disk misbehave:
// fail a chosen call with a chosen errno, or end the process at a chosen call, as a power cut would.
//
// Going through one place is what lets a test sweep an operation call by call and check that every
// point of failure, and every point of a crash, leaves the user's data whole.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace ns::fileops {

enum class Op { Create, Write, Sync, Rename, Unlink, Mkdir };

// Creating: open(2) with O_CREAT, and mkostemp(3).
int open(const char* path, int flags, mode_t mode = 0);
int mkostemp(char* pattern, int flags);
ssize_t write(int fd, const void* bytes, std::size_t count);
// Writes the whole count, retrying short writes and EINTR; 0 or an errno.
int writeAll(int fd, const void* bytes, std::size_t count);
int fsync(int fd);
// Closing forgets the name the descriptor was opened with (faults can be aimed at paths).
int close(int fd);
int rename(const char* from, const char* to);
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int unlink(const char* path);
int unlinkat(int folder, const char* name, int flags);
int rmdir(const char* path);
int mkdir(const char* path, mode_t mode);
// fsync of a folder, so that the names made or changed in it survive a power cut. File systems that
// refuse fsync on folders count as success: the name change has happened by then.
int syncFolder(const std::string& folder);
// The folder holding `path` ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace ns::fileops

namespace ns {

// What a test asks of the file calls above. A fault applies to the calls it matches (`op`, when given,
// and `onPath`, when given); they are counted from 1 starting when the fault is set.
struct FileFault {
    std::optional<fileops::Op> op;
    std::size_t at = 1;       // the matching call that fails
    bool andLater = false;    // every matching call from `at` on fails too (a disk that stays full)
    int error = EIO;          // the errno of the failed call
    // Instead of failing, the process ends at that call with this status, the call not made: what a
    // crash or a power cut leaves on the disk.
    std::optional<int> exitStatus;
    std::function<bool(const std::string& path)> onPath;

    // The `at`-th call fails with `error` (and every later one too, with `andLater`).
    static FileFault failing(std::size_t at, int error, bool andLater = false) {
        FileFault fault;
        fault.at = at;
        fault.error = error;
        fault.andLater = andLater;
        return fault;
    }
    // The process ends at the `at`-th call with `status`.
    static FileFault exiting(std::size_t at, int status) {
        FileFault fault;
        fault.at = at;
        fault.exitStatus = status;
        return fault;
    }
    // Only calls of that kind count.
    FileFault of(fileops::Op kind) const {
        FileFault fault = *this;
        fault.op = kind;
        return fault;
    }
    // Only calls on paths `accept` takes count.
    FileFault where(std::function<bool(const std::string& path)> accept) const {
        FileFault fault = *this;
        fault.onPath = std::move(accept);
        return fault;
    }
};

class FileFaults {
public:
    static void set(FileFault fault);
    static void clear();  // the fault and the hook
    // The calls the current fault has matched so far (every call when none is set), for sweeps that
    // must know when an operation has run out of calls to break.
    static std::size_t matchedCalls();
    // For faults no count can describe: asked before every call, a non-zero errno it returns fails
    // that call. nullptr removes it.
    static void setHook(std::function<int(fileops::Op op, const std::string& path)> hook);
    static void setHook(std::function<int(fileops::Op op)> hook);
};

// Sets a fault for one scope.
class ScopedFileFault {
public:
    explicit ScopedFileFault(FileFault fault) { FileFaults::set(std::move(fault)); }
    ~ScopedFileFault() { FileFaults::clear(); }
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

}  // namespace ns
