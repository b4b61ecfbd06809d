/*
 * Puts up and takes down a single wait window, kept with its controller in two globals that are
 * set and cleared together. Showing creates both, lays the content out for the current orientation
 * and makes the controller the window's root, which starts the spinner and the delayed fade-in.
 * Message, width and cancel calls are forwarded to the live controller and are lost when there is
 * none, so they must follow a show. The cancel button appears only after a further delay, with the
 * spinner moved to its left end.
 */
#include "framework/Classes/uikit/kpx_activity_blocker.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// With these two values the content is invisible for the first 0.5 seconds and fully visible after
// 0.6, so a wait shorter than the delay never flashes a spinner.
constexpr double kShowDelay = 0.5;
constexpr double kFadeInDuration = 0.1;
// Counted from the showCancelButton call, not from the moment the blocker was shown.
constexpr double kCancelButtonDelay = 3.0;
constexpr cg::Float kBandHeight = 120;
constexpr cg::Float kBackdropSize = 60;
constexpr cg::Float kCancelWidth = 160;
constexpr cg::Float kCancelHeight = 60;

// The one live blocker: "showing" means the window exists.
ui::WindowPtr gBlockerWindow;
std::shared_ptr<KPXActivityBlocker> gBlockerController;

}  // namespace

// Created on first use and kept for good, so observers can register before any blocker exists and
// stay registered across many. The property reads the live state at each call rather than a stored
// copy.
const std::shared_ptr<ns::ClassObject>& KPXActivityBlocker::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto o = ns::ClassObject::make("KPXActivityBlocker");
        o->declareProperty("isShowing", [] { return ns::Variant(isShowing()); });
        o->registerSelector("handleOrientationChanged:", [] { handleOrientationChanged(); });
        return o;
    }();
    return object;
}

bool KPXActivityBlocker::isShowing() { return gBlockerWindow != nullptr; }

double KPXActivityBlocker::delay() { return kShowDelay; }

std::shared_ptr<KPXActivityBlocker> KPXActivityBlocker::current() { return gBlockerController; }

ui::WindowPtr KPXActivityBlocker::blockerWindow() { return gBlockerWindow; }

void KPXActivityBlocker::showStyle(int style) {
    showStyleInWindow(style, ui::Application::sharedApplication()->keyWindow());
}

void KPXActivityBlocker::show(const ui::WindowPtr& window) { showStyleInWindow(0, window); }

void KPXActivityBlocker::showStyleInWindow(int style, const ui::WindowPtr& over) {
    // A show while one is up is ignored entirely: the first style and window stay, and observers
    // hear nothing.
    if (gBlockerWindow) return;
    classObject()->willChangeValueForKey("isShowing");
    gBlockerController = std::make_shared<KPXActivityBlocker>(style, delay());
    gBlockerWindow = ui::Window::make(over ? over->frame() : cg::Rect{});
    gBlockerWindow->setWindowLevel(ui::WindowLevelNormal);
    const cg::Rect bounds = gBlockerWindow->bounds();
    gBlockerController->view()->setFrame(bounds);
    // Done before the window is unhidden so that the content is already turned the right way when
    // it first appears.
    gBlockerController->updateOrientation(bounds.size);
    // Unhidden first so that the controller's appearance (and its fade-in) runs as it becomes the root.
    gBlockerWindow->setHidden(false);
    ui::setRootViewController(gBlockerWindow, gBlockerController);
    // The class object is the observer, not the controller, so hide() can remove the registration
    // after the controller reference has been dropped.
    ns::NotificationCenter::defaultCenter()->addObserver(
        classObject(), "handleOrientationChanged:", ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr);
    classObject()->didChangeValueForKey("isShowing");
}

