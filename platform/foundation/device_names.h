#pragma once
// The device's maker and model, as texts shown to the user (a conflict copy's name carries them): the
// machine's vendor and product names where the system exposes them, a fixed text otherwise.

#include <optional>
#include <string>

namespace ns {

std::string deviceManufacturerName();
std::string deviceModelName();

// Replaces both names until called again with nothing (the system's names again).
void setDeviceNamesForTesting(std::optional<std::string> manufacturer, std::optional<std::string> model);

}  // namespace ns
