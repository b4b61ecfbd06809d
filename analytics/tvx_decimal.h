#pragma once
// A decimal number as the lifetime value keeps it: exact base-ten digits (so 0.1 + 0.2 is 0.3), written and
// read as plain decimal text, with a not-a-number state for text that is no number.

#include <optional>
#include <string>
#include <string_view>

class TVXDecimal {
public:
    TVXDecimal() = default;
    static TVXDecimal fromInteger(long long value);
    // "12", "-3.50", "+.5", "1e3", "2.5E-2"; anything else (also "", "nan", more than 38 significant
    // digits) is not a number.
    static TVXDecimal fromString(std::string_view text);
    static TVXDecimal notANumber();

    bool isNotANumber() const { return nan_; }
    bool isNegative() const { return !nan_ && mantissa_ < 0; }
    // Plain decimal text without exponent or trailing zeros ("0.3", "-12", "1000"); "NaN" when not a number.
    std::string stringValue() const;

    // Not a number when either side is, or when the exact sum does not fit.
    friend TVXDecimal operator+(const TVXDecimal& a, const TVXDecimal& b);
    friend bool operator==(const TVXDecimal& a, const TVXDecimal& b);

private:
    static TVXDecimal make(__int128 mantissa, int exponent);
    void normalize();

    bool nan_ = false;
    __int128 mantissa_ = 0;  // value = mantissa * 10^exponent
    int exponent_ = 0;
};
