#include "shared/stylus/Classes/wacom_kit.h"

namespace {
// Main thread only, like the rest of the stylus layer.
WacomKit& installedKit() {
    static WacomKit kit;
    return kit;
}
}  // namespace

std::shared_ptr<WacomManager> WacomManager::getManager() { return installedKit() ? installedKit()() : nullptr; }

void setWacomKit(WacomKit kit) { installedKit() = std::move(kit); }
