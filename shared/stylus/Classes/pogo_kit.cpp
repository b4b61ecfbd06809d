#include "shared/stylus/Classes/pogo_kit.h"

namespace {
// Main thread only, like the rest of the stylus layer.
T1PogoKit& installedPogoKit() {
    static T1PogoKit kit;
    return kit;
}
}  // namespace

std::shared_ptr<T1PogoManager> T1PogoManager::pogoManagerWithDelegate(std::weak_ptr<T1PogoDelegate> delegate) {
    return installedPogoKit() ? installedPogoKit()(std::move(delegate)) : nullptr;
}

void setPogoKit(T1PogoKit kit) { installedPogoKit() = std::move(kit); }
