#include "framework/Classes/model/zippy/impl/file_streams.h"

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

}  // namespace

// Larger than the library's 1,024-byte blocks so that many small reads and writes reach the disk in few calls.
void FileBuffer::attach(std::FILE* file) {
    bytes_ = std::make_unique<char[]>(kSize);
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

FileWriteStream::FileWriteStream(std::FILE* file) : file_(file) { buffer_.attach(file_); }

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
    if (!file_) return 0;
    if (count == 0) return 0;
    return static_cast<std::uint32_t>(std::fwrite(bytes, 1, count, file_));
}

void FileWriteStream::Close(bool synchronize) {
    if (!file_) throw std::runtime_error("I/O Failure");
    std::FILE* file = file_;
    file_ = nullptr;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (ok && synchronize) ok = ::fsync(fileno(file)) == 0;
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
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Failed to open file");
    }
    return SmartPtr<FileReadStream>(new FileReadStream(file));
}

SmartPtr<FileWriteStream> OpenFileWriteStream(const char* path) {
    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) throw std::runtime_error("Failed to open file");
    return SmartPtr<FileWriteStream>(new FileWriteStream(file));
}

SmartPtr<FileWriteStream> OpenFileWriteStreamOnDescriptor(int fd) {
    int copy = fd >= 0 ? ::dup(fd) : -1;
    std::FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
    if (!file) {
        if (copy >= 0) ::close(copy);
        throw std::runtime_error("Failed to open file");
    }
    return SmartPtr<FileWriteStream>(new FileWriteStream(file));
}

bool CopyStreamToStream(ReadStream* from, WriteStream* to) {
    if (!from || !to) return false;
    char buffer[1024];
    for (;;) {
        std::uint32_t got = from->ReadBytes(buffer, sizeof buffer);
        if (got == 0) return true;
        if (to->WriteBytes(buffer, got) < got) return false;
    }
}

}  // namespace kpx::zippy
