#pragma once
// An alert: a title, a message and buttons on a panel in a window of its own at the alert level, over a
// dimmed screen. Pressing a button tells the delegate and dismisses the alert. While shown it takes the keys:
// Return presses the first other button (or the cancel button when there is none), Escape the cancel button.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/button.h"
#include "platform/uikit/key_input.h"
#include "platform/uikit/label.h"
#include "platform/uikit/window.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int index) {}
    virtual void alertViewWillPresent(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int index) {}
};

class AlertView : public View, public KeyInput {
public:
    // The cancel button, when given, is button 0 and the others follow in order.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              const std::string& cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           const std::string& cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    std::weak_ptr<AlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;
    // The button views, in index order (made when shown).
    const std::vector<ButtonPtr>& buttons() const { return buttons_; }

    // Shows the alert in its own key window; the window that was key before gets the keys back afterwards.
    void show();
    bool isVisible() const { return window_ != nullptr; }
    // The alert's window while shown.
    const WindowPtr& alertWindow() const { return window_; }
    // As if the button was pressed, without telling the delegate about a click.
    void dismissWithClickedButtonIndex(int index, bool animated);

    static constexpr cg::Float kPanelWidth = 270;

    bool canBecomeFirstResponder() const override { return isVisible(); }
    void insertText(const std::string&) override {}
    void deleteBackward() override {}
    void returnKey() override;
    bool editingKey(EditingKey key) override;

private:
    void build();
    void clicked(int index);

    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    std::vector<ButtonPtr> buttons_;
    LabelPtr titleLabel_, messageLabel_;
    WindowPtr window_;
    std::weak_ptr<Window> previousKey_;
    // Gets the keys back when the alert goes, as the key window does.
    // Keeps the alert alive while it is shown, as the platform does.
    std::shared_ptr<AlertView> selfWhileShown_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

}  // namespace ui
