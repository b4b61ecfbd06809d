/*
 * Runs the sign-in screen as a state machine in viewState_, where two extra states remember a show
 * or close request that arrives in mid-animation. Requests enter through showViewAfterDelay,
 * showView and closeView, but the appearance callbacks settle the state, so a caller must not
 * assume that a request has taken effect on return. addWebView puts the sign-in page, still
 * hidden, below the header that loadView builds; removeWebView takes it out once the screen has
 * gone or a delayed show is cancelled. Sizes, presentation style and orientations all depend on
 * the pad or phone layout.
 */
#include "framework/Classes/view/kpx_authentication_view_controller.h"

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_button.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_file_import_seams.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/graphics/gradient.h"
#include "platform/uikit/application.h"
#include "platform/uikit/bezier_path.h"
#include "platform/uikit/label.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/window.h"

namespace {

constexpr float kHeaderHeight = 44;

// The header: a two-colour gradient from top to bottom over its whole bounds.
class GradientHeaderView : public ui::View {
public:
    using ui::View::View;
    // Runs from grey 0x5D5D5D at minY to black at maxY; without a current context nothing is
    // drawn.
    void drawRect(const cg::Rect&) override {
        auto* context = currentContext();
        if (!context) return;
        const cg::Gradient gradient{{kpx::UIColorWithHex(0x5D5D5D, 1), kpx::UIColorWithHex(0x000000, 1)}, {}};
        const cg::Rect b = bounds();
        context->drawLinearGradient(gradient, {b.midX(), b.minY()}, {b.midX(), b.maxY()},
                                    cg::kGradientDrawsBeforeStartLocation | cg::kGradientDrawsAfterEndLocation);
    }
};

// A missing model or account counts as signed out, so viewDidDisappear takes its signed-out path
// then as well.
std::int32_t authenticationState() {
    const auto model = KPXModel::instance();
    const auto account = model ? model->accountData() : nullptr;
    return account ? account->authenticationState() : KPXAccountModel::kSignedOut;
}

}  // namespace

std::shared_ptr<KPXAuthenticationViewController> KPXAuthenticationViewController::createController() {
    return std::make_shared<KPXAuthenticationViewController>();
}

bool KPXAuthenticationViewController::isPad() const { return KPXViewConstants::layoutType() == 1; }

cg::Size KPXAuthenticationViewController::screenSize() {
    // The height includes the 44-point header, which leaves addWebView 644 - 44 = 600 points on a
    // pad and 480 - 44 = 436 on a phone. Change these numbers together.
    return KPXViewConstants::layoutType() == 1 ? cg::Size{600, 644} : cg::Size{320, 480};
}

void KPXAuthenticationViewController::loadView() {
    const cg::Size size = screenSize();
    const auto strings = kpx::HostStrings();
    auto root = ui::View::make({0, 0, size.width, size.height});
    root->setBackgroundColor(cg::Color::gray(1));
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);

    auto header = std::make_shared<GradientHeaderView>(cg::Rect{0, 0, size.width, kHeaderHeight});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    header->setAutoresizesSubviews(true);
    auto close = std::make_shared<KPXButton>(cg::Rect{7, 7, 68, 30});
    close->setBackgroundImagePrefix("kpx_btn_close");
    // The controller owns the view and, through it, this button, so a strong capture would form a
    // cycle that keeps the controller alive.
    std::weak_ptr<ui::ViewController> weak = self();
    close->addAction(
        [weak](ui::Control&) {
            if (auto me = std::dynamic_pointer_cast<KPXAuthenticationViewController>(weak.lock())) me->cancelButtonAction();
        },
        ui::ControlEventTouchUpInside);
    header->addSubview(close);
    auto cancel = std::make_shared<ui::Label>(cg::Rect{7, 7, 68, 30});
    cancel->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    cancel->setTextColor(cg::Color::gray(1));
    cancel->setBackgroundColor(std::nullopt);
    cancel->setTextAlignment(cg::TextAlignment::Center);
    // The label covers the button with the same frame, so it must let touches through, or taps on
    // the word would not reach the button.
    cancel->setUserInteractionEnabled(false);
    if (strings) cancel->setText(strings->authenticationPresenterCancelButton());
    header->addSubview(cancel);
    root->addSubview(header);

    auto contacting = std::make_shared<ui::Label>(cg::Rect{0, 0, 300, 20});
    contacting->setFont(KPXViewConstants::uiNormalFontWithSize(16));
    contacting->setTextColor(cg::Color::gray(0.2));
    contacting->setBackgroundColor(std::nullopt);
    contacting->setTextAlignment(cg::TextAlignment::Center);
    if (strings) contacting->setText(strings->authenticationPresenterContactingServer());
    // On the 320 by 480 layout this centre is (160, 180), just above the box, which spans y 200 to
    // 280.
    contacting->setCenter({size.width / 2, size.height / 2 - 60});
    root->addSubview(contacting);

    auto box = ui::View::make({0, 0, 120, 80});
    box->setBackgroundColor(kpx::UIColorWithHexGray(93));
    kpx::UIViewApplyRoundedCornerMask(*box, ui::RectCornerAllCorners, 4);
    box->setCenter({size.width / 2, size.height / 2});
    root->addSubview(box);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter({size.width / 2, size.height / 2});
    // cancelShowView finds the spinner again by this tag. It is added after the box so that it is
    // drawn on top of it.
    spinner->setTag(kActivityIndicatorTag);
    spinner->startAnimating();
    root->addSubview(spinner);
    setView(root);
}

