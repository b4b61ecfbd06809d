#pragma once
// Writes a palette as a swatch-exchange file ("colortheme.tse"), so that a page's colours travel with
// it to other products: the header "TSEF" 1.0 with a block count, one group-start block, then one
// RGB colour block per colour. Big-endian throughout; every name is empty. Never read back.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/value.h"

class TSEGenerator {
public:
    static ns::Data generateOutput(const std::vector<KPXColorValuePtr>& colors);

    // Appends to the buffer, which must outlive the generator.
    explicit TSEGenerator(ns::Data& data);

    void generate(const std::vector<KPXColorValuePtr>& colors);

    // A block's length: a placeholder, then the bytes written since, over it.
    void writeDataStart();
    void writeDataEnd();
    void writeU16(std::uint16_t value);
    void writeU32(std::uint32_t value);
    void writeFloat(float value);
    // The UTF-16 length plus one, the UTF-16 big-endian characters, a 0 terminator.
    void writeUTF16(const std::string& text);

private:
    ns::Data& data_;
    std::uint32_t startPos_ = 0;
};