// Taking down runs in a fixed order. Observers are told last, when both globals are empty and the
// orientation observer is gone, so one that reacts by showing a new blocker gets a fresh window.
// Told any earlier, its show could be ignored or its new orientation registration removed.
void KPXActivityBlocker::hide() {
    if (!gBlockerWindow) return;
    classObject()->willChangeValueForKey("isShowing");
    // Asking for view() would load it, so the check avoids building the whole content just to hide
    // it.
    if (gBlockerController->isViewLoaded()) gBlockerController->view()->setHidden(true);
    gBlockerController.reset();
    gBlockerWindow->setRootViewController(nullptr, nullptr);
    gBlockerWindow->setHidden(true);
    gBlockerWindow.reset();
    ns::NotificationCenter::defaultCenter()->removeObserver(classObject());
    classObject()->didChangeValueForKey("isShowing");
}

void KPXActivityBlocker::showMessage(const std::string& message) {
    if (gBlockerController) gBlockerController->applyMessage(message);
}

void KPXActivityBlocker::setMessageWidth(float width) {
    if (gBlockerController) gBlockerController->applyMessageWidth(width);
}

void KPXActivityBlocker::showCancelButton(const std::string& title, std::function<void()> action) {
    if (gBlockerController) gBlockerController->applyCancelButton(title, std::move(action));
}

void KPXActivityBlocker::handleOrientationChanged() {
    if (gBlockerController && gBlockerWindow) gBlockerController->updateOrientation(gBlockerWindow->bounds().size);
}

KPXActivityBlocker::KPXActivityBlocker(int style, double delay) : style_(style), delay_(delay) {}

// Stops a pending cancel-button timer, which the run loop could otherwise keep until it fires. The
// button is missing if the view was never loaded.
KPXActivityBlocker::~KPXActivityBlocker() {
    if (timer_) timer_->invalidate();
    // The button holds only this controller as a target; its entries go with it.
    if (auto button = cancelButton()) button->removeTarget(nullptr, {}, ui::ControlEventAllEvents);
}

