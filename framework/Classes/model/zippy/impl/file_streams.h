#pragma once
// Streams over files opened with fopen, and the block copy between two streams.

#include <cstdio>
#include <memory>
#include <string>

#include "framework/Classes/model/zippy/impl/stream.h"

namespace kpx::zippy {

// The stdio buffer of a file stream. glibc ignores the size given to setvbuf without a buffer and
// falls back to the block size (4 KiB), so each stream brings its own.
class FileBuffer {
public:
    static constexpr std::size_t kSize = 64 * 1024;
    // Gives the file this buffer; the buffer must outlive the file's fclose.
    void attach(std::FILE* file);

private:
    std::unique_ptr<char[]> bytes_;
};

class FileReadStream : public ReadStream {
public:
    explicit FileReadStream(std::FILE* file);
    ~FileReadStream() override;
    void Seek(std::int32_t offset, Origin origin) override;
    std::int32_t Mark() const override;
    std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override;
    // Whether a read failed, as opposed to reaching the end of the file.
    bool Failed() const;

private:
    FileBuffer buffer_;  // declared first: destroyed after the destructor has closed the file
    std::FILE* file_;
    int fd_;  // the descriptor under file_, for syncing
};

class FileWriteStream : public WriteStream {
public:
    FileWriteStream(std::FILE* file, int fd);
    // Closes the file when Close was not called; a failure there cannot be reported any more.
    ~FileWriteStream() override;
    void Seek(std::int32_t offset, Origin origin) override;
    std::int32_t Mark() const override;
    std::uint32_t WriteBytes(const void* bytes, std::uint32_t count) override;

    // Pushes buffered bytes to the file, optionally syncs them to the disk, and closes it. A full disk
    // often shows only here, so a writer that must not report success on a truncated file calls this
    // and lets the std::runtime_error "I/O Failure" reach its caller.
    void Close(bool synchronize);

private:
    FileBuffer buffer_;  // declared first: destroyed after the destructor has closed the file
    std::FILE* file_;
    int fd_;  // the descriptor under file_, for syncing
};

// fopen "rb"; std::runtime_error "Failed to open file" on a null path or a failed open.
SmartPtr<FileReadStream> OpenFileReadStream(const char* path);
// The same, but a symbolic link at the path is refused rather than followed, so a file checked as a
// regular file cannot be swapped for a link to something else before it is read.
SmartPtr<FileReadStream> OpenFileReadStreamNoFollow(const char* path);
// fopen "wb" (the file is created or emptied at once); same failure.
SmartPtr<FileWriteStream> OpenFileWriteStream(const char* path);
// A write stream over a file descriptor that the caller already opened for writing (an atomic
// replacement's temporary file); the stream works on a duplicate, so the caller keeps its own.
SmartPtr<FileWriteStream> OpenFileWriteStreamOnDescriptor(int fd);

// Copies in blocks of up to 1,024 bytes until a read yields nothing. False when either stream is null
// or a block is written short. A read error looks like the end of the data.
bool CopyStreamToStream(ReadStream* from, WriteStream* to);

}  // namespace kpx::zippy
