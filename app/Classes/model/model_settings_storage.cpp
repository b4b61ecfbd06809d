/*
 * Puts one presence check in front of every typed read, then hands the key to the virtual read of
 * the concrete storage. The text helpers below turn stored strings into numbers and booleans by
 * hand, working on code points and std::from_chars, so the process locale has no influence.
 */
#include "app/Classes/model/model_settings_storage.h"

#include <charconv>
#include <cmath>

#include "app/Classes/model/memory_settings_storage.h"
#include "app/Classes/model/standard_settings_storage.h"
#include "platform/foundation/strings.h"

std::shared_ptr<ModelSettingsStorage> ModelSettingsStorage::standardSettingsStorage() {
    return std::make_shared<StandardSettingsStorage>();
}

std::shared_ptr<ModelSettingsStorage> ModelSettingsStorage::memorySettingsStorage() {
    return std::make_shared<MemorySettingsStorage>();
}

std::optional<std::string> ModelSettingsStorage::stringForKeyDefaultValue(const std::string& key,
                                                                          std::optional<std::string> defaultValue) {
    if (!hasKey(key)) return defaultValue;
    // From here the default is only a hint to the concrete storage, which may ignore it: the
    // memory storage gives no string for a key that holds a number.
    return readString(key, defaultValue);
}

std::int32_t ModelSettingsStorage::integerForKeyDefaultValue(const std::string& key, std::int32_t defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return readInteger(key, defaultValue);
}

float ModelSettingsStorage::floatForKeyDefaultValue(const std::string& key, float defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return readFloat(key, defaultValue);
}

double ModelSettingsStorage::doubleForKeyDefaultValue(const std::string& key, double defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return readDouble(key, defaultValue);
}

bool ModelSettingsStorage::boolForKeyDefaultValue(const std::string& key, bool defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return readBool(key, defaultValue);
}

namespace settings_text {

namespace {

// Returns the text's size when it is all white space, so callers must check the bound before
// reading at the result.
std::size_t skipSpace(const std::u32string& text) {
    std::size_t i = 0;
    while (i < text.size() && ns::isWhitespaceOrNewline(text[i])) ++i;
    return i;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// Collects a clean number in a separate string and converts that. For " +12.5e3px" it gathers
// "12.5e3" and returns 12500; the trailing letters are never looked at.
double leadingNumber(const std::string& utf8) {
    const std::u32string text = ns::toUtf32(utf8);
    std::size_t i = skipSpace(text);
    std::string number;
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
        // Only a minus is copied, because std::from_chars does not accept a leading plus.
        if (text[i] == U'-') number += '-';
        ++i;
    }
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-"
    // give 0.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) number += char(text[i++]), ++digits;
    if (i < text.size() && text[i] == U'.') {
        number += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) number += char(text[i++]), ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == U'e' || text[i] == U'E')) {
        // The exponent is gathered apart and added only once it has a digit, so "3e" and "3e+"
        // still read as 3.
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == U'+' || text[j] == U'-')) exponent += char(text[j++]);
        std::size_t exponentDigits = 0;
        while (j < text.size() && isDigit(text[j])) exponent += char(text[j++]), ++exponentDigits;
        if (exponentDigits > 0) number += exponent;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value untouched when the number does not fit, so an overflow such as
    // "1e999" has to be turned into infinity here, with the sign taken from the gathered text.
    if (result.ec == std::errc::result_out_of_range) return number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return value;
}

bool leadingBool(const std::string& utf8) {
    const std::u32string text = ns::toUtf32(utf8);
    std::size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == U'Y' || text[i] == U'y' || text[i] == U'T' || text[i] == U't')) return true;
    // After one optional sign and any zeros a digit 1 to 9 must follow: "-007" is true, while "0",
    // "+" and "no" are false.
    if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) ++i;
    while (i < text.size() && text[i] == U'0') ++i;
    return i < text.size() && text[i] >= U'1' && text[i] <= U'9';
}

}  // namespace settings_text
