#pragma once
// Base64 with the standard alphabet of RFC 4648.

#include <cstddef>
#include <string>

#include "platform/foundation/value.h"

class KPXBase64Encoding {
public:
    // Padded with "=" to a multiple of 4 characters; the line length is ignored (no line breaks).
    static std::string encode(const ns::Data& data, std::size_t lineLength = 0);
    // Characters outside the alphabet are skipped; the first "=" ends the text. Trailing groups of two
    // or three characters give one or two bytes, padded or not.
    static ns::Data decode(const std::string& text);
};