void KPXAuthenticationViewController::addWebView(const std::shared_ptr<ui::WebView>& webView) {
    // Held weakly: once added, the page is kept alive by the view hierarchy. A null argument just
    // clears the reference.
    webView_ = webView;
    if (!webView) return;
    webView->setFrame(isPad() ? cg::Rect{0, kHeaderHeight, 600, 600} : cg::Rect{0, kHeaderHeight, 320, 436});
    webView->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    webView->setAutoresizesSubviews(true);
    // Starts hidden so that the contacting text and the spinner stay in sight; as the last subview
    // it covers them, but not the header, once it is unhidden.
    webView->setHidden(true);
    view()->addSubview(webView);
}

void KPXAuthenticationViewController::removeWebView() {
    if (auto webView = webView_.lock()) webView->removeFromSuperview();
    webView_.reset();
}

// --- The state machine -----------------------------------------------------------------------------------

void KPXAuthenticationViewController::showViewAfterDelay(double seconds) {
    // Only Hidden starts the timer. A request during the slide-out is remembered and its delay
    // dropped, because viewDidDisappear then shows the screen again directly; in the other states
    // the request is ignored.
    if (viewState_ == KPXAuthenticationViewStateHidden) {
        viewState_ = KPXAuthenticationViewStateDelaying;
        std::weak_ptr<ui::ViewController> weak = self();
        delayTimer_ = ns::Timer::scheduledTimer(seconds, false, [weak](ns::Timer&) {
            if (auto me = std::dynamic_pointer_cast<KPXAuthenticationViewController>(weak.lock())) me->showView();
        });
        // The blocker belongs to the Delaying state: both ways out of it, showView and
        // cancelShowView, have to hide it again.
        KPXActivityBlocker::showStyle(2);
    } else if (viewState_ == KPXAuthenticationViewStateDisappearing) {
        viewState_ = KPXAuthenticationViewStateDisappearingThenShow;
    }
}

void KPXAuthenticationViewController::showView() {
    switch (viewState_) {
        case KPXAuthenticationViewStateDelaying:
            // showView may be called before the timer fires, so the timer is stopped first;
            // otherwise it would call showView a second time.
            if (delayTimer_) delayTimer_->invalidate();
            delayTimer_.reset();
            KPXActivityBlocker::hide();
            showViewInternal();
            break;
        case KPXAuthenticationViewStateHidden: showViewInternal(); break;
        case KPXAuthenticationViewStateDisappearing: viewState_ = KPXAuthenticationViewStateDisappearingThenShow; break;
        default: break;
    }
}

void KPXAuthenticationViewController::closeView() {
    switch (viewState_) {
        case KPXAuthenticationViewStateVisible: closeViewInternal(); break;
        // A close during the slide-in is put off: viewDidAppear finds this state and dismisses the
        // screen then.
        case KPXAuthenticationViewStateAppearing: viewState_ = KPXAuthenticationViewStateAppearingThenClose; break;
        case KPXAuthenticationViewStateDelaying: cancelShowView(); break;
        // Sliding out with a re-show pending: nobody holds the screen any more, so the re-show is dropped.
        case KPXAuthenticationViewStateDisappearingThenShow: viewState_ = KPXAuthenticationViewStateDisappearing; break;
        default: break;
    }
}

void KPXAuthenticationViewController::cancelShowView() {
    // A pending show is taken back completely: timer, state, web view and blocker. In any other
    // state the screen and its state stay as they are and only the spinner is hidden.
    if (viewState_ == KPXAuthenticationViewStateDelaying) {
        if (delayTimer_) delayTimer_->invalidate();
        delayTimer_.reset();
        viewState_ = KPXAuthenticationViewStateHidden;
        removeWebView();
        KPXActivityBlocker::hide();
    } else if (auto spinner = view()->viewWithTag(kActivityIndicatorTag)) {
        spinner->setHidden(true);
    }
}