// Builds the content at the application frame's size; the autoresizing masks then adapt it when
// showStyleInWindow gives the root its real frame. The band holds everything but the dimming view,
// so positions inside it are relative to the band and not the screen.
void KPXActivityBlocker::loadView() {
    const cg::Rect frame = ui::Screen::mainScreen()->applicationFrame();
    const cg::Float w = frame.width();
    const cg::Float middle = frame.midY();

    auto root = ui::View::make(frame);
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);

    if (style_ == 2 || style_ == 3) {
        auto dim = ui::View::make(frame);
        dim->setAutoresizingMask(root->autoresizingMask());
        dim->setOpaque(false);
        dim->setBackgroundColor(cg::Color::gray(0));
        dim->setAlpha(0.2);
        root->addSubview(dim);
        translucentView_ = dim;
    }

    // Centred on the frame: with the middle at 240 the band runs from 180 to 300. Flexible margins
    // above and below keep it in the middle when the height changes.
    auto band = ui::View::make({0, middle - kBandHeight / 2, w, kBandHeight});
    band->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                              ui::ViewAutoresizingFlexibleBottomMargin);
    band->setAutoresizesSubviews(true);
    root->addSubview(band);

    const unsigned sideMargins = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    const cg::Size is = indicator->frame().size;
    // Rounded to whole points. For example, a 37-point spinner in a 320-point band gets x = 142
    // and y = 42, from 141.5 and 41.5.
    indicator->setFrame({std::round((w - is.width) / 2), std::round((kBandHeight - is.height) / 2), is.width,
                         is.height});
    indicator->setAutoresizingMask(sideMargins);

    auto backdrop = ui::View::make({std::round((w - kBackdropSize) / 2), std::round((kBandHeight - kBackdropSize) / 2),
                                    kBackdropSize, kBackdropSize});
    backdrop->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.7f));
    backdrop->layer()->setCornerRadius(10);
    backdrop->setAutoresizingMask(sideMargins);

    // Centred on the spinner's middle rather than the band's, so that the two line up once the
    // spinner sits inside the button.
    auto cancel = std::make_shared<ui::Button>(cg::Rect{std::round((w - kCancelWidth) / 2),
                                                        std::round(indicator->frame().midY() - kCancelHeight / 2),
                                                        kCancelWidth, kCancelHeight});
    cancel->setFont(KPXViewConstants::uiBoldFontWithSize(21));
    cancel->setTitleColor(kpx::UIColorWithHex(0xFFFFFF, 1), ui::ControlStateNormal);
    // Shifts the title right to make room for the spinner at the button's left end; a 37-point
    // spinner gives an inset of 47.
    cancel->setTitleEdgeInsets({0, is.width + 10, 0, 0});
    cancel->layer()->setCornerRadius(10);
    // Without the dark square behind the spinner the button gets a white outline instead.
    if (!showIndicatorBackground()) {
        cancel->layer()->setBorderWidth(1);
        cancel->layer()->setBorderColor(cg::Color::gray(1));
    }
    cancel->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.7f));
    cancel->setAutoresizingMask(sideMargins);
    cancel->setHidden(true);
    // The button gets a weak reference, because the controller owns the view tree and a strong one
    // back would keep both alive forever.
    auto weak = std::weak_ptr<ns::Object>(weakSelf());
    registerSelector("cancelButtonClick:", [this] { cancelButtonClick(); });
    registerSelector("cancelButtonHighlighted:", [this] { cancelButtonHighlighted(); });
    registerSelector("cancelButtonNormal:", [this] { cancelButtonNormal(); });
    cancel->addTarget(weak, "cancelButtonClick:", ui::ControlEventTouchUpInside);
    cancel->addTarget(weak, "cancelButtonHighlighted:", ui::ControlEventTouchDown | ui::ControlEventTouchDragEnter);
    cancel->addTarget(weak, "cancelButtonNormal:", ui::ControlEventTouchDragExit);

    // The order sets what covers what: the button at the bottom, then the square, then the
    // spinner, which must stay visible on top of the button.
    band->addSubview(cancel);
    if (showIndicatorBackground()) band->addSubview(backdrop);
    band->addSubview(indicator);

    auto label = std::make_shared<ui::Label>(cg::Rect{0, indicator->frame().maxY() + 15, w, 21});
    label->setCenter({w / 2, label->center().y});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setHidden(true);
    label->setNumberOfLines(0);
    label->setLineBreakMode(cg::LineBreakMode::WordWrap);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(KPXViewConstants::uiNormalFontWithSize(14));
    label->setTextColor(cg::Color::gray(1));
    label->setBackgroundColor(cg::Color::clear());
    band->addSubview(label);

    // The root goes to the controller before the local pointers run out; from then on the view
    // tree keeps the views alive that the weak fields below point to.
    setView(root);
    infoView_ = band;
    indicator_ = indicator;
    indicatorBackgroundHolder_ = backdrop;
    indicatorBackground_ = backdrop;
    label_ = label;
    cancelButton_ = cancel;
}

void KPXActivityBlocker::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto spinner = indicator()) spinner->startAnimating();
    // Only the start is hidden: the alpha drops to 0 at once and the animation waits out the delay
    // before raising it. With no delay the content is visible straight away.
    if (delay_ > 0) {
        view()->setAlpha(0);
        // The animation holds the root view itself and not the controller, so a hide() during the
        // delay can still destroy the blocker.
        ui::ViewPtr root = view();
        ui::View::animateWithDuration(kFadeInDuration, delay_, 0, [root] { root->setAlpha(1); });
    }
}

// Runs once while showing and again at each status bar turn. The root is turned first, since the
// label is centred from the band's width after the turn.
void KPXActivityBlocker::updateOrientation(cg::Size size) {
    const int orientation = static_cast<int>(ui::statusBarOrientation());
    const ui::ViewPtr& root = view();
    turnUprightForOrientation(*root, orientation, size);
    if (auto text = label()) {
        if (auto parent = text->superview()) text->setCenter({parent->bounds().width() / 2, text->center().y});
    }
    auto cancel = cancelButton();
    // Resizing moves the spinner by its side margins, so its place in the button is set again.
    // That applies while the timer runs, when the button is still hidden, and after it, when the
    // button shows.
    if (timer_ || (cancel && !cancel->isHidden())) placeIndicatorInCancelButton();
}

