#pragma once
// Streams a caller hands the HTTP layer: a request body read from a source of its own, and a response body
// written to a sink of its own.

#include <cstddef>
#include <cstdint>

namespace assetra::network {

class InputStream {
public:
    virtual ~InputStream() = default;
    virtual void Open() {}
    // Up to `capacity` bytes into `buffer`: how many were read, 0 at the end, negative when reading failed.
    virtual long long Read(std::uint8_t* buffer, std::size_t capacity) = 0;
    virtual void Close() {}
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual bool IsOpen() const = 0;
    // Called at every answer, before any piece of its body, and again when a piece finds the stream
    // closed: a stream that empties itself here holds exactly the body of the last answer.
    virtual void Open() = 0;
    // False when the bytes could not all be taken.
    virtual bool Write(const std::uint8_t* bytes, std::size_t length) = 0;
    virtual void Close() = 0;
};

}  // namespace assetra::network
