#pragma once
// Screens: the main screen and any external ones. The host sets their sizes and scales and connects or
// disconnects external screens, which posts the platform's notifications with the screen as object.

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

namespace ui {

inline constexpr const char* ScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* ScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";
// The height of the status bar, which the application frame leaves out while the bar shows.
inline constexpr double StatusBarHeight = 20;

// A display mode: its size in pixels.
struct ScreenMode {
    cg::Size size;
    double pixelAspectRatio = 1;
    bool operator==(const ScreenMode& o) const { return size == o.size && pixelAspectRatio == o.pixelAspectRatio; }
};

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

    // The modes the screen offers, in the order it lists them; without modes set by the host, its one mode
    // of its size in pixels.
    std::vector<ScreenMode> availableModes() const;
    // The mode in use: the one last chosen, else the screen's own size in pixels. Choosing a mode resizes
    // the screen to it (in points at the screen's scale); a mode the screen does not offer is ignored.
    ScreenMode currentMode() const;
    void setCurrentMode(const ScreenMode& mode);
    // The screen this one shows a copy of, when the system mirrors it; null otherwise.
    std::shared_ptr<Screen> mirroredScreen() const { return mirrored_.lock(); }

    // For hosts.
    void setSize(cg::Size size) { bounds_ = cg::Rect(0, 0, size.width, size.height); }
    void setAvailableModes(std::vector<ScreenMode> modes) { modes_ = std::move(modes); }
    void setMirroredScreen(const std::shared_ptr<Screen>& screen) { mirrored_ = screen; }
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
    std::vector<ScreenMode> modes_;
    std::optional<ScreenMode> currentMode_;
    std::weak_ptr<Screen> mirrored_;
};

using ScreenPtr = std::shared_ptr<Screen>;

}  // namespace ui
