/*
 * Answers the maker and model names by taking a test's override when one is set and otherwise
 * reading the firmware's text from sysfs. Placeholder or missing text gives way to a fixed
 * fallback. The two overrides share one mutex, which is released before the file is read.
 */
#include "platform/foundation/device_names.h"

#include <fstream>
#include <mutex>

#include "platform/foundation/strings.h"

namespace ns {
namespace {

// Function-local statics are built on first use, so the names can be asked for while other globals
// are still being initialised.
std::mutex& namesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& manufacturerOverride() {
    static std::optional<std::string> value;
    return value;
}

std::optional<std::string>& modelOverride() {
    static std::optional<std::string> value;
    return value;
}

// Firmware tables often hold placeholders instead of names; those say nothing to a user.
bool isPlaceholder(const std::string& text) {
    const std::string lower = lowercased(text);
    return lower.empty() || lower == "to be filled by o.e.m." || lower == "default string" ||
           lower == "system product name" || lower == "system manufacturer" || lower == "not specified" ||
           lower == "none";
}

std::string firmwareName(const char* file, const char* fallback) {
    std::ifstream in(std::string("/sys/class/dmi/id/") + file);
    std::string line;
    if (in && std::getline(in, line)) {
        // Trimming comes first, because the placeholder test compares whole strings: "None " must
        // become "None" to match.
        line = trimmingWhitespaceAndNewlines(line);
        if (!isPlaceholder(line)) return line;
    }
    return fallback;
}

}  // namespace

std::string deviceManufacturerName() {
    {
        std::lock_guard lock(namesMutex());
        if (manufacturerOverride()) return *manufacturerOverride();
    }
    return firmwareName("sys_vendor", "Linux");
}

std::string deviceModelName() {
    {
        std::lock_guard lock(namesMutex());
        if (modelOverride()) return *modelOverride();
    }
    return firmwareName("product_name", "Computer");
}

void setDeviceNamesForTesting(std::optional<std::string> manufacturer, std::optional<std::string> model) {
    std::lock_guard lock(namesMutex());
    manufacturerOverride() = std::move(manufacturer);
    modelOverride() = std::move(model);
}

}  // namespace ns
