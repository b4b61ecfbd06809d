/*
 * Reads typed values from a decoded JSON dictionary, converting between numbers and strings where
 * the requested type allows it. The public readers look the key up through entry, test the value's
 * type and write the output only when they will return true. A caller can therefore preset a
 * default and ignore the return value, as Photo::Create does. Whole numbers are clamped to the
 * range of int, not wrapped.
 */
#include "assetkit/source/network/json_readers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace assetra::mui::cloud {

namespace {

// The pointer leads into the dictionary itself, so it must not be kept beyond a change to it.
const ns::Value* entry(const ns::Dictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

// A number's text as the platform's number objects write it: integers without a point, reals in their
// shortest exact form.
std::string numberText(const ns::Value& number) {
    if (number.isReal()) {
        const double real = number.realValue();
        // A whole real prints like an integer: 3.0 gives "3", while 3.5 falls through and gives
        // "3.5". The bound keeps the cast within long long, and NaN and the infinities fail the
        // first test.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 1e15)
            return std::to_string(static_cast<long long>(real));
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, real).ptr;
        // to_chars writes no terminating zero, so the end pointer sets the length.
        return std::string(buffer, end);
    }
    return std::to_string(number.integerValue());
}

int intFromNumber(const ns::Value& number) {
    if (number.isReal()) {
        const double real = number.realValue();
        // NaN is the one value unequal to itself. It would pass both range tests below, and
        // converting it to int is undefined.
        if (!(real == real)) return 0;
        // Tested before the cast, which is undefined out of range. Values in between are cut
        // toward zero: -2.9 gives -2.
        if (real >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        if (real <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        return static_cast<int>(real);
    }
    const std::int64_t integer = number.integerValue();
    // Compared while still 64 bits wide, so 3000000000 gives 2147483647 and does not wrap to a
    // negative number.
    if (integer > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (integer < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(integer);
}

// The string's leading integer after white space, as the platform's intValue reads it; clamped.
int intFromText(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n') ++begin;
    char* end = nullptr;
    // Parsing stops at the first character that does not fit: "42px" gives 42 and "abc" gives 0.
    // Text too large for long long comes back as that type's limit, which the next lines clamp to
    // int.
    const long long parsed = std::strtoll(begin, &end, 10);
    if (parsed > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (parsed < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(parsed);
}

}  // namespace

bool GetStringValue(const ns::Dictionary& dictionary, const std::string& key, std::string& value) {
    const ns::Value* found = entry(dictionary, key);
    if (!found) return false;
    if (found->isNumber()) {
        value = numberText(*found);
        return true;
    }
    // An empty string counts as missing, so Photo::Create also rejects a hit whose "url" is there
    // but empty.
    if (found->isString() && !found->stringValue().empty()) {
        value = found->stringValue();
        return true;
    }
    return false;
}

bool GetArrayValue(const ns::Dictionary& dictionary, const std::string& key, ns::Array& value) {
    const ns::Value* found = entry(dictionary, key);
    if (!found || !found->isArray()) return false;
    value = found->arrayValue();
    return true;
}

bool GetDictionaryValue(const ns::Dictionary& dictionary, const std::string& key, ns::Dictionary& value) {
    const ns::Value* found = entry(dictionary, key);
    if (!found || !found->isDictionary()) return false;
    value = found->dictionaryValue();
    return true;
}

bool GetIntValue(const ns::Dictionary& dictionary, const std::string& key, int& value) {
    const ns::Value* found = entry(dictionary, key);
    if (!found) return false;
    if (found->isNumber()) {
        value = intFromNumber(*found);
        return true;
    }
    if (found->isString() && !found->stringValue().empty()) {
        value = intFromText(found->stringValue());
        return true;
    }
    return false;
}

bool GetBoolValue(const ns::Dictionary& dictionary, const std::string& key, bool& value) {
    const ns::Value* found = entry(dictionary, key);
    if (!found) return false;
    if (found->isNumber()) {
        // A real is compared as it is, without truncation, so 0.5 counts as true.
        value = found->isReal() ? found->realValue() != 0 : found->integerValue() != 0;
        return true;
    }
    // "0", or another single character such as "y", gives false and still succeeds. Longer text
    // such as "true" fails and leaves the output alone.
    if (found->isString() && found->stringValue().size() == 1) {
        value = found->stringValue() == "1";
        return true;
    }
    return false;
}

}  // namespace assetra::mui::cloud
