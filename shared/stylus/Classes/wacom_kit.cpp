#include "shared/stylus/Classes/wacom_kit.h"

namespace {
// Main thread only, like the rest of the stylus layer.
WacomKit& installedWacomKit() {
    static WacomKit kit;
    return kit;
}
}  // namespace

std::shared_ptr<WacomManager> WacomManager::getManager() { return installedWacomKit() ? installedWacomKit()() : nullptr; }

void setWacomKit(WacomKit kit) { installedWacomKit() = std::move(kit); }
