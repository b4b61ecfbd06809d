#pragma once
// Reads decimal numbers from a text as the platform's scanner does: the characters of a skip set are
// passed over before each number; a number is an optional sign, digits with an optional fraction and
// an optional exponent, read the same in every process locale.

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/Classes/model/kpx_xml_document_parser.h"

class KPXFloatScanner {
public:
    KPXFloatScanner(std::string_view text, KPXCharacterSet skipped);

    // The next number; false (and nothing consumed but skipped characters) when none starts here.
    // Numbers beyond the float range read as infinities of their sign.
    bool scanFloat(float& value);
    // True when only skipped characters are left.
    bool isAtEnd();

private:
    void skip();

    std::u32string text_;
    KPXCharacterSet skipped_;
    std::size_t position_ = 0;
};
