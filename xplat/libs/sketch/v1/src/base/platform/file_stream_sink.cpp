/*
 * Streams bytes into an atomic file and turns platform errors into Fault exceptions. A file is
 * opened, written and then committed by close(). The first write or commit error is kept in
 * streamError_, so later writes are skipped and throw it again until open() clears it.
 */
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"

#include <cerrno>
#include <stdexcept>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace base {

void NSOutputStreamSink::write(const unsigned char* begin, const unsigned char* end) {
    // Bytes written to no stream would be lost without a word.
    if (!stream_) throw std::logic_error("FileStreamSink::write()");
    if (!streamError_ && begin < end) {
        ns::ErrorPtr error;
        if (!stream_->write(begin, static_cast<std::size_t>(end - begin), &error))
            streamError_ = error ? error : ns::Error::posix(EIO, stream_->destinationPath());
    }
    check_stream_error();
}

void NSOutputStreamSink::check_stream_error() {
    if (streamError_) throw Fault(streamError_);
}

FileStreamSink::~FileStreamSink() {
    // The file's own destructor deletes an uncommitted file, ignoring errors.
    file_.reset();
}

void FileStreamSink::open(const std::string& path) {
    file_.reset();
    // Cleared before create() can fail, so a later write() throws instead of using the stream of
    // the file just destroyed.
    stream_ = nullptr;
    streamError_.reset();
    targetPath_ = path;
    ns::ErrorPtr error;
    file_ = ns::AtomicFile::create(path, &error);
    if (!file_) throw Fault(error ? error : ns::Error::posix(EIO, path));
    stream_ = file_.get();
}

void FileStreamSink::close() {
    if (!file_) throw std::logic_error("FileStreamSink::close()");
    // An earlier write error stops the commit, so an incomplete file is not committed.
    check_stream_error();
    ns::ErrorPtr error;
    if (!file_->commit(&error)) {
        streamError_ = error ? error : ns::Error::posix(EIO, targetPath_);
        throw Fault(streamError_);
    }
    file_.reset();
    stream_ = nullptr;
}

void BufferedFileStreamSink::close() {
    // Held bytes must go out before the commit; if this throws, file_ is not closed.
    buffer_.flush();
    file_.close();
}

}  // namespace base
