/*
 * Builds up to three boxes once, then shows them one at a time as the manager's connection state
 * changes. Each change reaches pressureStylusStateChanged, which compares it with currentState_
 * and calls showHud, showHideHud or hideHud. window_ and currentHud_ belong together: showHud sets
 * both, and hideHud releases both, but only for the box on show. The cancel button works the other
 * way: buttonUp schedules delayedDisconnect, which asks the manager to disconnect, and the state
 * change that follows takes the pairing box away.
 */
#include "shared/stylus/Classes/sty_stylus_state_hud.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"
#include "platform/uikit/bezier_path.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "shared/stylus/Classes/sty_stylus.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_view_controller.h"

namespace {
const char* const kButtonUp = "buttonUp:";
const char* const kDelayedDisconnect = "delayedDisconnect";

constexpr unsigned kFlexibleMargins = ui::ViewAutoresizingFlexibleLeftMargin |
                                      ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;

// Holds the owning reference that keeps the display alive between state changes. Being local to
// the function, it is created at first use.
std::shared_ptr<STYStylusStateHUD>& sharedReference() {
    static std::shared_ptr<STYStylusStateHUD> display;
    return display;
}

ui::ViewPtr createOuterView(const cg::Rect& frame, const ui::ViewPtr& parentView) {
    auto outer = ui::View::make(frame);
    outer->setBackgroundColor(cg::Color::clear());
    sty::UIViewApplyRoundedCornersMaskWithBorder(*outer, 5, cg::Color::rgb(1, 1, 1), 2);
    outer->setAutoresizingMask(kFlexibleMargins);
    parentView->addSubview(outer);
    return outer;
}

ui::ViewPtr createInnerView(const cg::Rect& frame, const ui::ViewPtr& parentView) {
    auto inner = ui::View::make(frame);
    inner->setAutoresizingMask(kFlexibleMargins);
    inner->setBackgroundColor(sty::UIColorWithHex(0x000000, 0.8f));
    sty::UIViewApplyRoundedCornerMask(*inner, ui::RectCornerAllCorners, 3);
    parentView->addSubview(inner);
    return inner;
}

void createImageView(const ui::ImagePtr& image, const cg::Rect& frame, const ui::ViewPtr& parentView) {
    auto imageView = std::make_shared<ui::ImageView>(frame);
    imageView->setImage(image);
    parentView->addSubview(imageView);
}

std::shared_ptr<ui::Label> createLabel(const std::string& text, const cg::Rect& frame, const cg::Font& font,
                                       const ui::ViewPtr& parentView) {
    auto label = std::make_shared<ui::Label>(frame);
    // Zero means no limit on the number of lines; the frame measured in createStylusHud sets the
    // room instead.
    label->setNumberOfLines(0);
    label->setLineBreakMode(cg::LineBreakMode::WordWrap);
    label->setTextColor(cg::Color::rgb(1, 1, 1));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setBackgroundColor(cg::Color::clear());
    label->setFont(font);
    label->setText(text);
    parentView->addSubview(label);
    return label;
}
}  // namespace

// --- The one display -----------------------------------------------------------------------------------

void STYStylusStateHUD::startMonitoringWithDelegate(const std::shared_ptr<STYStylusStateHUDDelegate>& delegate) {
    if (!sharedReference()) sharedReference() = makeWithDelegate(delegate);
}

std::shared_ptr<STYStylusStateHUD> STYStylusStateHUD::sharedDisplay() { return sharedReference(); }

void STYStylusStateHUD::resetForTesting() { sharedReference().reset(); }

std::shared_ptr<STYStylusStateHUD> STYStylusStateHUD::makeWithDelegate(
    const std::shared_ptr<STYStylusStateHUDDelegate>& delegate) {
    // The constructor is private, so make_shared cannot reach it. setUp runs as a second step
    // because building the pairing box calls shared_from_this, which needs a shared_ptr that
    // already owns the object.
    std::shared_ptr<STYStylusStateHUD> display(new STYStylusStateHUD());
    display->setUp(delegate);
    return display;
}

void STYStylusStateHUD::setUp(const std::shared_ptr<STYStylusStateHUDDelegate>& delegate) {
    // Must come before the boxes are built: createStylusHud reads the font and the button images
    // through this weak reference.
    delegate_ = delegate;
    registerSelector(kButtonUp, [this] { buttonUp(); });
    registerSelector(kDelayedDisconnect, [this] { delayedDisconnect(); });
    // Without a delegate the three boxes stay null. The show and hide methods ignore a null box,
    // so the state is still followed but nothing appears.
    if (delegate) {
        stylusPairingHud_ = createStylusHud(delegate->stylusStateHUDPairingImage(), delegate->stylusStateHUDPairingString(),
                                            delegate->stylusStateHUDPairingCancelButtonString());
        stylusConnectedHud_ = createStylusHud(delegate->stylusStateHUDConnectedImage(),
                                              delegate->stylusStateHUDConnectedString(), std::nullopt);
        stylusDisconnectedHud_ = createStylusHud(delegate->stylusStateHUDDisonnectedImage(),
                                                 delegate->stylusStateHUDDisonnectedString(), std::nullopt);
    }
    orientationObservation_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
        [this](const ns::Notification&) { updateOrientation(); });
    // Set before the observation starts, because pressureStylusStateChanged compares each new
    // state with it.
    currentState_ = STYStylusStateDisconnected;
    stateObservation_ = ns::observeKeyPath(STYStylusManager::classObject(), "instance.pressureStylusState", 0,
                                           [this](const ns::KeyValueChange&) { pressureStylusStateChanged(); });
}

