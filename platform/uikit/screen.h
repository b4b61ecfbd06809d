#pragma once
// Screens: the main screen and any external ones. The host sets their sizes and scales and connects or
// disconnects external screens, which posts the platform's notifications with the screen as object.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

namespace ui {

inline constexpr const char* ScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* ScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";
// The height of the status bar, which the application frame leaves out while the bar shows.
inline constexpr double StatusBarHeight = 20;

class Screen : public ns::Object {
public:
    // A tablet-sized screen, 1024 × 768 points at scale 1, until the host says otherwise.
    static std::shared_ptr<Screen> mainScreen();
    // The main screen first, then the connected external screens.
    static std::vector<std::shared_ptr<Screen>> screens();

    static std::shared_ptr<Screen> make(cg::Size size, double scale);
    Screen(cg::Size size, double scale) : bounds_(0, 0, size.width, size.height), scale_(scale) {}

    cg::Rect bounds() const { return bounds_; }
    // The bounds without the status bar, when the status bar is shown.
    cg::Rect applicationFrame() const;
    double scale() const { return scale_; }
    double refreshRate() const { return refreshRate_; }

    // For hosts.
    void setSize(cg::Size size) { bounds_ = cg::Rect(0, 0, size.width, size.height); }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
    void setRefreshRate(double hz) { refreshRate_ = hz; }
    static void connectScreen(const std::shared_ptr<Screen>& screen);
    static void disconnectScreen(const std::shared_ptr<Screen>& screen);
    // Back to one default main screen (tests).
    static void resetForTesting();

private:
    cg::Rect bounds_;
    double scale_ = 1;
    double refreshRate_ = 60;
};

using ScreenPtr = std::shared_ptr<Screen>;

}  // namespace ui
