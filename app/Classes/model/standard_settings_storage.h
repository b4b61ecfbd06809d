/*
 * Declares the settings storage that sits on the standard user defaults. Callers write through the
 * public setters, while the protected read methods supply the typed reads behind the base class.
 */
#pragma once
// Settings kept in the standard user defaults, so they survive relaunches. Floats and doubles are
// stored as formatted text; integers and booleans as numbers.

#include "app/Classes/model/model_settings_storage.h"

// The class has no fields, so every instance works on the same stored values and a write through
// one is seen by the others.
class StandardSettingsStorage : public ModelSettingsStorage {
public:
    void synchronize() override;
    bool hasKey(const std::string& key) override;
    ns::Value objectForKey(const std::string& key) override;

    void setStringForKey(const std::optional<std::string>& value, const std::string& key) override;
    void setIntegerForKey(std::int32_t value, const std::string& key) override;
    void setFloatForKey(float value, const std::string& key) override;
    // The format is applied to a single double, so it must hold exactly one floating-point
    // conversion, such as "%3.1f".
    void setFloatForKeyFormatSpecifier(float value, const std::string& key, const std::string& format) override;
    void setDoubleForKey(double value, const std::string& key) override;
    void setDoubleForKeyFormatSpecifier(double value, const std::string& key, const std::string& format) override;
    void setBoolForKey(bool value, const std::string& key) override;
    void setObjectForKey(const ns::Value& value, const std::string& key) override;

protected:
    // The implementations of these five read methods do not use the fallback; what they return
    // comes from the defaults alone.
    std::optional<std::string> readString(const std::string& key, const std::optional<std::string>& fallback) override;
    std::int32_t readInteger(const std::string& key, std::int32_t fallback) override;
    float readFloat(const std::string& key, float fallback) override;
    double readDouble(const std::string& key, double fallback) override;
    bool readBool(const std::string& key, bool fallback) override;
};
