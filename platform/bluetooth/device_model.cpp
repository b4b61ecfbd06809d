/*
 * Answers with the test override if one is set, otherwise with a model chosen by whether a pen
 * tablet is present.
 */
#include "platform/bluetooth/device_model.h"

#include <mutex>

#include "platform/bluetooth/pen_tablet.h"

namespace cb {

namespace {
std::mutex overrideMutex;
std::optional<std::string> modelOverride;
}  // namespace

std::string hardwareModel() {
    {
        std::lock_guard lock(overrideMutex);
        // An empty string still counts as an override.
        if (modelOverride) return *modelOverride;
    }
    return isPenTabletPresent() ? kPenTabletHardwareModel : kDesktopHardwareModel;
}

void setHardwareModelForTesting(std::optional<std::string> model) {
    std::lock_guard lock(overrideMutex);
    modelOverride = std::move(model);
}

}  // namespace cb
