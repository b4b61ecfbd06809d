#include "shared/stylus/Classes/jot_kit.h"

namespace {
// Main thread only, like the rest of the stylus layer.
JotKit& installedJotKit() {
    static JotKit kit;
    return kit;
}
}  // namespace

std::shared_ptr<JotStylusManager> JotStylusManager::sharedInstance() {
    return installedJotKit() ? installedJotKit()() : nullptr;
}

JotTouchPtr JotTouch::jotTouchFor(const ui::TouchPtr& touch) {
    auto kit = JotStylusManager::sharedInstance();
    return kit && touch ? kit->jotTouchFor(touch) : nullptr;
}

void setJotKit(JotKit kit) { installedJotKit() = std::move(kit); }
