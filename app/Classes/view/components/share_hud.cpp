/*
 * Shows a short confirmation panel in a separate window and takes that window down when its fade
 * ends. The controller builds the panel in code when its view is loaded, sized from the key
 * window, and turns it by hand whenever the status bar changes orientation. Nothing outside the
 * animation keeps the window, so each call runs independently of earlier ones.
 */
#include "app/Classes/view/components/share_hud.h"

#include <cmath>

#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/text.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"

namespace {

cg::Rect keyWindowBounds() {
    const auto key = ui::Application::sharedApplication()->keyWindow();
    // Without a key window the result is an empty rectangle, not a failure.
    return key ? key->bounds() : cg::Rect{};
}

}  // namespace

void ShareHUD::showSendToVectraneHUD() {
    auto window = createWindow();
    auto controller = std::make_shared<ShareHUDViewController>();
    ui::setRootViewController(window, controller);
    const auto view = controller->view();
    view->setAlpha(1);
    // The fade's completion holds the only reference to the window.
    ui::View::animateWithDuration(
        kFadeSeconds, kVisibleSeconds, 0, [view] { view->setAlpha(0); },
        [window](bool) mutable {
            // The controller is detached and the window hidden before the last reference goes; the
            // lambda is mutable so that it can reset its own copy. With the 1.25 second delay and
            // the 0.3 second fade this happens about 1.55 seconds after the call.
            window->setRootViewController(nullptr, nullptr);
            window->setHidden(true);
            window.reset();
        });
}

std::shared_ptr<ui::Window> ShareHUD::createWindow() {
    auto window = ui::Window::make(keyWindowBounds());
    window->setWindowLevel(ui::WindowLevelNormal);
    window->setHidden(false);
    return window;
}

ShareHUDViewController::ShareHUDViewController() {
    registerSelector("updateOrientation", [this] { updateOrientation(); });
    orientationObservation_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr, [this](const auto&) { updateOrientation(); });
}

void ShareHUDViewController::loadView() {
    setView(createVectraneHUD());
    // Must follow setView(), since updateOrientation() does nothing until a view is loaded.
    updateOrientation();
}

bool ShareHUDViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    // Automatic rotation is limited to portrait because updateOrientation() does the turning
    // itself.
    return o == ui::InterfaceOrientation::Portrait;
}

ui::ViewPtr ShareHUDViewController::createVectraneHUD() {
    const cg::Rect bounds = keyWindowBounds();
    auto root = ui::View::make(bounds);
    root->setBackgroundColor(cg::Color::clear());

    // Centred over the window: with 768 by 1024 the panel's origin is (323, 462).
    auto panel = ui::View::make({(bounds.width() - kPanelWidth) / 2, (bounds.height() - kPanelHeight) / 2,
                                 kPanelWidth, kPanelHeight});
    panel->setBackgroundColor(cg::Color::gray(0));
    panel->layer()->setCornerRadius(3);
    // With all four margins flexible the panel stays in the middle when the root view changes
    // size.
    panel->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                               ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    root->addSubview(panel);

    auto check = std::make_shared<ui::ImageView>(ui::Image::imageNamed("checkmark_HUD.png"));
    const cg::Size s = check->frame().size;
    // The bottom edge rests at 52 whatever the picture's height: one 30 high starts at 22.
    check->setFrame({(kPanelWidth - s.width) / 2, 52 - s.height, s.width, s.height});
    panel->addSubview(check);

    const cg::Font font{"HelveticaNeue-Bold", 18};
    const std::string text = kpx::LocalizeZString(ShareHUD::kSentText);
    // Rounded up so the text is not cut, with the label's bottom edge at 80: a measured height of
    // 20.7 gives 21 and a top of 59.
    const double h = std::ceil(cg::measureText(text, font).height);
    auto label = std::make_shared<ui::Label>(cg::Rect{0, 80 - h, kPanelWidth, h});
    label->setText(text);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(1));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setBackgroundColor(cg::Color::clear());
    panel->addSubview(label);
    return root;
}

void ShareHUDViewController::updateOrientation() { updateOrientation(keyWindowBounds().size); }

void ShareHUDViewController::updateOrientation(cg::Size size) {
    // The notification can arrive before the view is loaded; calling view() then would load it
    // just to turn it.
    if (!isViewLoaded()) return;
    const int orientation = static_cast<int>(ui::statusBarOrientation());
    turnUprightForOrientation(*view(), orientation, size);
}
