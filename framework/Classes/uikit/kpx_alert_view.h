#pragma once
// The framework's own alert: a white bordered panel that slides up from the bottom edge in a window of its
// own over a dimmed screen, with a title, a message and one or two image buttons. At most one exists; it is
// driven through the class functions, which ignore calls while nothing is shown. Pressing a button sends its
// selector to the target, with the alert controller as the argument, and slides the panel away.

#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

class KPXAlertView : public ui::ViewController {
public:
    // The class as an object: the observer of the status-bar orientation while an alert is up.
    static const std::shared_ptr<ns::ClassObject>& classObject();

    // Stores the content size and the offset of the panel from the bottom edge; builds and shows the alert
    // when none is up.
    static void showFromBottom(cg::Size size, float offset);
    static void hide();
    static void showMessageWithTitle(const std::string& message, const std::string& title);
    // Index 1 is the left (or only) button; every other index the right one.
    static void setButtonLabel(const std::string& title, int index, const ns::Selector& selector);
    static void setNumberOfButtons(int count);
    static void setActionTarget(const std::weak_ptr<ns::Object>& target);
    static void handleOrientationChanged();
    static cg::Size standardAlertSize() { return {320, 185}; }

    // The live alert and its window, or null; the stored content size and offset.
    static std::shared_ptr<KPXAlertView> current();
    static ui::WindowPtr alertWindow();
    static cg::Size contentSize();
    static float bottomOffset();

    KPXAlertView() = default;

    // The panel's frame inside a rectangle: centred, its bottom edge `offset` above the rectangle's bottom.
    cg::Rect getBackgroundViewFrame(const cg::Rect& rect) const;
    void loadView() override;
    void animateAlert(bool in);
    void updateOrientation(cg::Size size);
    // The instance side of the class functions of the same purpose.
    void applyMessageWithTitle(const std::string& message, const std::string& title);
    void applyButtonLabel(const std::string& title, int index, const ns::Selector& selector);
    void applyNumberOfButtons(int count);
    void centerButton(ui::Button& button);
    void button1Click();
    void button2Click();

    std::shared_ptr<ui::View> backgroundView() const { return backgroundView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ui::Button> button1() const { return button1_.lock(); }
    std::shared_ptr<ui::Button> button2() const { return button2_.lock(); }
    std::shared_ptr<ns::Object> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<ns::Object> target) { target_ = std::move(target); }
    const ns::Selector& button1Selector() const { return button1Selector_; }
    const ns::Selector& button2Selector() const { return button2Selector_; }
    int totalNumberOfButtons() const { return totalNumberOfButtons_; }

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }
    bool shouldAutorotate() const { return false; }
    bool prefersStatusBarHidden() const override { return true; }

    static constexpr double kSlideInDuration = 0.4;
    static constexpr double kSlideOutDuration = 0.25;

private:
    void buttonClick(const ns::Selector& selector);

    std::weak_ptr<ui::View> backgroundView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<ui::Button> button1_;
    std::weak_ptr<ui::Button> button2_;
    std::weak_ptr<ns::Object> target_;
    ns::Selector button1Selector_;
    ns::Selector button2Selector_;
    int totalNumberOfButtons_ = 0;
};
