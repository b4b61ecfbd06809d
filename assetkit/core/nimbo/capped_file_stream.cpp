#include "assetkit/core/nimbo/capped_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/foundation/file_operations.h"

namespace assetra::nimbo::detail {

namespace {

// The disk writes of each stretch this long start as soon as it is written: the body reaches the disk
// while the rest arrives, instead of all of it at the commit (or in the move, which on some file
// systems writes out a file renamed over another), and dirty pages stay few.
constexpr std::uint64_t kWriteBehindStretch = 8u << 20;

}  // namespace

void CappedFileStream::Open() {
    Close();
    mWritten = 0;
    mWriteBehindFrom = 0;
    mFd = ::open(mPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    mEmptied = mFd >= 0;
}

bool CappedFileStream::Write(const std::uint8_t* bytes, std::size_t length) {
    if (mFd < 0) return false;
    if (length > mLimit - std::min(mLimit, mWritten)) return false;
    while (length > 0) {
        ssize_t written = ::write(mFd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
        mWritten += static_cast<std::uint64_t>(written);
    }
    if (mWritten - mWriteBehindFrom >= kWriteBehindStretch) {
        // Only a start: whether the bytes got there is the commit's question, so a failure here is not one.
        (void)::sync_file_range(mFd, static_cast<off_t>(mWriteBehindFrom),
                                static_cast<off_t>(mWritten - mWriteBehindFrom), SYNC_FILE_RANGE_WRITE);
        mWriteBehindFrom = mWritten;
    }
    return true;
}

void CappedFileStream::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

bool CappedFileStream::Commit() {
    // A file the last answer could not empty still holds an earlier answer's bytes.
    if (!mEmptied) return false;
    if (mFd < 0) mFd = ::open(mPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (mFd < 0) return false;
    const bool synced = ns::fileops::fsync(mFd) == 0;
    // A file whose close reports an error may have lost writes the sync did not see.
    const bool closed = ::close(mFd) == 0;
    mFd = -1;
    return synced && closed;
}

}  // namespace assetra::nimbo::detail
