/*
 * Shows one alert at a time in a window of its own, as a panel that slides up from the bottom. The
 * window, the controller and the content size are globals: a show stores the size, creates the
 * controller and window and starts the slide, and the class functions then fill in texts, buttons
 * and target on the live alert. Those calls are dropped when no alert is up, so they must come
 * after the show. A button tap calls the target's selector and slides the panel out, and the end
 * of that slide removes the window.
 */
#include "framework/Classes/uikit/kpx_alert_view.h"

#include <algorithm>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_button_background_images.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/text.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// Two buttons with their gap and margins take 20 + 136 + 8 + 136 + 20 = 320 points, the content
// width at which the left and right margins are equal.
constexpr cg::Float kMargin = 20;
constexpr cg::Float kButtonWidth = 136;
constexpr cg::Float kButtonHeight = 40;
constexpr cg::Float kButtonGap = 8;
// Texts shorter than this are centred.
constexpr cg::Float kShortTextHeight = 30;

ui::WindowPtr gWindow;
std::shared_ptr<KPXAlertView> gController;
// Content size and offset from the bottom, set by every show; the height also grows with long texts.
cg::Float gWidth = 0;
cg::Float gHeight = 0;
cg::Float gOffset = 0;

// Starts hidden and is revealed by applyButtonLabel, so a button that never gets a label never
// shows.
std::shared_ptr<ui::Button> makeButton(const cg::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setHidden(true);
    button->setFont(KPXViewConstants::uiBoldFontWithSize(14));
    button->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.1f));
    button->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    return button;
}

// Starts hidden, which applyMessageWithTitle takes as the sign that the alert has not been laid
// out yet. Zero lines means as many as the text needs.
std::shared_ptr<ui::Label> makeLabel(const cg::Font& font) {
    auto label = std::make_shared<ui::Label>();
    label->setHidden(true);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(0));
    label->setTextAlignment(cg::TextAlignment::Left);
    label->setLineBreakMode(cg::LineBreakMode::WordWrap);
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleBottomMargin);
    label->setNumberOfLines(0);
    label->setBackgroundColor(cg::Color::clear());
    return label;
}

}  // namespace

// Stands in for the class as a notification observer, so orientation changes reach the static
// handler without being tied to one alert.
const std::shared_ptr<ns::ClassObject>& KPXAlertView::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto o = ns::ClassObject::make("KPXAlertView");
        o->registerSelector("handleOrientationChanged:", [] { handleOrientationChanged(); });
        return o;
    }();
    return object;
}

std::shared_ptr<KPXAlertView> KPXAlertView::current() { return gController; }
ui::WindowPtr KPXAlertView::alertWindow() { return gWindow; }
cg::Size KPXAlertView::contentSize() { return {gWidth, gHeight}; }
float KPXAlertView::bottomOffset() { return static_cast<float>(gOffset); }

void KPXAlertView::showFromBottom(cg::Size size, float offset) {
    // Stored before the controller exists because loadView sizes the panel and places the buttons
    // from these globals. If an alert is already up, only the numbers change, and its panel takes
    // them the next time its frame is computed.
    gWidth = size.width;
    gHeight = size.height;
    gOffset = offset;
    if (gWindow) return;
    gController = std::make_shared<KPXAlertView>();
    auto key = ui::Application::sharedApplication()->keyWindow();
    gWindow = ui::Window::make(key ? key->frame() : cg::Rect{});
    gWindow->setWindowLevel(ui::WindowLevelAlert);
    const cg::Rect bounds = gWindow->bounds();
    gController->view()->setFrame(bounds);
    // Has to come before the slide: it turns the root and puts the panel at its resting place, and
    // would overwrite the slide's starting frame if it ran afterwards.
    gController->updateOrientation(bounds.size);
    gController->animateAlert(true);
    gWindow->setHidden(false);
    ui::setRootViewController(gWindow, gController);
    ns::NotificationCenter::defaultCenter()->addObserver(
        classObject(), "handleOrientationChanged:", ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr);
}

// Removes the alert at once, without a slide. Calling it with nothing up is harmless, so the end
// of a slide and a caller may both ask for it.
void KPXAlertView::hide() {
    if (!gWindow) return;
    gController.reset();
    gWindow->setRootViewController(nullptr, nullptr);
    gWindow->setHidden(true);
    gWindow.reset();
    ns::NotificationCenter::defaultCenter()->removeObserver(classObject());
}

void KPXAlertView::showMessageWithTitle(const std::string& message, const std::string& title) {
    if (gController) gController->applyMessageWithTitle(message, title);
}

void KPXAlertView::setButtonLabel(const std::string& title, int index, const ns::Selector& selector) {
    if (gController) gController->applyButtonLabel(title, index, selector);
}

void KPXAlertView::setNumberOfButtons(int count) {
    if (gController) gController->applyNumberOfButtons(count);
}

