#include "shared/stylus/Classes/jot_kit.h"

namespace {
// Main thread only, like the rest of the stylus layer.
JotKit& installedKit() {
    static JotKit kit;
    return kit;
}
}  // namespace

std::shared_ptr<JotStylusManager> JotStylusManager::sharedInstance() {
    return installedKit() ? installedKit()() : nullptr;
}

JotTouchPtr JotTouch::jotTouchFor(const ui::TouchPtr& touch) {
    auto kit = JotStylusManager::sharedInstance();
    return kit && touch ? kit->jotTouchFor(touch) : nullptr;
}

void setJotKit(JotKit kit) { installedKit() = std::move(kit); }
