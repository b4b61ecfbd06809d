/*
 * Keeps the alert's texts and button titles as plain data and makes views from them at each
 * show(). A button's position in buttonTitles_ is its identity: the delegate, the keys and the
 * dismissal all use that index. Taps, Return and Escape meet in clicked(), which tells the
 * delegate and then calls dismissWithClickedButtonIndex to undo what show() set up. A non-null
 * window_ is what marks the alert as visible.
 */
#include "platform/uikit/alert_view.h"

#include <algorithm>

#include "platform/uikit/application.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view_controller.h"

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::string& cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(cg::Rect{0, 0, kPanelWidth, 0}), title_(std::move(title)), message_(std::move(message)),
      delegate_(std::move(delegate)) {
    // An empty cancel title means no cancel button: cancelIndex_ stays -1 and the other buttons
    // start at 0.
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = 0;
        buttonTitles_.push_back(cancelButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
    setBackgroundColor(cg::Color::gray(1, 0.95));
}

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           const std::string& cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate), cancelButtonTitle,
                                       std::move(otherButtonTitles));
}

void AlertView::setTitle(const std::string& title) {
    title_ = title;
    // The labels exist only once build() has run; until then the stored title is enough, since
    // build() reads it.
    if (titleLabel_) titleLabel_->setText(title);
}

void AlertView::setMessage(const std::string& message) {
    message_ = message;
    if (messageLabel_) messageLabel_->setText(message);
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<std::size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    // With only a cancel button, first is 1 but the count is also 1, so the result is -1. With no
    // cancel button and one other, it is 0.
    int first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::build() {
    // An alert can be shown again, so the old views go first. The loop runs over a copy because
    // removing a view changes the subview list.
    for (auto& v : std::vector<ViewPtr>(subviews())) v->removeFromSuperview();
    buttons_.clear();
    const cg::Float inner = kPanelWidth - 32;
    cg::Float y = 16;
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(cg::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    cg::Size ts = titleLabel_->sizeThatFits({inner, 0});
    titleLabel_->setFrame({16, y, inner, ts.height});
    addSubview(titleLabel_);
    y += ts.height + 8;
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(cg::Font::systemFont(15));
    messageLabel_->setTextAlignment(cg::TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    cg::Size ms = messageLabel_->sizeThatFits({inner, 0});
    messageLabel_->setFrame({16, y, inner, ms.height});
    addSubview(messageLabel_);
    y += ms.height + 16;
    // Two buttons share a row; more stack, as on the platform.
    const int n = numberOfButtons();
    const cg::Float h = 44;
    for (int i = 0; i < n; ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(buttonTitles_[static_cast<std::size_t>(i)], ControlStateNormal);
        button->setTitleColor(cg::Color::rgb(0, 0.48, 1), ControlStateNormal);
        // Two buttons are 135 wide each, at x = 0 and x = 135. Three take the full 270 and stack
        // to 3 * 44 = 132 high.
        if (n == 2) button->setFrame({i * kPanelWidth / 2, y, kPanelWidth / 2, h});
        else button->setFrame({0, y + i * h, kPanelWidth, h});
        // The alert owns its buttons, so their actions hold it weakly to avoid a cycle.
        std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(shared_from_this());
        button->addAction([weak, i](Control&) { if (auto self = weak.lock()) self->clicked(i); },
                          ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    y += n == 2 ? h : h * n;
    setBounds({0, 0, kPanelWidth, y});
}

void AlertView::show() {
    if (window_) return;
    auto app = Application::sharedApplication();
    auto key = app->keyWindow();
    // Recorded before the alert's window becomes key; afterwards the application would name the
    // alert's own window.
    previousKey_ = key;
    cg::Rect frame = key ? key->frame() : Screen::mainScreen()->bounds();
    window_ = Window::make(frame);
    window_->setWindowLevel(WindowLevelAlert);
    window_->setBackgroundColor(cg::Color::gray(0, 0.4));
    build();
    setCenter({window_->bounds().midX(), window_->bounds().midY()});
    window_->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // A deliberate ownership cycle: the caller may drop its pointer while the alert shows. The
    // dismissal must reset this, or the alert is never freed.
    selfWhileShown_ = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate_.lock()) d->alertViewWillPresent(*this);
    window_->makeKeyAndVisible();
    // The keys come here while the alert shows, but a field being edited underneath keeps its editing: an
    // alert about its text (a name refused as it ends editing) must not ask it to end editing again.
    Responder::beginTakingKeys(selfWhileShown_);
}

void AlertView::returnKey() {
    // With no buttons at all both indices are -1, and Return does nothing.
    const int index = firstOtherButtonIndex() >= 0 ? firstOtherButtonIndex() : cancelIndex_;
    if (index >= 0 && isVisible()) clicked(index);
}

bool AlertView::editingKey(EditingKey key) {
    // Returns false for a key the alert does not act on, including Escape when there is no cancel
    // button.
    if (key != EditingKey::Escape || cancelIndex_ < 0 || !isVisible()) return false;
    clicked(cancelIndex_);
    return true;
}

void AlertView::clicked(int index) {
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    // The click is reported while the alert is still up. If the delegate dismisses it here, the
    // dismissal below finds no window and returns, so the will and did callbacks are not repeated.
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!window_) return;
    // Resetting selfWhileShown_ below may drop the last other reference, yet members are still
    // used after it.
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    removeFromSuperview();
    window_->setHidden(true);
    window_.reset();
    // Held weakly, so a window that went away during the alert is simply not made key again.
    if (auto previous = previousKey_.lock()) previous->makeKeyWindow();
    Responder::endTakingKeys(*this);
    selfWhileShown_.reset();
    // Sent once the window and the keys are given up, so the delegate sees isVisible() as false
    // and can show the alert again. The delegate is locked afresh because the earlier callback may
    // have changed or released it.
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

}  // namespace ui