STYStylusStateHUD::~STYStylusStateHUD() {
    // The delayed disconnection holds the display weakly; the tokens end both observations.
    stateObservation_.remove();
    orientationObservation_.remove();
}

// --- Following the manager -----------------------------------------------------------------------------

void STYStylusStateHUD::pressureStylusStateChanged() {
    const int state = STYStylusManager::instance()->pressureStylusState();
    // The pairing box has no fade of its own, so it is taken down here on the next change, before
    // another box may be shown.
    if (currentState_ == STYStylusStatePairing) hideHud(stylusPairingHud_);
    switch (state) {
        case STYStylusStateDisconnected:
            // Only the end of pairing or of an active connection is announced. Going from
            // connecting to disconnected shows nothing, so repeated failed attempts stay quiet.
            if (currentState_ == STYStylusStatePairing || currentState_ == STYStylusStateConnectedActive)
                showHideHud(stylusDisconnectedHud_);
            break;
        case STYStylusStateConnectedActive: showHideHud(stylusConnectedHud_); break;
        case STYStylusStatePairing: showHud(stylusPairingHud_); break;
        default: break;
    }
    // Stored last, since the tests above need the state that is being left.
    currentState_ = state;
}

// --- Showing and hiding --------------------------------------------------------------------------------

void STYStylusStateHUD::showHud(const ui::ViewPtr& hud) {
    if (!hud) return;
    // A window left by a box that is still fading is used again; only its content is exchanged
    // below.
    if (!window_) {
        auto key = ui::Application::sharedApplication()->keyWindow();
        // Takes the size of the key window, or of the main screen when there is none.
        window_ = ui::Window::make(key ? key->bounds() : ui::Screen::mainScreen()->bounds());
        window_->setWindowLevel(ui::WindowLevelNormal);
        window_->setHidden(false);
    }
    ui::setRootViewController(window_, std::make_shared<STYSylusStateHudViewController>(hud));
    // The window covers the screen: only the pairing box, with its button, takes touches. The others let
    // the pen's first strokes reach the page beneath while they show.
    window_->setUserInteractionEnabled(hud == stylusPairingHud_);
    // Boxes are built with alpha 0 and go back to it when hidden, so each showing must make them
    // visible again.
    hud->setAlpha(1);
    // The former box is not hidden first. When its fade completes later, hideHud sees that it is
    // no longer the current box and leaves the window to this one.
    currentHud_ = hud;
    // Needs the new root controller in place, since that is what it turns.
    updateOrientation();
}

void STYStylusStateHUD::showHideHud(const ui::ViewPtr& hud) {
    if (!hud) return;
    showHud(hud);
    // The completion lives in the box's own animation, so it holds the box weakly.
    std::weak_ptr<STYStylusStateHUD> weakSelf = std::static_pointer_cast<STYStylusStateHUD>(shared_from_this());
    std::weak_ptr<ui::View> weakHud = hud;
    // The box stays for 1.25 seconds and fades for 0.3, so the window goes after about 1.55. The
    // animation block runs during this call and may hold hud by reference; the completion runs
    // later and needs its own references.
    ui::View::animateWithDuration(
        kFadeDuration, kFadeDelay, ui::ViewAnimationOptionCurveEaseOut, [&hud] { hud->setAlpha(0); },
        [weakSelf, weakHud](bool) {
            auto self = weakSelf.lock();
            auto box = weakHud.lock();
            if (self && box) self->hideHud(box);
        });
}

void STYStylusStateHUD::hideHud(const ui::ViewPtr& hud) {
    if (!hud) return;
    hud->setAlpha(0);
    // A box that has been replaced is only made transparent. Without this test, the end of its
    // fade would close the window under the box now on show.
    if (hud != currentHud_) return;
    if (window_) {
        // The controller is taken out and the window hidden before the last reference held here
        // goes.
        ui::setRootViewController(window_, nullptr);
        window_->setHidden(true);
        window_.reset();
    }
    currentHud_.reset();
}

void STYStylusStateHUD::updateOrientation() {
    // A rotation with no box on show needs no record, because showHud calls this for every box it
    // puts up.
    if (!window_) return;
    auto controller = std::dynamic_pointer_cast<STYSylusStateHudViewController>(window_->rootViewController());
    if (controller) controller->updateOrientation(window_->bounds().size);
}

// --- The cancel button ---------------------------------------------------------------------------------

