#pragma once
// A window: the root view of one layer tree, shown on a screen at a level. Several windows may exist; the
// key window gets keyboard focus. Touches from the host enter through sendTouches.

#include <memory>
#include <vector>

#include "platform/quartz/compositor.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view.h"

namespace ui {

using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

inline constexpr const char* WindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* WindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";
inline constexpr const char* WindowDidBecomeVisibleNotification = "UIWindowDidBecomeVisibleNotification";
inline constexpr const char* WindowDidBecomeHiddenNotification = "UIWindowDidBecomeHiddenNotification";

class Window : public View {
public:
    // Windows start hidden, as on the platform; makeKeyAndVisible shows one.
    static std::shared_ptr<Window> make(const cg::Rect& frame);
    explicit Window(const cg::Rect& frame);
    ~Window() override;

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel level) { level_ = level; }
    ScreenPtr screen() const { return screen_; }
    void setScreen(ScreenPtr screen);

    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();

    // The controller whose view fills the window; the view becomes the window's only content view.
    void setRootViewController(ResponderPtr controller, ViewPtr view);
    ResponderPtr rootViewController() const { return rootController_; }

    std::shared_ptr<Responder> nextResponder() const override;

    // Touches from the host: the changed touches, in window coordinates, with their phases set. New touches
    // are hit-tested here; the tap count follows taps close in time and place.
    void sendTouches(const TouchSet& changed, double timestamp);
    // Every touch currently on the window.
    const TouchSet& activeTouches() const { return touches_; }

    // The visible windows of a screen from back to front: by level, windows of one level in the order
    // they were made. A host composites them in this order into the screen's one picture.
    static std::vector<std::shared_ptr<Window>> visibleWindowsOnScreen(const ScreenPtr& screen);
    // The window a new touch at a point of the screen goes to: the frontmost visible window containing
    // the point that lets touches in (an alert's dimmed backdrop takes them from the windows beneath).
    static std::shared_ptr<Window> windowAtScreenPoint(const ScreenPtr& screen, cg::Point point);

    // The window's picture: lays out and redraws what changed. Windows at the normal level are drawn over
    // black; windows above it leave what they do not paint transparent, for the screen's composition.
    ca::Compositor& compositor() { return compositor_; }
    cg::Rect renderFrame(double time);

private:
    WindowLevel level_ = WindowLevelNormal;
    ScreenPtr screen_;
    ResponderPtr rootController_;
    ViewPtr rootView_;
    ca::Compositor compositor_;
    bool blockedByExclusiveTouch(const Touch& touch) const;

    TouchSet touches_;
    TouchSet ignored_;  // touches kept from every view by an exclusive-touch view, until they end
    double lastTapTime_ = -1e9;
    cg::Point lastTapPoint_;
    int lastTapCount_ = 0;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