void KPXAuthenticationViewController::showViewInternal() {
    auto delegate =
        std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(ui::Application::sharedApplication()->delegate());
    const auto navigation = delegate ? delegate->navigationController() : nullptr;
    const auto presenting = navigation ? navigation->visibleViewController() : nullptr;
    if (!presenting) return;
    setModalPresentationStyle(isPad() ? ui::ModalPresentationStyle::FormSheet : ui::ModalPresentationStyle::FullScreen);
    setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    // Remembered so that closeViewInternal dismisses through the controller that presented, even
    // if another one has become visible since.
    ourPresentingViewController_ = presenting;
    presenting->presentViewController(self(), true);
}

void KPXAuthenticationViewController::closeViewInternal() {
    // On a navigation stack the screen is popped without animation; otherwise the remembered
    // controller dismisses it. viewState_ is not touched here, since viewWillDisappear and
    // viewDidDisappear move it on.
    if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(false);
        return;
    }
    if (auto presenting = ourPresentingViewController_.lock()) presenting->dismissViewControllerAnimated(true);
    ourPresentingViewController_.reset();
}

// Closes nothing by itself; the tap is handed to the account command, which cancels the sign-in.
void KPXAuthenticationViewController::cancelButtonAction() { KPXAccountCommand::cancelSignIn(); }

// --- Appearance -----------------------------------------------------------------------------------------

void KPXAuthenticationViewController::viewWillAppear(bool) {
    viewState_ = KPXAuthenticationViewStateAppearing;
    squareCorners();
}

void KPXAuthenticationViewController::viewDidAppear(bool) {
    // Read before Visible overwrites it, or a close requested during the slide-in would be lost.
    // Visible is set before closing because the dismissal may already move the state on to
    // Disappearing.
    const bool closeNow = viewState_ == KPXAuthenticationViewStateAppearingThenClose;
    viewState_ = KPXAuthenticationViewStateVisible;
    if (closeNow) closeViewInternal();
}

void KPXAuthenticationViewController::viewWillDisappear(bool) { viewState_ = KPXAuthenticationViewStateDisappearing; }

void KPXAuthenticationViewController::viewDidDisappear(bool) {
    // The re-show path returns early, so the web view stays attached for the next appearance and
    // the file picker is left alone.
    if (viewState_ == KPXAuthenticationViewStateDisappearingThenShow) {
        viewState_ = KPXAuthenticationViewStateHidden;
        showViewInternal();
        return;
    }
    viewState_ = KPXAuthenticationViewStateHidden;
    removeWebView();
    if (authenticationState() == KPXAccountModel::kSignedOut) KPXFileImportMenu::dismissSkyvaultFilePicker();
}

void KPXAuthenticationViewController::squareCorners() {
    // The loaded check comes first so that asking for square corners does not reach for a view
    // that is not there yet.
    if (isPad() && isViewLoaded()) view()->layer()->setCornerRadius(0);
}

void KPXAuthenticationViewController::viewWillLayoutSubviews() {
    if (!isPad()) return;
    auto container = view()->superview();
    if (!container) return;
    // This platform presents a controller's view straight in the window, without a form-sheet container:
    // the screen's own view is then the sheet. The window itself is never resized.
    const ui::ViewPtr sheet = std::dynamic_pointer_cast<ui::Window>(container) ? view() : container;
    // Centred 20 points above the middle. This platform's application frame already turns with the status
    // bar, so its width and height are taken as they are in every orientation.
    const cg::Rect app = ui::Screen::mainScreen()->applicationFrame();
    // 300 and 322 are half the sheet's width and height. For a 768 by 1004 application frame the
    // origin is (84, 160), so the sheet's centre lies at y 482, 20 above the middle at 502.
    const cg::Rect frame{app.width() / 2 - 300, app.height() / 2 - 20 - 322, 600, 644};
    // Assigned only when it differs: this runs during layout, and setting a frame can ask for
    // another layout pass.
    if (sheet->frame() != frame) sheet->setFrame(frame);
}

void KPXAuthenticationViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { squareCorners(); }

// --- Orientations ---------------------------------------------------------------------------------------

bool KPXAuthenticationViewController::viewSupportsInterfaceOrientation(int orientation) {
    // The orientation methods from here on state one rule in different forms, any orientation on a
    // pad and portrait alone on a phone, so they have to change together.
    return isPad() || orientation == static_cast<int>(ui::InterfaceOrientation::Portrait);
}

bool KPXAuthenticationViewController::lockStatusBarToViewOrientation() { return !isPad(); }

bool KPXAuthenticationViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return isPad() || o == ui::InterfaceOrientation::Portrait;
}

unsigned KPXAuthenticationViewController::supportedInterfaceOrientations() const {
    // 30 is 2 + 4 + 8 + 16, the bits of the four orientations in UIKit's mask.
    return isPad() ? 30u : static_cast<unsigned>(ui::InterfaceOrientationMaskPortrait);
}

bool KPXAuthenticationViewController::shouldAutorotate() const { return isPad(); }
