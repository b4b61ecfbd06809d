#pragma once
// Numbers in text, always with a '.' decimal point: a program that sets its locale from the
// environment must still write and read files that any other program can read.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The shortest text that reads back as the same value ("0.1", "3", "-2.5e-07").
std::string formatNumber(double value);
std::string formatNumber(float value);
// Fixed notation with the given digits after the point ("%.*f" in the "C" locale).
std::string formatFixed(double value, int decimals);

// A whole-text parse: leading and trailing blanks are not accepted, nor a '+' sign.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// Reads a number at the start of `text` like strtod in the "C" locale: skips leading white
// space, accepts an optional sign, and sets `consumed` to the characters used (0 when there is
// no number, and then returns 0).
double readDouble(std::string_view text, std::size_t& consumed);
float readFloat(std::string_view text, std::size_t& consumed);

}  // namespace base
