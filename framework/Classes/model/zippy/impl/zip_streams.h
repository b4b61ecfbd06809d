#pragma once
// Streams that deflate into, and inflate from, another stream as raw deflate data (no zlib header).

#include <zlib.h>

#include "framework/Classes/model/zippy/impl/stream.h"

namespace kpx::zippy {

class ZipOutputStream : public WriteStream {
public:
    // `level` is a zlib level; -1 is zlib's default. Throws ZippyException "Failed to init flate library".
    ZipOutputStream(SmartPtr<WriteStream> target, int level);
    // Completes the deflate stream when Finish was not called; failures are swallowed here.
    ~ZipOutputStream() override;

    // ZippyException "Zip streams aren't seekable".
    void Seek(std::int32_t offset, Origin origin) override;
    // ZippyException "Zip streams can't tell position".
    std::int32_t Mark() const override;
    // Deflates the bytes and returns their count. A target that takes fewer bytes than it was given
    // throws ZippyException "I/O error: Write failure": losing compressed bytes silently would leave an
    // entry that looks whole but is not.
    std::uint32_t WriteBytes(const void* bytes, std::uint32_t count) override;

    // Writes the rest of the deflate stream to the target; throws on a zlib or write failure.
    // Calling it again does nothing.
    void Finish();

private:
    void WriteOutBuffer();

    z_stream stream_{};
    bool initialized_ = false;
    bool finished_ = false;
    SmartPtr<WriteStream> target_;
    unsigned char buffer_[1024];
};

class ZipInputStream : public ReadStream {
public:
    // `source` is positioned at the start of raw deflate data.
    explicit ZipInputStream(SmartPtr<ReadStream> source);
    ~ZipInputStream() override;

    // Only a rewind to offset 0 from the start is accepted (ZippyException "Zip streams aren't seekable").
    void Seek(std::int32_t offset, Origin origin) override;
    // The number of bytes inflated so far.
    std::int32_t Mark() const override;
    // Inflates up to `count` bytes. Damaged data ends the stream early (0 from then on), without an exception.
    std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override;

    // Whether the deflate stream's own end marker was reached: a stream cut short never reaches it.
    bool ReachedStreamEnd() const { return ended_; }
    // Compressed bytes zlib consumed from the source.
    std::uint32_t CompressedBytesConsumed() const { return static_cast<std::uint32_t>(stream_.total_in); }

private:
    z_stream stream_{};
    bool initialized_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::uint32_t produced_ = 0;
    SmartPtr<ReadStream> source_;
    unsigned char buffer_[1024];
};

SmartPtr<ZipInputStream> OpenZipInputStream(SmartPtr<ReadStream> source);

}  // namespace kpx::zippy
