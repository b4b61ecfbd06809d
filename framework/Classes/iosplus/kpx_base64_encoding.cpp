/*
 * Converts bytes to Base64 text and back by way of a 24-bit group held in an integer. Encoding
 * cuts three bytes into four 6-bit digits and pads the remainder; decoding gathers digits until
 * four are pending, then writes three bytes. Neither direction keeps state between calls.
 */
#include "framework/Classes/iosplus/kpx_base64_encoding.h"

#include <cstdint>

#include "platform/foundation/base64_alphabet.h"

std::string KPXBase64Encoding::encode(const ns::Data& data, std::size_t) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // The first byte is the most significant: 4D 61 6E becomes the digits 19, 22, 5 and 46.
        const std::uint32_t group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text += ns::kBase64Alphabet[(group >> 18) & 63];
        text += ns::kBase64Alphabet[(group >> 12) & 63];
        text += ns::kBase64Alphabet[(group >> 6) & 63];
        text += ns::kBase64Alphabet[group & 63];
    }
    const std::size_t left = data.size() - i;
    if (left > 0) {
        // Missing bytes count as zero bits: a lone 4D gives the digits 19 and 16, then two "=".
        const std::uint32_t group = (data[i] << 16) | (left == 2 ? data[i + 1] << 8 : 0);
        text += ns::kBase64Alphabet[(group >> 18) & 63];
        text += ns::kBase64Alphabet[(group >> 12) & 63];
        text += left == 2 ? ns::kBase64Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

ns::Data KPXBase64Encoding::decode(const std::string& text) {
    ns::Data bytes;
    // The extra 2 covers an unpadded tail: 7 characters give up to 3 + 2 bytes.
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int pending = 0;
    for (unsigned char c : text) {
        if (c == '=') break;
        const int value = ns::base64DigitValue(c);
        // A skipped character does not count as pending, so a line break may fall inside a group.
        if (value < 0) continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++pending == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            pending = 0;
        }
    }
    // Unpadded text used to lose its last one or two bytes here; a trailing group now gives them
    // whether or not "=" follows it. A lone character carries less than a byte and gives nothing.
    if (pending == 2) {
        // Two digits hold 12 bits, of which the low 4 are filler: 19 and 16 give 1232, and 1232 >>
        // 4 is 4D again.
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (pending == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}
