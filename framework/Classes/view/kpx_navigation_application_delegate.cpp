/*
 * Brings the application up and passes its later events on. Launch builds the window, installs the
 * shared services, lets the hooks prepare the application and supply the first screen, and puts
 * that screen in a navigation controller. Activation and URL requests then go to whatever screen
 * that controller shows. A test run stops after the window, so the later callbacks must cope
 * without a navigation controller.
 */
#include "framework/Classes/view/kpx_navigation_application_delegate.h"

#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/view/kpx_authentication_seams.h"
#include "framework/Classes/view/kpx_authentication_view_controller_presenter.h"
#include "framework/Classes/view/kpx_navigation_controller.h"
#include "framework/Classes/view/kpx_responder_notices.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/screen.h"

bool KPXNavigationApplicationDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                                               const ns::Dictionary&) {
    isTesting_ = false;
    for (const auto& argument : application.launchArguments()) {
        if (argument == kTestingArgument) {
            isTesting_ = true;
            break;
        }
    }

    window_ = ui::Window::make(ui::Screen::mainScreen()->bounds());
    window_->setBackgroundColor(cg::Color::clear());
    // Touches stay off in a test run; the normal path below turns them on again.
    window_->setUserInteractionEnabled(false);

    if (!isTesting_) {
        window_->setUserInteractionEnabled(true);
        // A launch URL arrives through applicationHandleOpenURL: this platform always answers the
        // application-state query, so nothing is scheduled here.
        kpx::RegisterHostStrings(hostStrings());
        // Both presenters are installed before the first hook runs, so the hooks and the root
        // screen can already use them.
        KPXErrorPresenter::setInstance(KPXErrorPresenter::alertPresenter());
        KPXAuthenticationPresenter::setInstance(KPXAuthenticationViewControllerPresenter::createPresenter());

        // This hook runs before the root screen is created, so the screen can rely on what it set
        // up.
        initializeApplication();
        ui::ViewControllerPtr root = createRootController();
        if (useAutorotateNavigationController())
            navigationController_ = KPXAutorotateNavigationController::make(root);
        else
            navigationController_ = KPXNavigationController::make(root);
        navigationController_->setNavigationBarHidden(true, false);
        application.setStatusBarHidden(true);
        ui::setRootViewController(window_, navigationController_);
        // By now the root controller is in the window, but the window is not yet on screen.
        finishInitializeApplication();
    }

    window_->makeKeyAndVisible();
    return true;
}

void KPXNavigationApplicationDelegate::applicationDidBecomeActive(ui::Application&) {
    // The visible screen hears of it one pass later, so it sees what the activate hook did.
    std::weak_ptr<ns::Object> weak = weakSelf();
    ns::RunLoop::main().performBlockAfterDelay(
        self(), "handleDidBecomeActive",
        [weak] {
            auto self = std::static_pointer_cast<KPXNavigationApplicationDelegate>(weak.lock());
            // The delegate may be gone by the time the block runs, and a test run has no
            // navigation controller.
            if (!self || !self->navigationController_) return;
            kpx::handleDidBecomeActive(self->navigationController_->visibleViewController());
        },
        0);
    activateApplication();
}

void KPXNavigationApplicationDelegate::applicationDidEnterBackground(ui::Application&) {
    if (deviceSupportsMultitasking()) suspendApplication();
}

bool KPXNavigationApplicationDelegate::handleOpenURL(const std::string& url) {
    // Without a navigation controller there is no screen to ask, so the URL is refused.
    if (!navigationController_) return false;
    return kpx::respondToOpenURLRequest(navigationController_->visibleViewController(), url);
}
