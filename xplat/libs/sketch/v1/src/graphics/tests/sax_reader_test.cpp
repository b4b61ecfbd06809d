/*
 * Writes small XML files, parses them with a reader that collects attribute values, and compares
 * these with the expected text.
 */
#include "xplat/libs/sketch/v1/src/graphics/sax_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace graphics {
namespace {

class AttributeReader : public sax::Reader {
public:
    void startElement(const char*, const char** attributes) override {
        // The array alternates names and values and ends with a null name; the array pointer
        // itself may be null. Values are copied into strings, so they outlast the parser's
        // buffers.
        for (const char** a = attributes; a && a[0]; a += 2) values.push_back(a[1]);
    }
    void error() override { failed = true; }
    std::vector<std::string> values;
    bool failed = false;
};

// libxml2 hands an attribute's "&amp;" on as "&#38;": the reader gives the character back, once, so a
// value that itself spells "&#38;" keeps it.
TEST(SaxReaderTest, AttributeValuesComeBackAsWritten) {
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a &amp; b", "a & b"},
        {"&amp;&amp;", "&&"},
        {"&amp;#38;", "&#38;"},
        {"x&amp;", "x&"},
        {"&lt;&amp;&gt;", "<&>"},
    };
    for (const auto& c : cases) {
        const std::string folder = testing::makeFolder();
        // The second attribute is the same in each case and shows that decoding one value leaves
        // its neighbour intact. For "&amp;#38;" the parser hands on "&#38;#38;", and one
        // replacement gives "&#38;".
        testing::writeText(folder + "a.xml", std::string("<a v=\"") + c.written + "\" w=\"&amp;\"/>");
        AttributeReader reader;
        ASSERT_TRUE(reader.parseFile(folder + "a.xml", false, false));
        EXPECT_FALSE(reader.failed) << c.written;
        EXPECT_EQ(reader.values, (std::vector<std::string>{c.read, "&"})) << c.written;
    }
}

}  // namespace
}  // namespace graphics
