/*
 * Keeps exact base-ten numbers as a 128-bit whole mantissa and a power of ten, parses them from
 * text and writes them back. Numbers are built through make, whose normalize gives each value a
 * single form; comparison and the exponent limits of the parser rely on that form. Input or
 * scaling beyond the limits yields the not-a-number state instead of a rounded value, and addition
 * passes that state on.
 */
#include "analytics/tvx_decimal.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kMaxDigits = 38;
// 10^38, just below the largest __int128 (about 1.7e38).
constexpr __int128 kLimit = [] {
    __int128 v = 1;
    for (int i = 0; i < kMaxDigits; ++i) v *= 10;
    return v;
}();

// Keeps v * 10 strictly inside 10^38 in size: 10^37 - 1 passes, 10^37 does not. It has to run
// before the multiplication, because signed overflow is undefined.
bool timesTenFits(__int128 v) { return v < kLimit / 10 && v > -kLimit / 10; }

}  // namespace

TVXDecimal TVXDecimal::make(__int128 mantissa, int exponent) {
    TVXDecimal d;
    d.mantissa_ = mantissa;
    d.exponent_ = exponent;
    d.normalize();
    return d;
}

TVXDecimal TVXDecimal::fromInteger(long long value) { return make(value, 0); }

TVXDecimal TVXDecimal::notANumber() {
    TVXDecimal d;
    d.nan_ = true;
    return d;
}

void TVXDecimal::normalize() {
    if (nan_) return;
    // Zero divides by ten without remainder for ever, so it must leave before the loop; its
    // exponent is reset so that 0 and 0.00 compare equal.
    if (mantissa_ == 0) {
        exponent_ = 0;
        return;
    }
    while (mantissa_ % 10 == 0) {
        mantissa_ /= 10;
        ++exponent_;
    }
}

TVXDecimal TVXDecimal::fromString(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    __int128 mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool sawDigit = false;
    auto addDigit = [&](char c) {
        sawDigit = true;
        if (mantissa == 0 && c == '0') return true;  // leading zeros are not significant
        // Trailing zeros count too, so 1 followed by 38 zeros is refused although 1e38 is
        // accepted.
        if (++digits > kMaxDigits) return false;
        mantissa = mantissa * 10 + (c - '0');
        return true;
    };
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (!addDigit(text[i])) return notANumber();
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (!addDigit(text[i])) return notANumber();
            // Zeros right after the point lower the exponent though they add no digit: 0.001 gives
            // mantissa 1 and exponent -3.
            --exponent;
        }
    }
    if (!sawDigit) return notANumber();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        if (i >= text.size()) return notANumber();
        long value = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            value = value * 10 + (text[i] - '0');
            // Stops long before value or the int cast could overflow, however many digits follow.
            if (value > 1000) return notANumber();
        }
        exponent += negativeExponent ? -static_cast<int>(value) : static_cast<int>(value);
    }
    if (i != text.size()) return notANumber();
    TVXDecimal d = make(negative ? -mantissa : mantissa, exponent);
    // Text would need more digits than the kept exactness allows.
    if (d.exponent_ > kMaxDigits || d.exponent_ < -2 * kMaxDigits) return notANumber();
    return d;
}

std::string TVXDecimal::stringValue() const {
    if (nan_) return "NaN";
    __int128 magnitude = mantissa_ < 0 ? -mantissa_ : mantissa_;
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    std::reverse(digits.begin(), digits.end());
    std::string out = mantissa_ < 0 ? "-" : "";
    if (exponent_ >= 0) {
        out += digits;
        if (mantissa_ != 0) out.append(static_cast<std::size_t>(exponent_), '0');
        return out;
    }
    // Mantissa 5 with exponent -3 takes the first branch and gives 0.005; 12345 with exponent -2
    // takes the second and gives 123.45.
    std::size_t fraction = static_cast<std::size_t>(-exponent_);
    if (digits.size() <= fraction) {
        out += "0.";
        out.append(fraction - digits.size(), '0');
        out += digits;
    } else {
        out += digits.substr(0, digits.size() - fraction);
        out += ".";
        out += digits.substr(digits.size() - fraction);
    }
    return out;
}

TVXDecimal operator+(const TVXDecimal& a, const TVXDecimal& b) {
    if (a.nan_ || b.nan_) return TVXDecimal::notANumber();
    __int128 x = a.mantissa_;
    __int128 y = b.mantissa_;
    // Both sides are brought to the smaller exponent: 20 + 1.5 is 2e1 + 15e-1, so 2 becomes 200
    // and the sum 215e-1 is 21.5.
    int exponent = std::min(a.exponent_, b.exponent_);
    for (int e = a.exponent_; e > exponent; --e) {
        if (!timesTenFits(x)) return TVXDecimal::notANumber();
        x *= 10;
    }
    for (int e = b.exponent_; e > exponent; --e) {
        if (!timesTenFits(y)) return TVXDecimal::notANumber();
        y *= 10;
    }
    __int128 sum = x + y;
    if (sum >= kLimit || sum <= -kLimit) return TVXDecimal::notANumber();
    return TVXDecimal::make(sum, exponent);
}

bool operator==(const TVXDecimal& a, const TVXDecimal& b) {
    // Two not-a-number values are equal here, unlike floating-point NaN.
    if (a.nan_ || b.nan_) return a.nan_ == b.nan_;
    return a.mantissa_ == b.mantissa_ && a.exponent_ == b.exponent_;
}
