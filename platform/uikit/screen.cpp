/*
 * Keeps the process-wide list of screens and works out their frames and display modes. The first
 * entry is the main screen, and disconnecting cannot remove it. Bounds are held in points and
 * modes in pixels, with the scale converting between them. Connecting and disconnecting change the
 * list before they post, so observers already see the new list.
 */
#include "platform/uikit/screen.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"

namespace ui {

namespace {
std::vector<ScreenPtr>& all() {
    static std::vector<ScreenPtr> screens{Screen::make({1024, 768}, 1)};
    return screens;
}
}  // namespace

ScreenPtr Screen::make(cg::Size size, double scale) { return std::make_shared<Screen>(size, scale); }
ScreenPtr Screen::mainScreen() { return all().front(); }
// Returns a copy, so a caller can loop over it while screens connect or disconnect.
std::vector<ScreenPtr> Screen::screens() { return all(); }

cg::Rect Screen::applicationFrame() const {
    bool barShown = !Application::sharedApplication()->isStatusBarHidden();
    if (!barShown) return bounds_;
    // A height of 768 becomes 748, starting at y 20; the maximum keeps a very short screen from
    // getting a negative height.
    return cg::Rect(0, StatusBarHeight, bounds_.size.width, std::max(0.0, bounds_.size.height - StatusBarHeight));
}

std::vector<ScreenMode> Screen::availableModes() const {
    if (!modes_.empty()) return modes_;
    return {ScreenMode{cg::Size{bounds_.size.width * scale_, bounds_.size.height * scale_}}};
}

ScreenMode Screen::currentMode() const {
    if (currentMode_) return *currentMode_;
    return ScreenMode{cg::Size{bounds_.size.width * scale_, bounds_.size.height * scale_}};
}

void Screen::setCurrentMode(const ScreenMode& mode) {
    auto modes = availableModes();
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return;
    currentMode_ = mode;
    // Pixels back to points: a 2048 × 1536 mode at scale 2 gives bounds of 1024 × 768.
    setSize(cg::Size{mode.size.width / scale_, mode.size.height / scale_});
}

void Screen::connectScreen(const ScreenPtr& screen) {
    if (!screen || std::find(all().begin(), all().end(), screen) != all().end()) return;
    all().push_back(screen);
    ns::NotificationCenter::defaultCenter()->post(ScreenDidConnectNotification, screen);
}

void Screen::disconnectScreen(const ScreenPtr& screen) {
    auto it = std::find(all().begin(), all().end(), screen);
    if (it == all().end() || it == all().begin()) return;  // the main screen stays
    all().erase(it);
    ns::NotificationCenter::defaultCenter()->post(ScreenDidDisconnectNotification, screen);
}

void Screen::resetForTesting() { all() = {Screen::make({1024, 768}, 1)}; }

}  // namespace ui
