/*
 * Copies incoming bytes into one fixed block and empties it into the downstream sink whenever it
 * fills, so between calls at least one byte is free.
 */
#include "xplat/libs/sketch/v1/src/base/buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace base {

// A zero capacity becomes one, since write() could never advance without room.
Buffer::Buffer(Sink* sink, unsigned long capacity)
    : sink_(sink), start_(new unsigned char[capacity == 0 ? 1 : capacity]), position_(start_),
      end_(start_ + (capacity == 0 ? 1 : capacity)) {}

Buffer::~Buffer() { delete[] start_; }

void Buffer::write(const unsigned char* begin, const unsigned char* end) {
    // With capacity 4 and nothing held, ten bytes go on as 4 and 4, and 2 stay.
    while (begin < end) {
        const std::size_t n = std::min<std::size_t>(end_ - position_, end - begin);
        std::memcpy(position_, begin, n);
        position_ += n;
        begin += n;
        if (position_ == end_) {
            // Reset before passing on, so a throwing sink leaves the buffer consistent.
            position_ = start_;
            sink_->write(start_, end_);
        }
    }
}

void Buffer::flush() {
    if (position_ > start_) {
        unsigned char* held = position_;
        position_ = start_;
        sink_->write(start_, held);
    }
    sink_->flush();
}

}  // namespace base
