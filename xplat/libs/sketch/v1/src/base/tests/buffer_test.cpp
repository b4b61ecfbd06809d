/*
 * Feeds a small buffer in front of a recording sink and checks which writes reach the sink, with
 * what sizes, and when. The sink logs its calls in order and collects the bytes, so block
 * boundaries and content are checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/buffer.h"

namespace base {
namespace {

// Records each write's size and the flushes.
struct RecordingSink : Sink {
    std::vector<std::string> calls;
    std::string bytes;
    void write(const unsigned char* begin, const unsigned char* end) override {
        calls.push_back("write " + std::to_string(end - begin));
        bytes.append(begin, end);
    }
    void flush() override { calls.push_back("flush"); }
};

std::vector<unsigned char> bytes(std::size_t n) {
    std::vector<unsigned char> v(n);
    // The product is cut to 8 bits; as 7 is odd, the values repeat only after 256 bytes, so lost
    // or reordered bytes show.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7);
    return v;
}

// With capacity 4, a full block leaves at once: 3 then 1 gives one write of 4, and 9 gives 4, 4
// and a held 1. Flushing an empty buffer passes on the flush without a write of zero bytes.
TEST(Buffer, PassesWholeBuffersAndHoldsTheRest) {
    struct Case {
        std::vector<std::size_t> writes;
        std::vector<std::string> before, afterFlush;
    } cases[] = {
        {{4}, {"write 4"}, {"write 4", "flush"}},
        {{5}, {"write 4"}, {"write 4", "write 1", "flush"}},
        {{3}, {}, {"write 3", "flush"}},
        {{3, 1}, {"write 4"}, {"write 4", "flush"}},
        {{9}, {"write 4", "write 4"}, {"write 4", "write 4", "write 1", "flush"}},
        {{}, {}, {"flush"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        Buffer buffer(&sink, 4);
        std::string expected;
        for (std::size_t n : c.writes) {
            auto data = bytes(n);
            buffer.write(data.data(), data.data() + n);
            expected.append(data.begin(), data.end());
        }
        EXPECT_EQ(sink.calls, c.before);
        buffer.flush();
        EXPECT_EQ(sink.calls, c.afterFlush);
        EXPECT_EQ(sink.bytes, expected);
        EXPECT_EQ(buffer.held(), 0u);
    }
}

TEST(Buffer, DestructionDropsHeldBytes) {
    RecordingSink sink;
    {
        // Ten bytes fit in the buffer, so none are passed on. The destructor does not flush; an
        // owner that wants the bytes must call flush() first.
        Buffer buffer(&sink, 4096);
        auto data = bytes(10);
        buffer.write(data.data(), data.data() + 10);
    }
    EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
}  // namespace base
