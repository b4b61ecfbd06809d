#pragma once
// Readers and writers of exact byte counts and little-endian numbers.

#include <cstdint>
#include <vector>

#include "framework/Classes/model/zippy/impl/stream.h"

namespace kpx::zippy {

class ZipReadStreamHelper {
public:
    explicit ZipReadStreamHelper(SmartPtr<ReadStream> stream) : stream_(std::move(stream)) {}
    // ZippyException "I/O error: read failure" when fewer bytes arrive.
    void Read(void* buffer, std::uint32_t count);
    std::uint16_t ReadUint16();
    std::uint32_t ReadUint32();

private:
    SmartPtr<ReadStream> stream_;
};

class ZipWriteStreamHelper {
public:
    explicit ZipWriteStreamHelper(SmartPtr<WriteStream> stream) : stream_(std::move(stream)) {}
    // ZippyException "I/O error: Write failure" when the stream takes fewer bytes.
    void Write(const void* bytes, std::uint32_t count);
    void WriteUint16(std::uint16_t value);
    void WriteUint32(std::uint32_t value);

private:
    SmartPtr<WriteStream> stream_;
};

// Fills the whole vector from the stream; ZippyException "I/O error" when fewer bytes arrive.
void ReadBufferNoFail(ReadStream* stream, std::vector<char>& buffer);
void ReadBufferNoFail(ReadStream* stream, std::vector<std::uint8_t>& buffer);

inline std::uint16_t LittleEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLittleEndian16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLittleEndian32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kpx::zippy