// The target is passed on as a weak reference, so whoever sets it must keep it alive until a
// button is tapped.
void KPXAlertView::setActionTarget(const std::weak_ptr<ns::Object>& target) {
    if (gController) gController->setTarget(target);
}

void KPXAlertView::handleOrientationChanged() {
    if (gController && gWindow) gController->updateOrientation(gWindow->bounds().size);
}

// The panel's resting frame: centred, the offset above the bottom, and 10 points larger each way
// than the content to leave a border. A 300 by 180 content with offset 20 in a 320 by 480 area
// gives x = 5, y = 270, width 310 and height 190.
cg::Rect KPXAlertView::getBackgroundViewFrame(const cg::Rect& r) const {
    return {r.midX() - (gWidth + 10) / 2, r.maxY() - (gHeight + 10) - gOffset, gWidth + 10, gHeight + 10};
}

void KPXAlertView::loadView() {
    const cg::Rect frame = ui::Screen::mainScreen()->applicationFrame();
    const cg::Float padding = KPXViewConstants::panelBorderPadding();

    auto root = ui::View::make(frame);
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);

    cg::Rect panelFrame = getBackgroundViewFrame(frame);
    // Starts just below the visible area, ready to slide in.
    panelFrame.origin.y = frame.maxY();
    auto panel = ui::View::make(panelFrame);
    panel->setBackgroundColor(KPXViewConstants::panelBorderColor());
    root->addSubview(panel);

    // The flexible height lets the content follow when a long text makes the panel taller.
    auto content = ui::View::make({padding, padding, gWidth, gHeight});
    content->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight | ui::ViewAutoresizingFlexibleTopMargin);
    content->setAutoresizesSubviews(true);
    content->setBackgroundColor(cg::Color::gray(1));
    panel->addSubview(content);

    auto title = makeLabel(KPXViewConstants::uiBoldFontWithSize(15));
    content->addSubview(title);
    auto message = makeLabel(KPXViewConstants::uiNormalFontWithSize(13));
    content->addSubview(message);

    // Measured up from the bottom edge: a content height of 180 puts the buttons at 180 - 20 - 40
    // = 120.
    auto first = makeButton({kMargin, gHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight});
    content->addSubview(first);
    auto second = makeButton({kMargin + kButtonWidth + kButtonGap, first->frame().minY(), kButtonWidth, kButtonHeight});
    content->addSubview(second);

    registerSelector("button1Click:", [this] { button1Click(); });
    registerSelector("button2Click:", [this] { button2Click(); });

    setView(root);
    backgroundView_ = panel;
    titleLabel_ = title;
    messageLabel_ = message;
    button1_ = first;
    button2_ = second;
    totalNumberOfButtons_ = 2;
}

// Slides the panel between its resting frame and a place just under the bottom edge. Sliding in
// always begins from below, whatever frame the panel had; sliding out begins from where it is and
// removes the window when done.
void KPXAlertView::animateAlert(bool in) {
    auto panel = backgroundView();
    if (!panel) return;
    const cg::Rect bounds = view()->bounds();
    if (in) {
        const cg::Rect target = getBackgroundViewFrame(bounds);
        cg::Rect start = target;
        start.origin.y = bounds.height();
        panel->setFrame(start);
        ui::View::animateWithDuration(kSlideInDuration, [panel, target] { panel->setFrame(target); });
        return;
    }
    cg::Rect gone = panel->frame();
    gone.origin.y = bounds.height();
    // Held weakly so that the animation does not keep an alert alive that was hidden in the
    // meantime.
    std::weak_ptr<ns::Object> weak = weakSelf();
    ui::View::animateWithDuration(
        kSlideOutDuration, [panel, gone] { panel->setFrame(gone); },
        [weak](bool) {
            // A newer alert shown meanwhile stays.
            auto self = weak.lock();
            if (self && self == gController) hide();
        });
}

void KPXAlertView::updateOrientation(cg::Size size) {
    const int orientation = static_cast<int>(ui::statusBarOrientation());
    const ui::ViewPtr& root = view();
    // The root is turned first because the panel's frame is computed from the bounds it has
    // afterwards.
    turnUprightForOrientation(*root, orientation, size);
    if (auto panel = backgroundView()) panel->setFrame(getBackgroundViewFrame(root->bounds()));
}

