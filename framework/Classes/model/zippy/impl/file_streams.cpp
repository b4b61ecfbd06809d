/*
 * Wraps stdio files as the library's read and write streams, each with its own 64 KiB buffer.
 * Reads use ordinary stdio files, while writes pass from fwrite through a cookie to the platform's
 * file calls, where a failure notes its errno. Since fwrite may only fill the buffer, an error can
 * first show in a later write, a seek or Close(), so success is known only once Close() returns.
 * After that the write stream has no file and accepts nothing more.
 */
#include "framework/Classes/model/zippy/impl/file_streams.h"

#include "framework/Classes/model/zippy/impl/file_errors.h"
#include "platform/foundation/file_operations.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace kpx::zippy {

namespace {

int WhenceFor(Stream::Origin origin) {
    switch (origin) {
        case Stream::kFromCurrent: return SEEK_CUR;
        case Stream::kFromEnd: return SEEK_END;
        default: return SEEK_SET;
    }
}

void SeekFile(std::FILE* file, std::int32_t offset, Stream::Origin origin) {
    if (std::fseek(file, offset, WhenceFor(origin)) != 0) throw std::runtime_error("I/O Failure");
}

std::int32_t TellFile(std::FILE* file) {
    long position = std::ftell(file);
    // Positions past 2 GiB cannot be recorded in the archive's 32-bit fields; refuse them rather than
    // write offsets that point elsewhere.
    if (position < 0 || position > INT32_MAX) throw std::runtime_error("I/O Failure");
    return static_cast<std::int32_t>(position);
}

// Written through the platform's file calls, so that a failure keeps its errno and tests can break them.
struct WriteCookie {
    int fd;
};

ssize_t CookieWrite(void* cookie, const char* bytes, size_t count) {
    const int fd = static_cast<WriteCookie*>(cookie)->fd;
    if (int err = ns::fileops::writeAll(fd, bytes, count)) {
        // The error arrives as a return value, so it is noted for the archiver and also put into
        // errno for the stdio caller.
        NoteFileFailure(err);
        errno = err;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

int CookieSeek(void* cookie, off64_t* position, int whence) {
    // stdio passes the offset in *position and expects the resulting absolute position back in it;
    // Mark() depends on this through ftell.
    const off64_t at = ::lseek64(static_cast<WriteCookie*>(cookie)->fd, *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

int CookieClose(void* cookie) {
    auto* owned = static_cast<WriteCookie*>(cookie);
    // The cookie is deleted whatever close returns, since fclose calls this only once.
    const int result = ns::fileops::close(owned->fd);
    delete owned;
    return result;
}

// Takes over fd: fclose on the result closes it, and so does the failure path here, because a
// failed fopencookie never calls CookieClose. A negative fd gives null, so callers need only one
// check.
std::FILE* OpenWriteFile(int fd) {
    if (fd < 0) return nullptr;
    auto* cookie = new WriteCookie{fd};
    std::FILE* file = ::fopencookie(cookie, "wb", cookie_io_functions_t{nullptr, CookieWrite, CookieSeek, CookieClose});
    if (!file) {
        ns::fileops::close(fd);
        delete cookie;
    }
    return file;
}

}  // namespace

// Larger than the library's 1,024-byte blocks so that many small reads and writes reach the disk in few calls.
void FileBuffer::attach(std::FILE* file) {
    // stdio fills the buffer before it reads from it: zeroing 64 KiB for every stream is wasted work.
    bytes_ = std::make_unique_for_overwrite<char[]>(kSize);
    // setvbuf must come before any other operation on the file, so the stream constructors attach
    // the buffer at once.
    std::setvbuf(file, bytes_.get(), _IOFBF, kSize);
}

FileReadStream::FileReadStream(std::FILE* file) : file_(file) { buffer_.attach(file_); }
FileReadStream::~FileReadStream() { std::fclose(file_); }
void FileReadStream::Seek(std::int32_t offset, Origin origin) { SeekFile(file_, offset, origin); }
std::int32_t FileReadStream::Mark() const { return TellFile(file_); }
std::uint32_t FileReadStream::ReadBytes(void* buffer, std::uint32_t count) {
    if (count == 0) return 0;
    return static_cast<std::uint32_t>(std::fread(buffer, 1, count, file_));
}

bool FileReadStream::Failed() const { return std::ferror(file_) != 0; }

FileWriteStream::FileWriteStream(std::FILE* file, int fd) : file_(file), fd_(fd) { buffer_.attach(file_); }

FileWriteStream::~FileWriteStream() {
    if (file_) std::fclose(file_);
}

void FileWriteStream::Seek(std::int32_t offset, Origin origin) {
    if (!file_) throw std::runtime_error("I/O Failure");
    SeekFile(file_, offset, origin);
}

std::int32_t FileWriteStream::Mark() const {
    if (!file_) throw std::runtime_error("I/O Failure");
    return TellFile(file_);
}

std::uint32_t FileWriteStream::WriteBytes(const void* bytes, std::uint32_t count) {
    // A closed stream reports a short write here instead of throwing as Seek and Mark do; callers
    // must compare the count.
    if (!file_) return 0;
    if (count == 0) return 0;
    return static_cast<std::uint32_t>(std::fwrite(bytes, 1, count, file_));
}

void FileWriteStream::Close(bool synchronize) {
    if (!file_) throw std::runtime_error("I/O Failure");
    std::FILE* file = file_;
    // Cleared before anything can fail, so that neither a second Close nor the destructor closes
    // the file again.
    file_ = nullptr;
    // The flush precedes fsync, which covers only bytes that have left the stdio buffer. ferror
    // catches a write that failed earlier, even if this last flush succeeds.
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (ok && synchronize && ns::fileops::fsync(fd_) != 0) {
        NoteFileFailure(errno);
        ok = false;
    }
    // Runs after a failure too, to release the descriptor and the cookie; fd_ is valid only until
    // here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) throw std::runtime_error("I/O Failure");
}

SmartPtr<FileReadStream> OpenFileReadStream(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) throw std::runtime_error("Failed to open file");
    return SmartPtr<FileReadStream>(new FileReadStream(file));
}

SmartPtr<FileReadStream> OpenFileReadStreamNoFollow(const char* path) {
    int fd = path ? ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        // A failed fdopen leaves the descriptor open, so it has to be closed by hand.
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Failed to open file");
    }
    return SmartPtr<FileReadStream>(new FileReadStream(file));
}

SmartPtr<FileWriteStream> OpenFileWriteStream(const char* path) {
    const int fd = path ? ns::fileops::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (fd < 0 && path) NoteFileFailure(errno);
    std::FILE* file = OpenWriteFile(fd);
    if (!file) throw std::runtime_error("Failed to open file");
    return SmartPtr<FileWriteStream>(new FileWriteStream(file, fd));
}

SmartPtr<FileWriteStream> OpenFileWriteStreamOnDescriptor(int fd) {
    // The duplicate shares the file position with the caller's descriptor, but closing one leaves
    // the other open.
    int copy = fd >= 0 ? ::dup(fd) : -1;
    std::FILE* file = OpenWriteFile(copy);
    if (!file) throw std::runtime_error("Failed to open file");
    return SmartPtr<FileWriteStream>(new FileWriteStream(file, copy));
}

bool CopyStreamToStream(ReadStream* from, WriteStream* to) {
    if (!from || !to) return false;
    char buffer[1024];
    for (;;) {
        std::uint32_t got = from->ReadBytes(buffer, sizeof buffer);
        // A 2,500-byte file arrives as 1,024, 1,024 and 452 bytes, and then 0 ends the loop.
        if (got == 0) return true;
        if (to->WriteBytes(buffer, got) < got) return false;
    }
}

}  // namespace kpx::zippy
