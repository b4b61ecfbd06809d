#pragma once
// Settings kept in a dictionary for the life of the storage (the model store made in memory uses it).
// Property-list objects and the floats and doubles written with a format of their own are not kept:
// those operations keep the base class's neutral behaviour.

#include "app/Classes/model/model_settings_storage.h"

class MemorySettingsStorage : public ModelSettingsStorage {
public:
    bool hasKey(const std::string& key) override;

    void setStringForKey(const std::optional<std::string>& value, const std::string& key) override;
    void setIntegerForKey(std::int32_t value, const std::string& key) override;
    void setFloatForKey(float value, const std::string& key) override;
    void setDoubleForKey(double value, const std::string& key) override;
    void setBoolForKey(bool value, const std::string& key) override;

protected:
    std::optional<std::string> readString(const std::string& key, const std::optional<std::string>& fallback) override;
    std::int32_t readInteger(const std::string& key, std::int32_t fallback) override;
    float readFloat(const std::string& key, float fallback) override;
    double readDouble(const std::string& key, double fallback) override;
    bool readBool(const std::string& key, bool fallback) override;

private:
    double number(const std::string& key) const;

    ns::Dictionary storage_;
};