void STYStylusStateHUD::buttonUp() {
    // A press that arrives after pairing has ended does nothing.
    if (STYStylusManager::instance()->pressureStylusState() != STYStylusStatePairing) return;
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kDelayedDisconnect, kDisconnectDelay);
}

void STYStylusStateHUD::delayedDisconnect() {
    // Several taps within the half second leave several requests. The first to run removes the
    // rest, so one disconnection is asked for.
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kDelayedDisconnect);
    auto manager = STYStylusManager::instance();
    // The state is read again because pairing may have succeeded during the delay, and a stylus
    // that has just connected must not be dropped.
    if (manager->pressureStylusState() == STYStylusStatePairing) manager->disconnectPressureStylus();
}

// --- Building a box ------------------------------------------------------------------------------------

cg::Size STYStylusStateHUD::integralCGSize(cg::Size size) {
    // From an origin of 0, integral rounds the size up: 100.2 by 20.5 becomes 101 by 21. Rounding
    // down could cut off the last line of text.
    return cg::Rect{0, 0, size.width, size.height}.integral().size;
}

// Measures the parts first, derives the box size from them, and then stacks picture, text and
// button from the top. Positions inside the box are relative to the inner view.
ui::ViewPtr STYStylusStateHUD::createStylusHud(const ui::ImagePtr& image, const std::string& labelText,
                                               const std::optional<std::string>& buttonText) {
    auto delegate = delegate_.lock();
    const cg::Font font = delegate ? delegate->stylusStateHUDFont() : cg::Font::systemFont(17);

    float buttonWidth = 0, buttonHeight = 0;
    if (buttonText) {
        buttonWidth = static_cast<float>(cg::measureText(*buttonText, font).width) + kButtonExtraWidth;
        buttonHeight = kButtonHeight;
    }
    const cg::Size imageSize = image ? image->size() : cg::Size{};
    const float iw = static_cast<float>(imageSize.width), ih = static_cast<float>(imageSize.height);
    // The text wraps at 290 points, or at the button's width if that is larger, and may be at most
    // 200 high.
    const cg::Size textSize = integralCGSize(cg::measureText(
        labelText, font, {std::max(buttonWidth, kMinimumTextWidth), kMaximumTextHeight}, cg::LineBreakMode::WordWrap));
    const float lw = static_cast<float>(textSize.width), lh = static_cast<float>(textSize.height);

    // With a picture 60 high and text 20 high, H is 60 + 20 + 21 + 13 + 13 = 127; a button adds 40
    // + 13 and makes it 180.
    float H = ih + lh + kTopMargin + kGap + kBottomMargin;
    if (buttonText) H += kButtonHeight + kGap;
    // The box is at least as wide as it is high. At a height of 127, text 80 wide needs only 106
    // and gets 127, while text 200 wide gives 226.
    const float W = std::max(std::max(lw, buttonWidth) + 2 * kSideMargin, H);

    auto container = ui::View::make({0, 0, W + 2 * kFrameMargin, H + 2 * kFrameMargin});
    container->setBackgroundColor(cg::Color::clear());
    container->setAutoresizesSubviews(true);
    // Starting 2 points outside the inner view and 4 points larger each way, the outer view leaves
    // an even ring of 2 points around it.
    createOuterView({5, 5, W + 4, H + 4}, container);
    auto inner = createInnerView({kFrameMargin, kFrameMargin, W, H}, container);
    createImageView(image, {W / 2 - iw / 2, kTopMargin, iw, ih}, inner);
    // Rounding the left edge keeps the text on whole points when the spare width is odd.
    const cg::Rect labelFrame{std::round(W / 2 - lw / 2), kTopMargin + ih + kGap, lw, lh};
    createLabel(labelText, labelFrame, font, inner);

    if (buttonText) {
        const cg::Rect buttonFrame{std::round(W / 2 - buttonWidth / 2), labelFrame.maxY() + kGap, buttonWidth,
                                   buttonHeight};
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(buttonFrame);
        if (delegate) {
            button->setBackgroundImage(delegate->stylusStateHUDButtonResizeableImageNormal(), ui::ControlStateNormal);
            button->setBackgroundImage(delegate->stylusStateHUDButtonResizeableImageHighlighted(),
                                       ui::ControlStateHighlighted);
        }
        // The press reaches buttonUp through the selector that setUp registered under this name.
        button->addTarget(std::static_pointer_cast<ns::Object>(shared_from_this()), kButtonUp,
                          ui::ControlEventTouchUpInside);
        inner->addSubview(button);
        // Held weakly: the inner view owns the button, so it lives as long as the box does.
        pairingCancelButton_ = button;
        // The title is a separate label over the button, added after it so that the background
        // image does not cover it. With interaction off, touches on the text go through to the
        // button.
        auto title = createLabel(*buttonText, buttonFrame, font, inner);
        title->setUserInteractionEnabled(false);
    }
    // The box starts invisible; showHud sets the alpha to 1.
    container->setAlpha(0);
    return container;
}
