#pragma once
// Sinks that write a file. The destination is never written directly: the bytes go to a new file
// created exclusively beside it, which replaces the destination in one rename when the sink is
// closed. Until then, and after any failure, the destination keeps its previous content.

#include <memory>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/base/buffer.h"
#include "xplat/libs/sketch/v1/src/base/sink.h"

namespace base {

// Writes to a file stream it does not own. A failed write leaves the stream in error: that write
// and every later check throw a Fault carrying the error.
class NSOutputStreamSink : public Sink {
public:
    explicit NSOutputStreamSink(ns::AtomicFile* stream = nullptr) : stream_(stream) {}

    void write(const unsigned char* begin, const unsigned char* end) override;
    void flush() override {}
    // Throws a Fault with the stream's error when the stream is in error.
    void check_stream_error();

protected:
    ns::AtomicFile* stream_;
    ns::ErrorPtr streamError_;
};

class FileStreamSink : public NSOutputStreamSink {
public:
    FileStreamSink() = default;
    FileStreamSink(const FileStreamSink&) = delete;
    FileStreamSink& operator=(const FileStreamSink&) = delete;
    // A sink destroyed without a successful close abandons the document: its file is deleted
    // and the destination stays as it was.
    ~FileStreamSink() override;

    // Starts a new file for `path`. Throws a Fault with the error when the file cannot be made.
    void open(const std::string& path);
    // Replaces the destination with what was written. Throws a Fault on any failure, leaving the
    // destination untouched.
    void close();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& targetPath() const { return targetPath_; }
    // The file being written while open; empty otherwise.
    std::string temporaryPath() const { return file_ ? file_->temporaryPath() : std::string(); }

private:
    std::string targetPath_;
    std::unique_ptr<ns::AtomicFile> file_;
};

// A file sink behind a 4096-byte buffer.
class BufferedFileStreamSink : public Sink {
public:
    static constexpr unsigned long kCapacity = 4096;

    BufferedFileStreamSink() : buffer_(&file_, kCapacity) {}

    void open(const std::string& path) { file_.open(path); }
    // Passes on the buffered bytes, then closes the file.
    void close();
    void write(const unsigned char* begin, const unsigned char* end) override { buffer_.write(begin, end); }
    void flush() override { buffer_.flush(); }

    const FileStreamSink& fileSink() const { return file_; }

private:
    FileStreamSink file_;
    Buffer buffer_;
};

}  // namespace base
