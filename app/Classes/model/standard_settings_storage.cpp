/*
 * Reads and writes settings in the standard user defaults, which are fetched anew on each call.
 * Strings, integers, booleans and objects pass almost straight through. Floats and doubles take a
 * detour: every setter for them ends in setDoubleForKeyFormatSpecifier, which stores text, and the
 * read methods parse that text again. The format chosen on writing therefore limits the precision
 * that can be read back.
 */
#include "app/Classes/model/standard_settings_storage.h"

#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"

namespace {

// One decimal is kept: 12.34 is stored as "12.3", and 0.04 as "0.0", which reads back as 0. Values
// that need more have to be written with a format of their own.
constexpr const char* kDefaultNumberFormat = "%3.1f";

std::shared_ptr<ns::UserDefaults> defaults() { return ns::UserDefaults::standard(); }

}  // namespace

void StandardSettingsStorage::synchronize() { defaults()->synchronize(); }

bool StandardSettingsStorage::hasKey(const std::string& key) { return !defaults()->objectForKey(key).isNull(); }

ns::Value StandardSettingsStorage::objectForKey(const std::string& key) {
    if (!hasKey(key)) return {};
    return defaults()->objectForKey(key);
}

std::optional<std::string> StandardSettingsStorage::readString(const std::string& key, const std::optional<std::string>&) {
    return defaults()->stringForKey(key);
}

std::int32_t StandardSettingsStorage::readInteger(const std::string& key, std::int32_t) {
    // setIntegerForKey takes 32-bit values, so whatever it stored survives this narrowing.
    return static_cast<std::int32_t>(defaults()->integerForKey(key));
}

// A float or double key holding no text (a dictionary, say) reads as 0: the key exists.
float StandardSettingsStorage::readFloat(const std::string& key, float) {
    return static_cast<float>(settings_text::leadingNumber(defaults()->stringForKey(key).value_or("")));
}

double StandardSettingsStorage::readDouble(const std::string& key, double) {
    return settings_text::leadingNumber(defaults()->stringForKey(key).value_or(""));
}

bool StandardSettingsStorage::readBool(const std::string& key, bool) { return defaults()->boolForKey(key); }

void StandardSettingsStorage::setStringForKey(const std::optional<std::string>& value, const std::string& key) {
    if (value) {
        defaults()->setString(*value, key);
    } else {
        // No value removes the key, which keeps "not set" distinct from a stored empty string.
        defaults()->removeObjectForKey(key);
    }
}

void StandardSettingsStorage::setIntegerForKey(std::int32_t value, const std::string& key) {
    defaults()->setInteger(value, key);
}

void StandardSettingsStorage::setFloatForKey(float value, const std::string& key) {
    setFloatForKeyFormatSpecifier(value, key, kDefaultNumberFormat);
}

void StandardSettingsStorage::setFloatForKeyFormatSpecifier(float value, const std::string& key, const std::string& format) {
    // Widening a float to double is exact, so both types can share one formatting path.
    setDoubleForKeyFormatSpecifier(static_cast<double>(value), key, format);
}

void StandardSettingsStorage::setDoubleForKey(double value, const std::string& key) {
    setDoubleForKeyFormatSpecifier(value, key, kDefaultNumberFormat);
}

// ns::format writes a point for decimals in every locale, so the stored text reads back anywhere.
void StandardSettingsStorage::setDoubleForKeyFormatSpecifier(double value, const std::string& key,
                                                            const std::string& format) {
    defaults()->setObject(ns::Value(ns::format(format, value)), key);
}

void StandardSettingsStorage::setBoolForKey(bool value, const std::string& key) { defaults()->setBool(value, key); }

void StandardSettingsStorage::setObjectForKey(const ns::Value& value, const std::string& key) {
    defaults()->setObject(value, key);
}
