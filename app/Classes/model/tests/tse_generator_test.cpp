/*
 * Compares the bytes TSEGenerator writes for swatches with tables written out by hand. A file is a
 * 12-byte header, a 10-byte group start and 28 bytes for each colour, and the offsets in the tests
 * follow from these sizes.
 */
#include "app/Classes/model/tse_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Values must lie between 0 and 255, since the cast keeps the low eight bits.
ns::Data bytes(std::initializer_list<int> values) {
    ns::Data data;
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
    return data;
}

// The range must lie within the data, so the tests assert the file's size before they cut pieces
// out of it.
ns::Data slice(const ns::Data& data, std::size_t from, std::size_t count) {
    return ns::Data(data.begin() + static_cast<long>(from), data.begin() + static_cast<long>(from + count));
}

// The last byte is one more than the number of colours: 6 for five, 2 for one and 1 for none.
const ns::Data kHeaderOfFive = bytes({0x54, 0x53, 0x45, 0x46, 0, 1, 0, 0, 0, 0, 0, 6});
const ns::Data kGroupStart = bytes({0xC0, 0x01, 0, 0, 0, 4, 0, 1, 0, 0});
const ns::Data kColorPrefix = bytes({0, 1, 0, 0, 0, 0x16, 0, 1, 0, 0, 0x52, 0x47, 0x42, 0x20});

TEST(TSEGeneratorTest, FiveSwatchesGiveTheWholeFileByteForByte) {
    std::vector<KPXColorValuePtr> colors;
    for (int i = 0; i < 5; ++i) colors.push_back(KPXColorValue::colorWithRedGreenBlue(1.0f, 0.5f, 0.0f));
    const ns::Data file = TSEGenerator::generateOutput(colors);
    // 12 + 10 + 5 * 28 = 162.
    ASSERT_EQ(file.size(), 162u);
    EXPECT_EQ(slice(file, 0, 12), kHeaderOfFive);
    EXPECT_EQ(slice(file, 12, 10), kGroupStart);
    const ns::Data components = bytes({0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    for (std::size_t block = 0; block < 5; ++block) {
        // Block 4 starts at 22 + 112 = 134 and ends with the file at 162.
        const std::size_t at = 22 + 28 * block;
        EXPECT_EQ(slice(file, at, 14), kColorPrefix) << "block " << block;
        EXPECT_EQ(slice(file, at + 14, 14), components) << "block " << block;
    }
}

TEST(TSEGeneratorTest, ComponentsAreBigEndianFloatsAfterConversionToRGB) {
    struct Case {
        KPXColorValuePtr color;
        ns::Data expected;
    } cases[] = {
        {KPXColorValue::colorWithRedGreenBlue(1.0f, 0.5f, 0.0f), bytes({0x3F, 0x80, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 2})},
        // Hue 0, full saturation and brightness: pure red.
        {KPXColorValue::colorWithHueSaturationBrightness(0.0f, 1.0f, 1.0f),
         bytes({0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})},
        {KPXColorValue::colorWithRedGreenBlue(0.25f, 0.0f, 1.0f), bytes({0x3E, 0x80, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 2})},
    };
    for (const auto& c : cases) {
        const ns::Data file = TSEGenerator::generateOutput({c.color});
        // One colour gives 22 + 28 = 50 bytes.
        ASSERT_EQ(file.size(), 50u);
        EXPECT_EQ(slice(file, 8, 4), bytes({0, 0, 0, 2}));
        EXPECT_EQ(slice(file, 22, 14), kColorPrefix);
        EXPECT_EQ(slice(file, 36, 14), c.expected) << c.color->description();
    }
}

TEST(TSEGeneratorTest, EmptyArrayGivesHeaderAndGroupStartOnly) {
    const ns::Data file = TSEGenerator::generateOutput({});
    ASSERT_EQ(file.size(), 22u);
    EXPECT_EQ(slice(file, 0, 12), bytes({0x54, 0x53, 0x45, 0x46, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(slice(file, 12, 10), kGroupStart);
}

TEST(TSEGeneratorTest, NamesAreUTF16BigEndianWithTerminator) {
    ns::Data data;
    // The generator writes into the caller's data, which is why the test can read the result from
    // there.
    TSEGenerator generator(data);
    generator.writeDataStart();
    generator.writeUTF16("A\xC3\xA9");  // "Aé"
    generator.writeDataEnd();
    // The leading 8 is the number of bytes between start and end: two for the length and six for
    // three 16-bit units. The length 3 includes the terminator.
    EXPECT_EQ(data, bytes({0, 0, 0, 8, 0, 3, 0, 0x41, 0, 0xE9, 0, 0}));
}

}  // namespace
