/*
 * Turns streams that may deliver fewer bytes than asked into exact reads, and stores 16- and
 * 32-bit numbers as little-endian bytes whatever the machine's own order. Reads repeat until the
 * count is met, and an empty read before that throws ZippyException. A write is tried once, and a
 * short one throws.
 */
#include "framework/Classes/model/zippy/impl/stream_helpers.h"

#include "framework/Classes/model/zippy/impl/zippy_exception.h"

namespace kpx::zippy {

void ZipReadStreamHelper::Read(void* buffer, std::uint32_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        // A short read is no error: if 10 bytes are wanted and 6 arrive, the next call asks for 4
        // at out + 6.
        std::uint32_t got = stream_->ReadBytes(out + done, count - done);
        if (got == 0) throw ZippyException("I/O error: read failure");
        done += got;
    }
}

std::uint16_t ZipReadStreamHelper::ReadUint16() {
    std::uint8_t bytes[2];
    Read(bytes, 2);
    return LittleEndian16(bytes);
}

std::uint32_t ZipReadStreamHelper::ReadUint32() {
    std::uint8_t bytes[4];
    Read(bytes, 4);
    return LittleEndian32(bytes);
}

void ZipWriteStreamHelper::Write(const void* bytes, std::uint32_t count) {
    if (count == 0) return;
    if (stream_->WriteBytes(bytes, count) < count) throw ZippyException("I/O error: Write failure");
}

void ZipWriteStreamHelper::WriteUint16(std::uint16_t value) {
    std::uint8_t bytes[2];
    PutLittleEndian16(bytes, value);
    Write(bytes, 2);
}

void ZipWriteStreamHelper::WriteUint32(std::uint32_t value) {
    std::uint8_t bytes[4];
    PutLittleEndian32(bytes, value);
    Write(bytes, 4);
}

namespace {

// The vector's size sets how much is read, so callers size it first; an empty one never touches
// the stream.
template <class Byte>
void FillFrom(ReadStream* stream, std::vector<Byte>& buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        std::uint32_t got = stream->ReadBytes(buffer.data() + done, static_cast<std::uint32_t>(buffer.size() - done));
        if (got == 0) throw ZippyException("I/O error");
        done += got;
    }
}

}  // namespace

void ReadBufferNoFail(ReadStream* stream, std::vector<char>& buffer) { FillFrom(stream, buffer); }
void ReadBufferNoFail(ReadStream* stream, std::vector<std::uint8_t>& buffer) { FillFrom(stream, buffer); }

}  // namespace kpx::zippy