// Lays the alert out on the first call only, while the title is still hidden. Later calls just
// replace the texts inside the frames measured for the first ones, so a longer text given later
// does not enlarge the panel.
void KPXAlertView::applyMessageWithTitle(const std::string& message, const std::string& title) {
    auto titleText = titleLabel();
    auto messageText = messageLabel();
    if (!titleText || !messageText) return;
    if (titleText->isHidden()) {
        view()->setBackgroundColor(cg::Color::gray(0, 0.4));
        const cg::Float textWidth = gWidth - 2 * kMargin;
        const cg::Size titleSize = cg::measureText(title, titleText->font(), {textWidth, gHeight - 80});
        titleText->setFrame({kMargin, 15, textWidth, titleSize.height});
        // The title starts at 15, so this leaves 7 points under it: a title 18 high ends at 33 and
        // the message starts at 40.
        const cg::Float y = titleText->frame().height() + 22;
        const cg::Size messageSize = cg::measureText(message, messageText->font(), {textWidth, gHeight - y - 60});
        messageText->setFrame({kMargin, y, textWidth, messageSize.height});
        // Both texts must be short to be centred; one long text aligns both to the left, so they
        // never differ.
        const bool shortTexts = titleSize.height < kShortTextHeight && messageSize.height < kShortTextHeight;
        const cg::TextAlignment alignment = shortTexts ? cg::TextAlignment::Center : cg::TextAlignment::Left;
        titleText->setTextAlignment(alignment);
        messageText->setTextAlignment(alignment);
        auto first = button1();
        auto second = button2();
        const cg::Float buttonsY = y + messageText->frame().height() + 30;
        // Grows the alert when the texts would run into the buttons, and never shrinks it. With a
        // height of 180, y = 40 and a message 80 high, the buttons go to 40 + 80 + 30 = 150 and
        // need 150 + 40 + 20 = 210, so the height becomes 210.
        if (first && gHeight < buttonsY + first->frame().height() + 20) {
            // Both buttons move, even a hidden one, so that they are level if the second is
            // labelled later.
            for (const auto& button : {first, second}) {
                if (!button) continue;
                cg::Rect f = button->frame();
                f.origin.y = buttonsY;
                button->setFrame(f);
            }
            // Stored before the panel's frame is computed from it. The bottom edge stays in place,
            // so the extra height is added at the top.
            gHeight = buttonsY + first->frame().height() + 20;
            if (auto panel = backgroundView()) panel->setFrame(getBackgroundViewFrame(view()->bounds()));
        }
        titleText->setHidden(false);
        messageText->setHidden(false);
    }
    titleText->setText(kpx::LocalizeZString(title));
    messageText->setText(kpx::LocalizeZString(message));
}

void KPXAlertView::applyButtonLabel(const std::string& title, int index, const ns::Selector& selector) {
    // Index 1 is the left button and every other value means the right one.
    auto button = index == 1 ? button1() : button2();
    if (!button) return;
    button->setHidden(false);
    button->setTitle(title, ui::ControlStateNormal);
    (index == 1 ? button1Selector_ : button2Selector_) = selector;
    // The button calls the alert and not the target directly, so that each tap also closes the
    // alert. The caller's selector is only stored until then.
    button->addTarget(weakSelf(), index == 1 ? "button1Click:" : "button2Click:", ui::ControlEventTouchUpInside);
}

// One button fills the width between the margins, 260 points in a 300-point content, and gets the
// focused look. Any other count is styled as two, with the focus on the right one. Nothing is
// shown or hidden here; that depends on which buttons were given a label.
void KPXAlertView::applyNumberOfButtons(int count) {
    totalNumberOfButtons_ = count;
    auto first = button1();
    auto second = button2();
    if (!first || !second) return;
    if (count == 1) {
        // Uses the current height, so after a long message has enlarged the alert the button still
        // lands on the row chosen there: 210 - 20 - 40 = 150.
        first->setFrame({kMargin, gHeight - kMargin - kButtonHeight, gWidth - 2 * kMargin, kButtonHeight});
        kpx::SetButtonBackgroundImages(*first, "kpx_btn_long_280", "_focused");
        centerButton(*first);
        return;
    }
    kpx::SetButtonBackgroundImages(*first, "kpx_btn_medium_136", "_normal");
    kpx::SetButtonBackgroundImages(*second, "kpx_btn_medium_136", "_focused");
}

void KPXAlertView::centerButton(ui::Button& button) {
    cg::Rect f = button.frame();
    f.origin.x = (gWidth - f.width()) / 2;
    button.setFrame(f);
}

void KPXAlertView::button1Click() { buttonClick(button1Selector_); }

void KPXAlertView::button2Click() { buttonClick(button2Selector_); }

// Passes the tap to the target and then closes the alert whether or not anyone answered.
void KPXAlertView::buttonClick(const ns::Selector& selector) {
    // Keep the alert alive through the target's call, which may hide or replace it.
    auto self = std::static_pointer_cast<KPXAlertView>(shared_from_this());
    // The call is skipped if the target has gone, no selector was set or the target does not
    // respond to it. The selector receives the alert itself as its argument.
    if (auto receiver = target(); receiver && !selector.empty() && receiver->respondsToSelector(selector)) {
        receiver->performSelector(selector, ns::Variant(std::static_pointer_cast<ns::Object>(self)));
    }
    // Always slide away: an alert whose target is gone or does not answer would otherwise leave a dimmed
    // window over everything that no touch can remove.
    animateAlert(false);
}
