/*
 * Reads numbers one after another from a text that the constructor turns into UTF-32, so positions
 * count code points. Each scan passes over skipped characters, copies the longest number it can
 * find into an ASCII buffer and has the standard library convert it. The shared position moves
 * past a number only when the conversion succeeds, so a caller can loop until a scan fails and
 * then ask whether the end was reached.
 */
#include "framework/Classes/iosplus/kpx_float_scanner.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/foundation/strings.h"

namespace {

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

KPXFloatScanner::KPXFloatScanner(std::string_view text, KPXCharacterSet skipped)
    : text_(ns::toUtf32(text)), skipped_(skipped) {}

void KPXFloatScanner::skip() {
    while (position_ < text_.size() && skipped_ && skipped_(text_[position_])) ++position_;
}

bool KPXFloatScanner::scanFloat(float& value) {
    skip();
    std::string number;
    // Scanning runs on a local index; a failure therefore leaves position_ at the first character
    // that was not skipped.
    std::size_t i = position_;
    if (i < text_.size() && (text_[i] == U'+' || text_[i] == U'-')) number += char(text_[i++]);
    std::size_t digits = 0;
    while (i < text_.size() && isDigit(text_[i])) number += char(text_[i++]), ++digits;
    if (i < text_.size() && text_[i] == U'.') {
        number += '.';
        ++i;
        while (i < text_.size() && isDigit(text_[i])) number += char(text_[i++]), ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while
    // "-" and "." are not.
    if (digits == 0) return false;
    if (i < text_.size() && (text_[i] == U'e' || text_[i] == U'E')) {
        // The exponent is read ahead on its own index: "2em" yields 2 and leaves "em" unread.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text_.size() && (text_[j] == U'+' || text_[j] == U'-')) exponent += char(text_[j++]);
        std::size_t exponentDigits = 0;
        while (j < text_.size() && isDigit(text_[j])) exponent += char(text_[j++]), ++exponentDigits;
        // An "e" without digits is not part of the number.
        if (exponentDigits > 0) {
            number += exponent;
            i = j;
        }
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    const char* begin = number.c_str() + (number[0] == '+' ? 1 : 0);
    double parsed = 0;
    const auto result = std::from_chars(begin, number.c_str() + number.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double's range: too small when the exponent is negative, too large otherwise.
        const bool tiny = number.find("e-") != std::string::npos;
        // "-1e400" becomes negative infinity and "1e-400" becomes 0; the sign is kept in both
        // cases.
        parsed = std::copysign(tiny ? 0.0 : HUGE_VAL, number[0] == '-' ? -1.0 : 1.0);
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = static_cast<float>(parsed);
    position_ = i;
    return true;
}

// Moves past trailing skipped characters, which changes nothing for a later scan since that would
// skip them first.
bool KPXFloatScanner::isAtEnd() {
    skip();
    return position_ == text_.size();
}
