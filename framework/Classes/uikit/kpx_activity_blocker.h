#pragma once
// The framework's wait overlay: a window of its own over the whole screen with a large spinner in a band
// across the middle, an optional message under it and an optional cancel button around it. At most one
// exists; it is driven through the class functions, which ignore calls while nothing is shown. Screens
// that must wait until no blocker is up observe "isShowing" on `classObject()`.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

class KPXActivityBlocker : public ui::ViewController {
public:
    // The class as an observable object: "isShowing".
    static const std::shared_ptr<ns::ClassObject>& classObject();
    static bool isShowing();
    // How long a new blocker's content stays invisible (seconds).
    static double delay();

    // Styles: 0 plain, 1 with a dark square behind the spinner, 2 dimmed screen, 3 both.
    static void showStyle(int style);
    static void show(const ui::WindowPtr& window);
    static void showStyleInWindow(int style, const ui::WindowPtr& window);
    static void hide();
    static void showMessage(const std::string& message);
    static void setMessageWidth(float width);
    static void showCancelButton(const std::string& title, std::function<void()> action);
    static void handleOrientationChanged();

    // The live blocker and its window, or null.
    static std::shared_ptr<KPXActivityBlocker> current();
    static ui::WindowPtr blockerWindow();

    KPXActivityBlocker(int style, double delay);
    ~KPXActivityBlocker() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void updateOrientation(cg::Size size);
    // The instance side of the class functions of the same purpose.
    void applyMessageWidth(float width);
    void applyMessage(const std::string& message);
    void applyCancelButton(const std::string& title, std::function<void()> action);
    void stopTimer();
    void cancelButtonClick();
    void cancelButtonHighlighted();
    void cancelButtonNormal();
    bool showIndicatorBackground() const { return style_ == 1 || style_ == 3; }

    int style() const { return style_; }
    std::shared_ptr<ui::View> translucentView() const { return translucentView_.lock(); }
    std::shared_ptr<ui::View> infoView() const { return infoView_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> indicator() const { return indicator_.lock(); }
    std::shared_ptr<ui::View> indicatorBackground() const { return indicatorBackground_.lock(); }
    std::shared_ptr<ui::Label> label() const { return label_.lock(); }
    std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_.lock(); }
    const std::function<void()>& action() const { return action_; }
    const std::shared_ptr<ns::Timer>& timer() const { return timer_; }
    double instanceDelay() const { return delay_; }

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }
    bool shouldAutorotate() const { return false; }
    bool prefersStatusBarHidden() const override { return true; }

private:
    void placeIndicatorInCancelButton();

    int style_;
    std::weak_ptr<ui::View> translucentView_;
    std::weak_ptr<ui::View> infoView_;
    std::weak_ptr<ui::ActivityIndicatorView> indicator_;
    // Made for every style but held by the band only for styles 1 and 3; kept here so it stays alive.
    std::shared_ptr<ui::View> indicatorBackgroundHolder_;
    std::weak_ptr<ui::View> indicatorBackground_;
    std::weak_ptr<ui::Label> label_;
    std::weak_ptr<ui::Button> cancelButton_;
    std::function<void()> action_;
    std::shared_ptr<ns::Timer> timer_;
    double delay_;
};