// Moves the spinner to 20 points inside the button's left edge and centres the dark square on it.
// In a 320-point band the button starts at 80, so a 37-point spinner goes to 100 and the 60-point
// square to 89, rounded from 88.5.
void KPXActivityBlocker::placeIndicatorInCancelButton() {
    auto spinner = indicator();
    auto cancel = cancelButton();
    if (!spinner || !cancel) return;
    cg::Rect f = spinner->frame();
    f.origin.x = cancel->frame().minX() + 20;
    spinner->setFrame(f);
    if (showIndicatorBackground()) {
        if (auto backdrop = indicatorBackground()) {
            cg::Rect b = backdrop->frame();
            b.origin.x = std::round(spinner->frame().midX() - kBackdropSize / 2);
            backdrop->setFrame(b);
        }
    }
}

void KPXActivityBlocker::applyMessageWidth(float width) {
    auto text = label();
    if (!text) return;
    // The height returns to 21 and only applyMessage fits it to the text, so the width has to be
    // set before the message.
    text->setFrame({0, 86, width, 21});
    if (auto parent = text->superview()) text->setCenter({parent->bounds().width() / 2, text->center().y});
    // Flexible margins replace the flexible width, or the next resize would stretch the label away
    // from the width asked for.
    text->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
}

void KPXActivityBlocker::applyMessage(const std::string& message) {
    auto text = label();
    if (!text) return;
    // The first message also darkens the whole screen and reveals the label; later ones only
    // replace the text.
    if (text->isHidden()) {
        view()->setBackgroundColor(cg::Color::gray(0, 0.4));
        text->setHidden(false);
    }
    text->setText(kpx::LocalizeZString(message));
    text->sizeToFit();
    // Sizing keeps the origin; centred again at once rather than at the next turn of the status bar.
    if (auto parent = text->superview()) text->setCenter({parent->bounds().width() / 2, text->center().y});
}

// The spinner moves to its new place at once, although the button itself appears only when the
// timer fires. Calling again before that replaces the title and the action without restarting the
// wait.
void KPXActivityBlocker::applyCancelButton(const std::string& title, std::function<void()> action) {
    placeIndicatorInCancelButton();
    if (auto cancel = cancelButton()) cancel->setTitle(title, ui::ControlStateNormal);
    action_ = std::move(action);
    if (!timer_) {
        // Held weakly so that a pending timer does not keep a hidden blocker alive; if the blocker
        // is gone the callback does nothing.
        std::weak_ptr<ns::Object> weak = weakSelf();
        timer_ = ns::Timer::scheduledTimer(kCancelButtonDelay, false, [weak](ns::Timer&) {
            if (auto self = std::static_pointer_cast<KPXActivityBlocker>(weak.lock())) self->stopTimer();
        });
    }
}

// Ends the wait and reveals the button. The dark square is hidden because the button's own dark
// background now lies behind the spinner.
void KPXActivityBlocker::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (auto cancel = cancelButton()) cancel->setHidden(false);
    if (showIndicatorBackground()) {
        if (auto backdrop = indicatorBackground()) backdrop->setHidden(true);
    }
}

// Runs the action and nothing more: the blocker stays up until something calls hide().
void KPXActivityBlocker::cancelButtonClick() {
    if (action_) action_();
}

void KPXActivityBlocker::cancelButtonHighlighted() {
    // Darker while the finger is on the button, 0.9 against 0.7; sliding off it brings the lighter
    // shade back.
    if (auto cancel = cancelButton()) cancel->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.9f));
}

void KPXActivityBlocker::cancelButtonNormal() {
    if (auto cancel = cancelButton()) cancel->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.7f));
}
