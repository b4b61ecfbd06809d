/*
 * Shows the alert that offers to turn synchronisation on, one at a time, in a window of its own.
 * show creates the controller and the window and keeps both alive through file-scope pointers;
 * loadView builds the panel when show first asks for the view. Either button disables the
 * first-save workflow through the sync command and then calls hide, which drops both pointers.
 * While the alert is up a class object listens for status bar orientation changes, and on the pad
 * layout each change turns the view and centres the panel again.
 */
#include "framework/Classes/view/kpx_first_save_workflow_alert.h"

#include <string>

#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_button_background_images.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/text.h"
#include "platform/uikit/application.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

constexpr cg::Float kButtonLeft = 20;
constexpr cg::Float kButtonWidth = 280;
constexpr cg::Float kButtonHeight = 40;
// Distances of the two buttons' tops from the content's bottom edge.
constexpr cg::Float kStartSyncingFromBottom = 110;
// The upper button starts 110 from the bottom and is 40 high, so this leaves 10 points between the
// buttons and 20 below the lower one. With a content height of 480 they span 370 to 410 and 420 to
// 460.
constexpr cg::Float kNotNowFromBottom = 60;
constexpr cg::Float kMessageTop = 20;

// A non-null window is the sign that the alert is up: show and hide both test it, and they set and
// clear it together with the controller.
ui::WindowPtr gWindow;
std::shared_ptr<KPXFirstSaveWorkflowAlert> gController;

bool isPadLayout() { return KPXViewConstants::layoutType() == 1; }

std::shared_ptr<ui::Button> makeButton(const cg::Rect& frame, const std::string& normalSuffix) {
    auto button = std::make_shared<ui::Button>(frame);
    kpx::SetButtonBackgroundImages(*button, "kpx_btn_long_280", normalSuffix);
    return button;
}

// A label laid over a button; like every label it lets touches through to what lies under it.
std::shared_ptr<ui::Label> makeButtonLabel(const cg::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(KPXViewConstants::uiBoldFontWithSize(KPXFirstSaveWorkflowAlert::kFontSize));
    label->setTextColor(cg::Color::gray(1));
    label->setBackgroundColor(cg::Color::clear());
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setText(text);
    return label;
}

}  // namespace

// One object serves for the life of the process, so hide removes the same observer that show
// added. It calls a static method, so the notification centre needs no reference to the
// controller.
const std::shared_ptr<ns::ClassObject>& KPXFirstSaveWorkflowAlert::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto o = ns::ClassObject::make("KPXFirstSaveWorkflowAlert");
        o->registerSelector("handleOrientationChanged:", [] { handleOrientationChanged(); });
        return o;
    }();
    return object;
}

std::shared_ptr<KPXFirstSaveWorkflowAlert> KPXFirstSaveWorkflowAlert::current() { return gController; }
ui::WindowPtr KPXFirstSaveWorkflowAlert::alertWindow() { return gWindow; }

void KPXFirstSaveWorkflowAlert::show() {
    // A second call while the alert is up changes nothing, which also keeps the observer from
    // being registered twice.
    if (gWindow) return;
    gController = std::make_shared<KPXFirstSaveWorkflowAlert>();
    gController->setAccessibilityLabel("FirstSaveWorkflowAlert");
    auto key = ui::Application::sharedApplication()->keyWindow();
    gWindow = ui::Window::make(key ? key->frame() : ui::Screen::mainScreen()->bounds());
    gWindow->setWindowLevel(ui::WindowLevelStatusBar);
    gWindow->setAccessibilityLabel("FirstSaveWorkflowAlertWindow");
    const cg::Rect bounds = gWindow->bounds();
    // Asking for the view runs loadView, so the panel exists before updateOrientation centres it.
    gController->view()->setFrame(bounds);
    if (isPadLayout()) gController->updateOrientation(bounds.size);
    ui::setRootViewController(gWindow, gController);
    gWindow->setHidden(false);
    ns::NotificationCenter::defaultCenter()->addObserver(
        classObject(), "handleOrientationChanged:", ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr);
}

void KPXFirstSaveWorkflowAlert::hide() {
    if (!gWindow) return;
    // This drops the file's own reference, and clearing the window's root below drops the
    // window's. A method of the alert that calls hide therefore has to hold a reference of its
    // own.
    gController.reset();
    gWindow->setRootViewController(nullptr, nullptr);
    gWindow->setHidden(true);
    gWindow.reset();
    ns::NotificationCenter::defaultCenter()->removeObserver(classObject());
}

void KPXFirstSaveWorkflowAlert::handleOrientationChanged() {
    // The phone layout is not turned here; the null tests cover a notification that arrives when
    // no alert is up.
    if (!isPadLayout() || !gController || !gWindow) return;
    gController->updateOrientation(gWindow->bounds().size);
}

KPXFirstSaveWorkflowAlert::KPXFirstSaveWorkflowAlert() {
    // These names have to match the strings given to addTarget in loadView, since the buttons
    // reach their actions by name.
    registerSelector("startSyncingButtonAction:", [this](const ns::Variant& s) { startSyncingButtonAction(s); });
    registerSelector("notNowButtonAction:", [this](const ns::Variant& s) { notNowButtonAction(s); });
}

