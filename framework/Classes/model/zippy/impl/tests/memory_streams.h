#pragma once
// In-memory streams for the zip library's tests: a seekable byte vector that can be told to stop
// taking bytes (a full disk in miniature), and a reader over bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <zlib.h>

#include "framework/Classes/model/zippy/impl/stream.h"

namespace kpx::zippy::testing {

class MemoryWriteStream : public WriteStream {
public:
    explicit MemoryWriteStream(std::size_t capacity = std::numeric_limits<std::size_t>::max()) : capacity_(capacity) {}
    // No clamping here: a position past the end is kept, and the next write fills the gap with
    // zeros through resize. The result of base + offset must not be negative.
    void Seek(std::int32_t offset, Origin origin) override {
        std::int64_t base = origin == kFromCurrent ? position_ : origin == kFromEnd ? bytes.size() : 0;
        position_ = static_cast<std::size_t>(base + offset);
    }
    std::int32_t Mark() const override { return static_cast<std::int32_t>(position_); }
    // The capacity limits the absolute position, not the bytes written so far, so overwriting
    // earlier bytes still works on a full stream. With capacity 100 and position 98, a write of 5
    // stores 2 and returns 2.
    std::uint32_t WriteBytes(const void* data, std::uint32_t count) override {
        std::size_t room = position_ >= capacity_ ? 0 : capacity_ - position_;
        std::uint32_t take = static_cast<std::uint32_t>(std::min<std::size_t>(count, room));
        if (bytes.size() < position_ + take) bytes.resize(position_ + take);
        if (take) std::memcpy(bytes.data() + position_, data, take);
        position_ += take;
        return take;
    }
    std::vector<std::uint8_t> bytes;

private:
    std::size_t capacity_;
    std::size_t position_ = 0;
};

class MemoryReadStream : public ReadStream {
public:
    explicit MemoryReadStream(std::vector<std::uint8_t> data) : bytes_(std::move(data)) {}
    void Seek(std::int32_t offset, Origin origin) override {
        std::int64_t base = origin == kFromCurrent ? position_ : origin == kFromEnd ? bytes_.size() : 0;
        // Keeps position_ within 0 and the size, so the subtraction in ReadBytes cannot wrap
        // around.
        position_ = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, bytes_.size()));
    }
    std::int32_t Mark() const override { return static_cast<std::int32_t>(position_); }
    std::uint32_t ReadBytes(void* buffer, std::uint32_t count) override {
        std::uint32_t take = static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes_.size() - position_));
        if (take) std::memcpy(buffer, bytes_.data() + position_, take);
        position_ += take;
        return take;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Inflates raw deflate data with zlib directly, independent of the library's own inflater.
// Returns false when the data is not one complete raw deflate stream.
inline bool RawInflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    z_stream s{};
    // Negative window bits tell zlib to expect raw deflate data, without zlib header or checksum.
    if (inflateInit2(&s, -15) != Z_OK) return false;
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    out.clear();
    int result;
    do {
        unsigned char chunk[4096];
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        result = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    } while (result == Z_OK);
    // Truncated input leaves the loop with a result other than Z_STREAM_END, and bytes left over
    // after the stream end fail the second condition.
    bool whole = result == Z_STREAM_END && s.avail_in == 0;
    inflateEnd(&s);
    return whole;
}

inline std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Bytes that compress somewhat, like a drawing file: repeated text with varying numbers.
inline std::vector<std::uint8_t> SampleBytes(std::size_t size, unsigned seed = 1) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    // The sequence depends on the seed alone, so a test can call this twice and compare. The last
    // piece is cut to hit the exact size.
    std::uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        std::string piece = "<Path data=\"M " + std::to_string(x % 3600) + " " + std::to_string((x >> 8) % 3600) + "\"/>\n";
        for (char c : piece) {
            if (out.size() == size) break;
            out.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return out;
}

}  // namespace kpx::zippy::testing
