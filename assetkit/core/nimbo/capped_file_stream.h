#pragma once
// A response body written straight into a file, refused once it passes a size: each exchange starts the
// file afresh, so a body sent again after a refused token does not follow the refusal's body.

#include <cstdint>
#include <string>

#include "assetkit/core/network/http_streams.h"

namespace assetra::nimbo::detail {

class CappedFileStream : public network::OutputStream {
public:
    CappedFileStream(std::string path, std::uint64_t limit) : mPath(std::move(path)), mLimit(limit) {}
    ~CappedFileStream() override { Close(); }

    bool IsOpen() const override { return mFd >= 0; }
    // Truncates the file (at every answer); a file that cannot be opened refuses every write.
    void Open() override;
    bool Write(const std::uint8_t* bytes, std::size_t length) override;
    void Close() override;

    // Waits until the whole file is on the disk, and closes it; false when it could not get there. Called
    // once, after the last exchange, so that a move over an older file never leaves a file short of its
    // body after a power cut. False too when the last answer could not empty the file.
    bool Commit();

private:
    const std::string mPath;
    const std::uint64_t mLimit;
    int mFd = -1;
    // The last Open emptied the file.
    bool mEmptied = false;
    std::uint64_t mWritten = 0;
    // Where the disk writes started so far end.
    std::uint64_t mWriteBehindFrom = 0;
};

}  // namespace assetra::nimbo::detail
