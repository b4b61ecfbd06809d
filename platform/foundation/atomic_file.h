#pragma once
// Writing a file so that readers see either the old contents or the new ones, never a mix, and the
// old file survives any failure (a full disk, a crash, a bad rename).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

// A file written beside `destination` (created exclusively in the same folder) that replaces the destination
// only on commit(): flush, fsync, rename(2) over it, fsync the folder. Until then, and on any failure, the old
// destination stays byte-identical. The destructor discards an uncommitted file.
//
// The new file takes the mode of the file it replaces, or 0666 less the umask for a new one; callers that
// need another mode pass it to create(): the temporary file has it from the start, so a private store is
// never readable by others, not even for a moment.
class AtomicFile {
public:
    static std::unique_ptr<AtomicFile> create(const std::string& destination, ErrorPtr* error = nullptr);
    static std::unique_ptr<AtomicFile> create(const std::string& destination, unsigned mode, ErrorPtr* error = nullptr);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes the whole count or fails (short writes and EINTR are retried). After a failure the file can
    // only be discarded: commit() refuses it.
    bool write(const void* bytes, std::size_t count, ErrorPtr* error = nullptr);
    bool commit(ErrorPtr* error = nullptr);
    void discard();

    int fileDescriptor() const { return fd_; }
    const std::string& temporaryPath() const { return temporaryPath_; }
    const std::string& destinationPath() const { return destinationPath_; }

private:
    AtomicFile(int fd, std::string temporaryPath, std::string destinationPath);
    static std::unique_ptr<AtomicFile> createFile(const std::string& destination, std::optional<unsigned> mode,
                                                  ErrorPtr* error);

    int fd_;
    std::string temporaryPath_;
    std::string destinationPath_;
    bool failed_ = false;
};

bool writeFileAtomically(const std::string& path, const Data& bytes, ErrorPtr* error = nullptr);
std::optional<Data> readFile(const std::string& path, ErrorPtr* error = nullptr);
// The regular file at `path`, only when the file opened lies inside `folder` ("" is the current
// folder) once every link is followed; otherwise an EACCES error. The check is made on the open
// descriptor, so the file read is the file checked.
std::optional<Data> readFileInFolder(const std::string& folder, const std::string& path, ErrorPtr* error = nullptr);

}  // namespace ns
