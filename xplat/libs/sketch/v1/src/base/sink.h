#pragma once
// Where the drawing-file writer sends its bytes.

namespace base {

class Sink {
public:
    virtual ~Sink() = default;
    // Accepts the bytes in [begin, end).
    virtual void write(const unsigned char* begin, const unsigned char* end) = 0;
    // Passes on whatever is held back.
    virtual void flush() = 0;
};

}  // namespace base
