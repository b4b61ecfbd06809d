/*
 * Holds each setting as a typed value in a dictionary and converts on reading, so a key may be
 * written as one type and read as another. The read methods look the key up directly and ignore
 * their fallback; they rely on the base class having checked hasKey() first.
 */
#include "app/Classes/model/memory_settings_storage.h"

#include <limits>

bool MemorySettingsStorage::hasKey(const std::string& key) { return storage_.count(key) != 0; }

// Text is parsed by its leading number, so a stored "2.5 px" reads as 2.5.
double MemorySettingsStorage::number(const std::string& key) const {
    const ns::Value& value = storage_.at(key);
    if (value.isString()) return settings_text::leadingNumber(value.stringValue());
    return value.realValue();
}

std::optional<std::string> MemorySettingsStorage::readString(const std::string& key, const std::optional<std::string>&) {
    const ns::Value& value = storage_.at(key);
    // A stored number is not turned into text: the caller gets no string, and not its default
    // either.
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

std::int32_t MemorySettingsStorage::readInteger(const std::string& key, std::int32_t) {
    const ns::Value& value = storage_.at(key);
    const double n = value.isInteger() ? double(value.integerValue()) : number(key);
    // NaN and values outside the range must be caught before the cast, which would be undefined
    // for them. So 3e9 gives 2147483647, while 2.9 is cut to 2 and -2.9 to -2.
    if (!(n == n)) return 0;
    if (n >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    if (n <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(n);
}

float MemorySettingsStorage::readFloat(const std::string& key, float) { return static_cast<float>(number(key)); }

double MemorySettingsStorage::readDouble(const std::string& key, double) { return number(key); }

bool MemorySettingsStorage::readBool(const std::string& key, bool) {
    const ns::Value& value = storage_.at(key);
    if (value.isString()) return settings_text::leadingBool(value.stringValue());
    return value.realValue() != 0;
}

void MemorySettingsStorage::setStringForKey(const std::optional<std::string>& value, const std::string& key) {
    if (value) {
        storage_[key] = ns::Value(*value);
    } else {
        // With the key gone, hasKey() is false and later reads give the caller's default again.
        storage_.erase(key);
    }
}

void MemorySettingsStorage::setIntegerForKey(std::int32_t value, const std::string& key) { storage_[key] = ns::Value(value); }

void MemorySettingsStorage::setFloatForKey(float value, const std::string& key) { storage_[key] = ns::Value(value); }

void MemorySettingsStorage::setDoubleForKey(double value, const std::string& key) { storage_[key] = ns::Value(value); }

void MemorySettingsStorage::setBoolForKey(bool value, const std::string& key) { storage_[key] = ns::Value(value); }