void KPXFirstSaveWorkflowAlert::loadView() {
    const bool pad = isPadLayout();
    const cg::Rect screenBounds = ui::Screen::mainScreen()->bounds();

    auto root = ui::View::make(ui::Screen::mainScreen()->applicationFrame());
    root->setBackgroundColor(cg::Color::gray(0, 0.4));

    // On the pad a fixed-size panel forms a border around the inset content. On the phone panel
    // and content both have the screen's size, so the content covers the border colour.
    const cg::Rect panelFrame = pad ? cg::Rect({0, 0}, kPadPanelSize) : screenBounds;
    auto panel = ui::View::make(panelFrame);
    panel->setBackgroundColor(KPXViewConstants::panelBorderColor());
    panel->setCenter({root->bounds().midX(), root->bounds().midY()});
    // The view is built at the application frame and then given the whole window: the panel keeps to the
    // middle, so that on a phone it covers the screen instead of sitting half the status bar's height too high.
    panel->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                               ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    root->addSubview(panel);

    auto content = ui::View::make(pad ? cg::Rect({kPadContentInset, kPadContentInset}, kPadContentSize) : screenBounds);
    content->setBackgroundColor(cg::Color::gray(1));
    panel->addSubview(content);
    const cg::Float W = content->bounds().width(), H = content->bounds().height();

    auto strings = kpx::HostStrings();
    const cg::Font font = KPXViewConstants::uiBoldFontWithSize(kFontSize);

    auto message = std::make_shared<ui::Label>();
    message->setFont(font);
    message->setTextColor(cg::Color::rgb(48 / 255.0, 48 / 255.0, 48 / 255.0));
    message->setOpaque(true);
    message->setBackgroundColor(cg::Color::clear());
    message->setTextAlignment(cg::TextAlignment::Center);
    message->setNumberOfLines(0);
    message->setText(strings ? strings->organizerViewFirstSaveWorkflowMessage() : std::string());
    // The height comes from wrapping the text by words in a fixed box; the picture's place further
    // down depends on it too.
    const cg::Float messageHeight =
        cg::measureText(message->text(), font, kMessageMeasureBox, cg::LineBreakMode::WordWrap).height;
    message->setFrame({0, kMessageTop, W, messageHeight});

    const cg::Rect startFrame{kButtonLeft, H - kStartSyncingFromBottom, kButtonWidth, kButtonHeight};
    auto startSyncing = makeButton(startFrame, "_focused");
    // The target is a weak reference, so a button inside the controller's own view does not keep
    // the controller alive.
    startSyncing->addTarget(weakSelf(), "startSyncingButtonAction:", ui::ControlEventTouchUpInside);
    auto startLabel = makeButtonLabel(
        startFrame, strings ? strings->organizerViewFirstSaveWorkflowStartSyncingButton() : std::string());

    const cg::Rect notNowFrame{kButtonLeft, H - kNotNowFromBottom, kButtonWidth, kButtonHeight};
    auto notNow = makeButton(notNowFrame, "_normal");
    notNow->addTarget(weakSelf(), "notNowButtonAction:", ui::ControlEventTouchUpInside);
    auto notNowLabel =
        makeButtonLabel(notNowFrame, strings ? strings->organizerViewFirstSaveWorkflowNotNowButton() : std::string());

    // Midway between the message's bottom and the start-syncing button's top.
    auto picture = std::make_shared<ui::ImageView>(ui::Image::imageNamed("kpx_get_started.png"));
    // With H at 480 and a message 60 high, the message ends at 80 and the button starts at 370, so
    // the centre is 450 / 2 = 225.
    picture->setCenter({W / 2, (H - kStartSyncingFromBottom + kMessageTop + messageHeight) / 2});

    // Each button comes before its label, because later subviews lie on top of earlier ones.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{message, startSyncing, startLabel, notNow,
                                                                   notNowLabel, picture})
        content->addSubview(v);

    setView(root);
    backgroundView_ = panel;
}

void KPXFirstSaveWorkflowAlert::updateOrientation(cg::Size size) {
    const int orientation = static_cast<int>(ui::statusBarOrientation());
    const ui::ViewPtr& root = view();
    turnUprightForOrientation(*root, orientation, size);
    // The bounds are read after the turn, so the panel is centred in the size the root has then.
    if (backgroundView_) backgroundView_->setCenter({root->bounds().width() / 2, root->bounds().height() / 2});
}

void KPXFirstSaveWorkflowAlert::startSyncingButtonAction(const ns::Variant&) {
    auto keep = gController;  // hide releases the alert while this runs
    KPXSyncCommand::disableFirstSaveWorkflow();
    KPXSyncCommand::turnSynchronizationOn(true);
    hide();
}

// Leaves the synchronisation setting as it is and only stops the workflow. The local reference
// serves the same purpose as in startSyncingButtonAction.
void KPXFirstSaveWorkflowAlert::notNowButtonAction(const ns::Variant&) {
    auto keep = gController;
    KPXSyncCommand::disableFirstSaveWorkflow();
    hide();
}
