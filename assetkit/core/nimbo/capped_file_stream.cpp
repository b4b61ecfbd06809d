#include "assetkit/core/nimbo/capped_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace assetra::nimbo::detail {

void CappedFileStream::Open() {
    Close();
    mWritten = 0;
    mFd = ::open(mPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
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
    return true;
}

void CappedFileStream::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

}  // namespace assetra::nimbo::detail
