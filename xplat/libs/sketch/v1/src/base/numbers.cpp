/*
 * Converts floating-point numbers to and from text through to_chars and from_chars, which ignore
 * the locale. Formatting reports failure as an empty string. Parsing comes in two forms: a strict
 * one that must use up the whole text, and a prefix reader that tells the caller where the number
 * ended, so text can be read piece by piece.
 */
#include "xplat/libs/sketch/v1/src/base/numbers.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace base {

namespace {

template <class T>
std::string shortest(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

template <class T>
std::optional<T> parseWhole(std::string_view text) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // Text such as "2.5mm" fails because end stops before last. A number out of range is refused
    // here, whereas readPrefix answers with infinity or zero.
    if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
    return value;
}

template <class T>
T readPrefix(std::string_view text, std::size_t& consumed) {
    consumed = 0;
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // from_chars takes '-' but not '+'.
    if (start < text.size() && text[start] == '+') {
        ++start;
        // Without this test "+-5" would be read as -5.
        if (start < text.size() && text[start] == '-') return T(0);
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    T value{};
    auto [end, ec] = std::from_chars(first, last, value);
    // With no number found, consumed stays 0 even if blanks or a plus were skipped.
    if (end == first) return T(0);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value unset; answer as strtod does: overflow gives an infinity of
        // the number's sign, underflow (a negative exponent) gives zero.
        const std::string_view number(first, std::size_t(end - first));
        // The exponent's sign decides: "1e999" gives infinity, "-1e999" minus infinity and
        // "1e-999" zero.
        const auto e = number.find_first_of("eE");
        const bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        const T inf = std::numeric_limits<T>::infinity();
        value = underflow ? T(0) : (*first == '-' ? -inf : inf);
    }
    // Counted from the start of text, so " +2.5x" gives 5.
    consumed = static_cast<std::size_t>(end - text.data());
    return value;
}

}  // namespace

std::string formatNumber(double value) { return shortest(value); }
std::string formatNumber(float value) { return shortest(value); }

std::string formatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so up to 201 decimals fit along with
    // sign and point.
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::optional<double> parseDouble(std::string_view text) { return parseWhole<double>(text); }
std::optional<float> parseFloat(std::string_view text) { return parseWhole<float>(text); }

double readDouble(std::string_view text, std::size_t& consumed) { return readPrefix<double>(text, consumed); }
float readFloat(std::string_view text, std::size_t& consumed) { return readPrefix<float>(text, consumed); }

}  // namespace base
