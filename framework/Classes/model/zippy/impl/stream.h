#pragma once
// The abstract byte streams every part of the zip library reads from and writes to.

#include <cstdint>

#include "framework/Classes/model/zippy/impl/ref_counted_object.h"

namespace kpx::zippy {

class Stream : public RefCountedObject {
public:
    enum Origin : int { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    ~Stream() override = default;
    virtual void Seek(std::int32_t offset, Origin origin) = 0;
    // The current position.
    virtual std::int32_t Mark() const = 0;
};

class ReadStream : public Stream {
public:
    // Returns the number of bytes read; 0 at the end.
    virtual std::uint32_t ReadBytes(void* buffer, std::uint32_t count) = 0;
};

class WriteStream : public Stream {
public:
    // Returns the number of bytes taken.
    virtual std::uint32_t WriteBytes(const void* bytes, std::uint32_t count) = 0;
};

}  // namespace kpx::zippy
