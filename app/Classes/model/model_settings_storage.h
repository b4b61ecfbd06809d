#pragma once
// The typed key/value store of the application's settings and remembered tool state. The base class
// answers every operation neutrally (no key, the default back, nothing stored); the standard storage
// writes through to the standard user defaults, the memory storage keeps values in a dictionary.
//
// Every typed read first asks hasKey(): an absent key gives the default passed in, exactly. Floats and
// doubles are kept in the user defaults as text made with a printf format ("%3.1f" unless another is
// given), so the format decides the precision kept; the text is written and read the same way in every
// process locale.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

class ModelSettingsStorage {
public:
    static std::shared_ptr<ModelSettingsStorage> standardSettingsStorage();
    static std::shared_ptr<ModelSettingsStorage> memorySettingsStorage();

    virtual ~ModelSettingsStorage() = default;

    virtual void synchronize() {}
    virtual bool hasKey(const std::string& key) { return false; }

    std::optional<std::string> stringForKeyDefaultValue(const std::string& key, std::optional<std::string> defaultValue);
    std::int32_t integerForKeyDefaultValue(const std::string& key, std::int32_t defaultValue);
    float floatForKeyDefaultValue(const std::string& key, float defaultValue);
    double doubleForKeyDefaultValue(const std::string& key, double defaultValue);
    bool boolForKeyDefaultValue(const std::string& key, bool defaultValue);
    // The stored property-list object, or null.
    virtual ns::Value objectForKey(const std::string& key) { return {}; }

    // No text removes the key.
    virtual void setStringForKey(const std::optional<std::string>& value, const std::string& key) {}
    virtual void setIntegerForKey(std::int32_t value, const std::string& key) {}
    virtual void setFloatForKey(float value, const std::string& key) {}
    virtual void setFloatForKeyFormatSpecifier(float value, const std::string& key, const std::string& format) {}
    virtual void setDoubleForKey(double value, const std::string& key) {}
    virtual void setDoubleForKeyFormatSpecifier(double value, const std::string& key, const std::string& format) {}
    virtual void setBoolForKey(bool value, const std::string& key) {}
    // A null value removes the key.
    virtual void setObjectForKey(const ns::Value& value, const std::string& key) {}

protected:
    // Reads of a key known to be present.
    virtual std::optional<std::string> readString(const std::string& key, const std::optional<std::string>& fallback) {
        return fallback;
    }
    virtual std::int32_t readInteger(const std::string& key, std::int32_t fallback) { return fallback; }
    virtual float readFloat(const std::string& key, float fallback) { return fallback; }
    virtual double readDouble(const std::string& key, double fallback) { return fallback; }
    virtual bool readBool(const std::string& key, bool fallback) { return fallback; }
};

namespace settings_text {
// The number at the start of a text as the platform's floatValue and doubleValue read it: leading
// white space skipped, the longest decimal prefix taken, 0 when there is none. Locale-independent.
double leadingNumber(const std::string& text);
// The platform's boolValue of a text: "Y", "y", "T", "t" or a digit 1 to 9 after white space, a sign
// and zeros.
bool leadingBool(const std::string& text);
}  // namespace settings_text
