/*
 * Turns a list of colours into one big-endian byte buffer that only ever grows at its end, apart
 * from the block lengths. The static entry point owns the buffer and lends it to a short-lived
 * generator, which writes the header, the group block and then the colours in the order given. A
 * block's length is not known until its body is written, so it is first reserved and later filled
 * in at the one remembered position. Blocks therefore cannot nest, and each start must be followed
 * by its own end before the next.
 */
#include "app/Classes/model/tse_generator.h"

#include <bit>

#include "platform/foundation/strings.h"

namespace {
constexpr std::uint32_t kMagic = 0x54534546;  // "TSEF"
constexpr std::uint32_t kVersion = 0x00010000;  // 1.0
constexpr std::uint16_t kGroupStart = 0xC001;
constexpr std::uint16_t kColorEntry = 0x0001;
constexpr std::uint32_t kModelRGB = 0x52474220;  // "RGB "
constexpr std::uint16_t kColorTypeNormal = 2;
}  // namespace

ns::Data TSEGenerator::generateOutput(const std::vector<KPXColorValuePtr>& colors) {
    ns::Data data;
    data.reserve(1024);
    TSEGenerator(data).generate(colors);
    return data;
}

TSEGenerator::TSEGenerator(ns::Data& data) : data_(data) {}

void TSEGenerator::generate(const std::vector<KPXColorValuePtr>& colors) {
    writeU32(kMagic);
    writeU32(kVersion);
    // The group-start block counts as a block too, so three colours give a count of 4 and an empty
    // list gives 1.
    writeU32(static_cast<std::uint32_t>(colors.size() + 1));

    writeU16(kGroupStart);
    writeDataStart();
    writeUTF16("");
    writeDataEnd();

    const KPXColorSpacePtr rgb = KPXColorSpace::defaultRGB();
    for (const auto& color : colors) {
        KPXColorValuePtr value = color;
        // The three components written below are read as RGB, so a colour held in another space is
        // converted first. Entries must not be null.
        if (value->colorSpace() != rgb) value = rgb->convert(*value);
        writeU16(kColorEntry);
        writeDataStart();
        writeUTF16("");
        writeU32(kModelRGB);
        for (int i = 0; i < 3; ++i) writeFloat(value->component(i));
        writeU16(kColorTypeNormal);
        writeDataEnd();
    }
}

void TSEGenerator::writeDataStart() {
    startPos_ = static_cast<std::uint32_t>(data_.size());
    writeU32(0);
}

void TSEGenerator::writeDataEnd() {
    // The 4 bytes of the placeholder are not part of the length: with the placeholder at 14 and
    // the buffer grown to 38, the length is 20.
    const std::uint32_t length = static_cast<std::uint32_t>(data_.size()) - startPos_ - 4;
    // Most significant byte first, by shifts of 24, 16, 8 and 0, to match what writeU32 appends.
    for (int i = 0; i < 4; ++i) data_[startPos_ + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

void TSEGenerator::writeU16(std::uint16_t value) {
    data_.push_back(static_cast<std::uint8_t>(value >> 8));
    data_.push_back(static_cast<std::uint8_t>(value));
}

void TSEGenerator::writeU32(std::uint32_t value) {
    writeU16(static_cast<std::uint16_t>(value >> 16));
    writeU16(static_cast<std::uint16_t>(value));
}

void TSEGenerator::writeFloat(float value) { writeU32(std::bit_cast<std::uint32_t>(value)); }

void TSEGenerator::writeUTF16(const std::string& text) {
    const std::u16string units = ns::toUtf16(text);
    // The count includes the terminator, so a text of two units is written as 3, the two units and
    // 0, 8 bytes in all. A character outside the basic plane counts as two units.
    writeU16(static_cast<std::uint16_t>(units.size() + 1));
    for (char16_t unit : units) writeU16(static_cast<std::uint16_t>(unit));
    writeU16(0);
}
