/*
 * Gathers one transfer's response, body, failure and byte counts as its callbacks arrive.
 * didReceiveResponse resets the buffer and sets a download's expected size, didReceiveData buffers
 * bytes and, with a file open, passes them on through writeBuffer, and didFinishLoading,
 * didFailWithError or didCancel ends the transfer by setting mIsDone. A descriptor of -1 means a
 * transfer into memory or a file already closed.
 */
#include "assetkit/source/network/network_data_delegate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "assetkit/source/network/task_proxy.h"
#include "platform/net/url_error.h"

TavexAssetraMuiNetworkDataDelegate::TavexAssetraMuiNetworkDataDelegate(TavexAssetraNetworkTaskProxy* proxy,
                                                                       bool enableProgressInfo)
    : mProxy(proxy) {
    mProgressInfo.mIsEnabled = enableProgressInfo;
}

std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> TavexAssetraMuiNetworkDataDelegate::initWithFile(
    const std::string& path, TavexAssetraNetworkTaskProxy* proxy, bool enableProgressInfo) {
    if (path.empty()) return nullptr;
    // A missing old file is fine; any other unlink failure, such as a directory at that path, ends
    // the preparation.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
    std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> made(
        new TavexAssetraMuiNetworkDataDelegate(proxy, enableProgressInfo));
    made->mFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (made->mFile < 0) return nullptr;
    made->mFilePath = path;
    return made;
}

std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> TavexAssetraMuiNetworkDataDelegate::initWithRequest(
    const net::URLRequest& request, TavexAssetraNetworkTaskProxy* proxy, bool enableProgressInfo) {
    std::unique_ptr<TavexAssetraMuiNetworkDataDelegate> made(
        new TavexAssetraMuiNetworkDataDelegate(proxy, enableProgressInfo));
    if (auto length = request.valueForHTTPHeaderField("Content-Length")) {
        // strtoull gives 0 for text that does not start with a number, so such a header, like "0",
        // leaves the transfer counted as a download.
        made->mProgressInfo.mExpectedBytes = std::strtoull(length->c_str(), nullptr, 10);
    }
    made->mProgressInfo.mIsDownload = made->mProgressInfo.mExpectedBytes == 0;
    return made;
}

TavexAssetraMuiNetworkDataDelegate::~TavexAssetraMuiNetworkDataDelegate() { closeFile(); }

// Without a proxy nobody can cancel, so the answer is false.
bool TavexAssetraMuiNetworkDataDelegate::isCancelled() const { return mProxy && mProxy->isCancelled(); }

void TavexAssetraMuiNetworkDataDelegate::reportProgress() {
    if (mProxy) mProxy->progressInfo(mProgressInfo.mCurrentBytes, mProgressInfo.mExpectedBytes);
}

void TavexAssetraMuiNetworkDataDelegate::didReceiveResponse(const net::HTTPURLResponsePtr& response) {
    mResponse = response;
    mBuffer.clear();
    if (mProgressInfo.mIsEnabled && mProgressInfo.mIsDownload) {
        const std::int64_t expected = response ? response->expectedContentLength() : net::NSURLResponseUnknownLength;
        // An unknown length is negative and becomes 0, which didFinishLoading takes as "not
        // announced".
        mProgressInfo.mExpectedBytes = expected > 0 ? static_cast<std::uint64_t>(expected) : 0;
        reportProgress();
    }
}

bool TavexAssetraMuiNetworkDataDelegate::writeBuffer() {
    std::size_t done = 0;
    while (done < mBuffer.size()) {
        // write may accept only part of the buffer, so the loop goes on from `done`; a call
        // interrupted by a signal is repeated. On failure the buffer is kept and errno is left for
        // didFinishLoading to read.
        const ssize_t written = ::write(mFile, mBuffer.data() + done, mBuffer.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    mBuffer.clear();
    return true;
}

bool TavexAssetraMuiNetworkDataDelegate::didReceiveData(const std::uint8_t* bytes, std::size_t length) {
    mBuffer.insert(mBuffer.end(), bytes, bytes + length);
    mLargestHeld = std::max(mLargestHeld, mBuffer.size());
    // Exactly 524288 held bytes still wait; one more sends the whole buffer to the file. A
    // transfer into memory has no descriptor and keeps everything.
    if (mFile >= 0 && mBuffer.size() > kFileWriteThreshold && !writeBuffer()) return false;
    if (mProgressInfo.mIsEnabled && mProgressInfo.mIsDownload) {
        mProgressInfo.mCurrentBytes += length;
        reportProgress();
    }
    return true;
}

void TavexAssetraMuiNetworkDataDelegate::didSendBodyData(std::int64_t totalBytesWritten,
                                                         std::int64_t totalBytesExpectedToWrite) {
    // Sent bytes count only for uploads, as received bytes count only for downloads, so the two
    // never mix in one report.
    if (!mProgressInfo.mIsEnabled || mProgressInfo.mIsDownload) return;
    // A total that is not positive keeps the length taken from the request's header.
    mProgressInfo.mExpectedBytes = totalBytesExpectedToWrite > 0 ? static_cast<std::uint64_t>(totalBytesExpectedToWrite)
                                                                 : mProgressInfo.mExpectedBytes;
    mProgressInfo.mCurrentBytes = totalBytesWritten > 0 ? static_cast<std::uint64_t>(totalBytesWritten) : 0;
    reportProgress();
}

void TavexAssetraMuiNetworkDataDelegate::didFinishLoading() {
    if (mFile >= 0) {
        bool written = writeBuffer();
        // errno is saved at once, since the close below may change it.
        int failure = written ? 0 : errno;
        // A file system may report a lost write only when the file is closed.
        if (::close(mFile) != 0 && written) {
            written = false;
            failure = errno;
        }
        // Cleared even after a failed close, so that the destructor does not close the same
        // descriptor number again.
        mFile = -1;
        mBuffer.clear();
        if (!written) {
            // The body never got to the disk whole: a failure (the status was a success), and no file.
            removeFile();
            mFailure = net::makeURLError(net::NSURLErrorCannotWriteToFile, nullptr, {},
                                         ns::Error::posix(failure, mFilePath));
            mIsDone = true;
            return;
        }
    }
    if (mProgressInfo.mIsEnabled) {
        // A download of unannounced length ends at what arrived.
        if (mProgressInfo.mExpectedBytes == 0) mProgressInfo.mExpectedBytes = mProgressInfo.mCurrentBytes;
        mProgressInfo.mCurrentBytes = mProgressInfo.mExpectedBytes;
        reportProgress();
    }
    mIsDone = true;
}

void TavexAssetraMuiNetworkDataDelegate::didFailWithError(const ns::ErrorPtr& error) {
    // The file is closed before it is unlinked; for a transfer into memory both calls do nothing.
    closeFile();
    removeFile();
    mBuffer.clear();
    mFailure = error;
    mIsDone = true;
}

void TavexAssetraMuiNetworkDataDelegate::didCancel() {
    closeFile();
    removeFile();
    mBuffer.clear();
    // mFailure is not set here, so a cancelled transfer is done without an error of its own.
    mIsDone = true;
}

void TavexAssetraMuiNetworkDataDelegate::closeFile() {
    if (mFile >= 0) ::close(mFile);
    // The reset makes a second call harmless, such as the destructor's after didCancel.
    mFile = -1;
}

void TavexAssetraMuiNetworkDataDelegate::removeFile() {
    if (!mFilePath.empty()) ::unlink(mFilePath.c_str());
}
