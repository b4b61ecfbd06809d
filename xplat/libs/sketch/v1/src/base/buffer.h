#pragma once
// A write buffer in front of another sink: bytes are passed on in whole buffers, and on flush.

#include <memory>

#include "xplat/libs/sketch/v1/src/base/sink.h"

namespace base {

class Buffer : public Sink {
public:
    // The downstream sink is not owned. The capacity must be at least one byte; allocation
    // failure throws std::bad_alloc.
    Buffer(Sink* sink, unsigned long capacity);
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // Frees the storage without flushing: bytes still held are dropped.
    ~Buffer() override;

    // A write that fills the buffer exactly reaches the downstream sink at once.
    void write(const unsigned char* begin, const unsigned char* end) override;
    // Passes on the held bytes (if any), then flushes the downstream sink in either case.
    void flush() override;

    unsigned long held() const { return static_cast<unsigned long>(position_ - start_); }

private:
    Sink* sink_;
    unsigned char* start_;
    unsigned char* position_;
    unsigned char* end_;
};

}  // namespace base
