// The account-state half of the My Account page: the storage block, which blocks show for the account's state,
// the figures, the account button, the refresh timer and the observation of the model.

#include <cmath>

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_alert_view.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_model_account_state.h"
#include "framework/Classes/view/kpx_storage_amount_text.h"
#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/text.h"
#include "platform/net/url.h"
#include "platform/uikit/application.h"

namespace {

// In seconds.
constexpr double kQuotaRefreshInterval = 60.0;
// Offset passed for the sign-out alert on the pad; the phone passes 0.
constexpr float kPadSignOutAlertOffset = 90;
// The leading slash makes this replace whatever path the configured site address has.
constexpr const char* kAccountManagementPath = "/go/sv_manage_act";


}  // namespace

// These names must match the ones given to the alert buttons in myAccountButtonAction, or a tap on
// the alert would not find its method.
KPXMyAccountSettingsViewController::KPXMyAccountSettingsViewController() {
    registerSelector("turnSyncOff:", [this] { turnSyncOff(); });
    registerSelector("cancelTurnOff:", [this] { cancelTurnOff(); });
}

// Needs the button from addMyAccountCloudUI. The labels and the bar are placed in the coordinates
// of accountStorageView_, so hiding that one view hides the whole block.
void KPXMyAccountSettingsViewController::addAccountStorageUI() {
    const auto strings = kpx::HostStrings();
    // On the phone the button is built at 66 and is 40 high, so the block starts at 66 + 40 + 20 =
    // 126; on the pad 96 + 40 + 30 = 166.
    offsetY_ = myAccountButton_->frame().maxY() + (isIpad_ ? 30 : 20);
    // The height of 100 is provisional; it is replaced below once the bar is in place.
    accountStorageView_ = ui::View::make({offsetX_, offsetY_, isIpad_ ? 580.0f : 270.0f, 100});
    accountStorageView_->setHidden(true);

    accountStorageLabel_ = makeLabel({0, 0, 300, 14}, KPXViewConstants::uiBoldFontWithSize(14));
    if (strings) accountStorageLabel_->setText(strings->myAccountSettingsViewTotalAccountStorageLabelString());
    accountStorageView_->addSubview(accountStorageLabel_);

    const auto normal13 = KPXViewConstants::uiNormalFontWithSize(13);
    storageLabel_ = makeLabel({0, isIpad_ ? 34.0f : 24.0f, isIpad_ ? 565.0f : 300.0f, 12}, normal13);
    if (strings) storageLabel_->setText(strings->myAccountSettingsViewTotalStorageLabelString());
    accountStorageView_->addSubview(storageLabel_);

    // The percentage starts where the caption ends, so the caption's width has to be measured in
    // the font the label uses.
    const float captionWidth = cg::measureText(storageLabel_->text(), normal13).width;
    totalStorageLabel_ = makeLabel({captionWidth, storageLabel_->frame().minY(), 200, 12}, normal13);
    accountStorageView_->addSubview(totalStorageLabel_);

    storageIndicator_ = std::make_shared<KPXProgressView>(cg::Rect{0, totalStorageLabel_->frame().maxY() + 10, 270, 40});
    accountStorageView_->addSubview(storageIndicator_);

    const auto& bar = storageIndicator_->frame();
    // The vertical position and height are a first guess; updateStorageUI centres the label on the
    // bar once it knows the text.
    storageAmountLabel_ = makeLabel({0, bar.minY() + 20, bar.width(), 12}, KPXViewConstants::uiBoldFontWithSize(13));
    storageAmountLabel_->setTextAlignment(cg::TextAlignment::Center);
    storageAmountLabel_->setTextColor(cg::Color::gray(0, 0.4));
    accountStorageView_->addSubview(storageAmountLabel_);

    // Called only now because it writes to the labels and the bar created above.
    updateStorageUI();

    const auto& box = accountStorageView_->frame();
    // Fits the block to the bottom of the bar: with the bar 40 high, 46 + 40 = 86 on the phone and
    // 56 + 40 = 96 on the pad.
    accountStorageView_->setFrame({box.minX(), box.minY(), box.width(), storageIndicator_->frame().maxY()});
    scrollingContentView()->addSubview(accountStorageView_);
}

// Works in two steps: the model gives a button state, which is stored for myAccountButtonAction,
// and that state gives the caption and the layout.
void KPXMyAccountSettingsViewController::updateMyAccountStatus() {
    auto account = KPXCurrentAccount();
    // Without an account or before the views are built there is nothing to show, and the stored
    // state stays as it was.
    if (!account || !accountButtonLabel_) return;
    // The network is checked before the sign-in state, so a signed-in user who goes offline gets
    // the offline button and the welcome layout.
    if (account->networkState() == KPXAccountModel::kNoNetwork) {
        myAccountButtonState_ = kButtonStateOffline;
    } else {
        switch (account->authenticationState()) {
            case KPXAccountModel::kSignedOut: myAccountButtonState_ = kButtonStateSignIn; break;
            case KPXAccountModel::kSigningIn: myAccountButtonState_ = kButtonStateSigningIn; break;
            case KPXAccountModel::kSignedIn: myAccountButtonState_ = kButtonStateSignOut; break;
            // An authentication state not listed here keeps the previous button state.
            default: break;
        }
    }
    const auto strings = kpx::HostStrings();
    std::string text;
    // Offline and signed-out both use this default; the two other states replace it.
    int layout = kLayoutWelcome;
    switch (myAccountButtonState_) {
        case kButtonStateOffline:
            if (strings) text = strings->myAccountSettingsViewCheckConnectionButton();
            break;
        case kButtonStateSignIn:
            if (strings) text = strings->myAccountSettingsViewGetStartedButton();
            break;
        case kButtonStateSignOut:
            if (strings) text = strings->myAccountSettingsViewSignOutButton();
            layout = kLayoutSignedIn;
            break;
        // Shares the sign-out caption, but the contacting layout disables the button while signing
        // in is under way.
        case kButtonStateSigningIn:
            if (strings) text = strings->myAccountSettingsViewSignOutButton();
            layout = kLayoutContacting;
            break;
        default: return;
    }
    accountButtonLabel_->setText(text);
    layoutContent(layout);
}

// Shows, hides, enables and moves existing views without creating any, so it can be called
// repeatedly as the account changes.
void KPXMyAccountSettingsViewController::layoutContent(int layout) {
    if (layout != kLayoutSignedIn && layout != kLayoutContacting && layout != kLayoutWelcome) return;
    // The storage view is the last one built that is used here, so this also covers calls made
    // while the page is half built.
    if (!myAccountButton_ || !accountStorageView_) return;
    const auto strings = kpx::HostStrings();
    const bool welcome = layout == kLayoutWelcome;
    const bool enabled = layout != kLayoutContacting;
    if (strings) {
        accountLabel_->setText(welcome ? strings->myAccountSettingsViewSkyvaultString()
                                       : strings->myAccountSettingsViewAccountString());
    }
    skyvaultIcon_->setHidden(!welcome);
    welcomeText_->setHidden(!welcome);
    tavexIDLabel_->setHidden(layout != kLayoutSignedIn);
    contactingServerLabel_->setHidden(layout != kLayoutContacting);
    myAccountButton_->setEnabled(enabled);
    accountButtonLabel_->setEnabled(enabled);
    // While the server is contacted the storage figures stay visible, but their labels are
    // disabled below.
    accountStorageView_->setHidden(welcome);
    storageLabel_->setEnabled(enabled);
    totalStorageLabel_->setEnabled(enabled);
    storageAmountLabel_->setEnabled(enabled);

    // The button goes under whichever text is showing. On the phone that is 56 + 10 = 66 below the
    // identity line and 66 + 10 = 76 below the contacting note; on the pad both give 96.
    float y = 0;
    switch (layout) {
        case kLayoutSignedIn: y = tavexIDLabel_->frame().maxY() + 10; break;
        case kLayoutContacting: y = contactingServerLabel_->frame().maxY() + 10; break;
        default: y = welcomeText_->frame().maxY() + (isIpad_ ? 30 : 10); break;
    }
    // The button and its caption are separate views and must move together. The storage block
    // stays put: at 76 the button ends at 116, above the block's 126, and in the welcome layout,
    // where the button may go lower, the block is hidden.
    for (const std::shared_ptr<ui::View>& view : {std::shared_ptr<ui::View>(myAccountButton_),
                                                  std::shared_ptr<ui::View>(accountButtonLabel_)}) {
        const auto& f = view->frame();
        view->setFrame({f.minX(), y, f.width(), f.height()});
    }
}

void KPXMyAccountSettingsViewController::updateUserID() {
    if (!tavexIDLabel_) return;
    const auto strings = kpx::HostStrings();
    // The line is rebuilt from the prefix each time, so repeated updates do not pile up addresses.
    // Without an e-mail address the prefix stands alone.
    std::string text = strings ? strings->myAccountSettingsViewTavexIDString() : std::string();
    if (auto account = KPXCurrentAccount(); account && account->profileEmail()) text += *account->profileEmail();
    tavexIDLabel_->setText(text);
}

// Reads the account and the file system afresh on each call, so observers need not pass it the
// changed value.
void KPXMyAccountSettingsViewController::updateStorageUI() {
    if (!storageIndicator_) return;
    const auto strings = kpx::HostStrings();
    const std::string mbFormat = strings ? strings->myAccountSettingsViewStorageAmountMBString() : "";
    const std::string gbFormat = strings ? strings->myAccountSettingsViewStorageAmountGBString() : "";
    auto account = KPXCurrentAccount();
    // Without an account both figures are zero, which leads to the branch for an empty quota.
    const float used = account ? account->storageUsed() : 0;
    const float quota = account ? account->storageQuota() : 0;
    float percent = 0;
    std::string amount;
    // A quota of zero, as before any figures have arrived, would make the division below invalid;
    // 0 percent is shown instead.
    if (quota == 0) {
        amount = KPXStorageAmountText(0, 0, mbFormat, gbFormat);
    } else {
        // Rounded to a whole percent before it reaches the bar, so bar and text agree: 1 of 3
        // gives 33 and a progress of 0.33.
        percent = std::round(used / quota * 100);
        amount = KPXStorageAmountText(used, quota, mbFormat, gbFormat);
    }
    storageIndicator_->setProgress(percent / 100);
    totalStorageLabel_->setText(
        strings ? ns::format(strings->myAccountSettingsViewTotalStorageUsedString(), double(percent)) : "");
    const auto fileSystem = KPXCurrentFileSystem();
    // The red colour follows the file system's own flag, not the percentage worked out above.
    totalStorageLabel_->setTextColor(fileSystem && fileSystem->isQuotaExceeded() ? kpx::UIColorWithHex(0xFF0000, 1)
                                                                                 : cg::Color::gray(1));

    storageAmountLabel_->setText(amount);
    const float height = cg::measureText(amount, storageAmountLabel_->font()).height;
    const auto& f = storageAmountLabel_->frame();
    storageAmountLabel_->setFrame(
        {f.minX(), std::round(storageIndicator_->frame().minY() + 20 - height / 2), f.width(), height});
}

// Acts on the state stored by updateMyAccountStatus, so the tap does what the caption last
// announced. Offline and signing-in fall through to the default and do nothing.
void KPXMyAccountSettingsViewController::myAccountButtonAction() {
    switch (myAccountButtonState_) {
        case kButtonStateSignIn:
            // Signing in does not fetch the account's figures here; the completion block asks for
            // them.
            KPXAccountCommand::signInWithCompletionBlock([] { KPXAccountCommand::updateAllAccountData(); });
            break;
        case kButtonStateSignOut:
            // Signing out during synchronisation needs the user's consent first; otherwise it
            // happens at once.
            if (const auto fileSystem = KPXCurrentFileSystem(); fileSystem && fileSystem->isSynchronizing()) {
                const auto strings = kpx::HostStrings();
                KPXAlertView::showFromBottom(KPXAlertView::standardAlertSize(), isIpad_ ? kPadSignOutAlertOffset : 0);
                // The alert reports to this page by selector name: button 1 reaches cancelTurnOff,
                // which does nothing and leaves the user signed in, and button 2 reaches
                // turnSyncOff.
                KPXAlertView::setActionTarget(std::static_pointer_cast<ns::Object>(self()));
                KPXAlertView::setNumberOfButtons(2);
                KPXAlertView::setButtonLabel(strings ? strings->alertPresenterCancelButton() : "", 1, "cancelTurnOff:");
                KPXAlertView::setButtonLabel(strings ? strings->alertPresenterOkButton() : "", 2, "turnSyncOff:");
                KPXAlertView::showMessageWithTitle(strings ? strings->organizerViewTunSyncOffAlertMessage() : "",
                                                   strings ? strings->organizerViewTunSyncOffAlertTitle() : "");
            } else {
                KPXAccountCommand::signOutAndEnableFirstSaveWorkFlow();
            }
            break;
        default: break;
    }
}

// Runs the same command as a sign-out without the question, so both ways end alike.
void KPXMyAccountSettingsViewController::turnSyncOff() { KPXAccountCommand::signOutAndEnableFirstSaveWorkFlow(); }

void KPXMyAccountSettingsViewController::manageAccountLinkAction() {
    const std::string site = ns::Bundle::main()->objectForInfoDictionaryKey(kKPXAccountManagementSiteKey).stringValue();
    const auto url = net::URL::URLWithString(site);
    // The page is the user's account: never reached over plain http or through a site without a host.
    if (!url || url->scheme() != "https" || url->host().empty()) return;
    // Resolved against the checked site, so the scheme and host come from the configured address
    // and the path from the constant.
    const auto page = net::URL::URLWithString(kAccountManagementPath, *url);
    if (page) ui::Application::sharedApplication()->openURL(page->absoluteString());
}

// Starts what viewWillDisappear ends, the foreground observation and the timer, so a page off
// screen makes no periodic requests.
void KPXMyAccountSettingsViewController::viewWillAppear(bool animated) {
    KPXSettingsViewController::viewWillAppear(animated);
    // Weak, so that the notification centre does not keep the page alive; a notice arriving after
    // the page is gone is ignored.
    const std::weak_ptr<ui::ViewController> weak = self();
    foregroundObservation_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationWillEnterForegroundNotification, nullptr, [weak](const ns::Notification&) {
            if (auto page = std::dynamic_pointer_cast<KPXMyAccountSettingsViewController>(weak.lock())) {
                page->becomeActive();
            }
        });
    // The first tick comes a full interval later; the figures before that come from the request
    // made in loadView.
    startTimer();
}

void KPXMyAccountSettingsViewController::viewWillDisappear(bool animated) {
    stopTimer();
    foregroundObservation_.remove();
    KPXSettingsViewController::viewWillDisappear(animated);
}

void KPXMyAccountSettingsViewController::startTimer() {
    // A second timer would overwrite the pointer to the first, which could then no longer be
    // stopped.
    if (timer_) return;
    const std::weak_ptr<ui::ViewController> weak = self();
    timer_ = ns::Timer::scheduledTimer(kQuotaRefreshInterval, true, [weak](ns::Timer&) {
        if (auto page = std::dynamic_pointer_cast<KPXMyAccountSettingsViewController>(weak.lock())) page->handleTimer();
    });
}

void KPXMyAccountSettingsViewController::stopTimer() {
    if (!timer_) return;
    // The run loop holds a scheduled timer too, so dropping the pointer alone would leave it
    // firing. Clearing the pointer afterwards lets startTimer schedule a new one.
    timer_->invalidate();
    timer_.reset();
}

// A tick asks for new figures only when online and signed in; otherwise it passes without effect
// and the timer keeps running.
void KPXMyAccountSettingsViewController::handleTimer() {
    auto account = KPXCurrentAccount();
    if (account && account->networkState() != KPXAccountModel::kNoNetwork &&
        account->authenticationState() == KPXAccountModel::kSignedIn) {
        KPXAccountCommand::updateAccountQuotaData();
    }
}

// Asks at once on return to the foreground instead of waiting for the next tick, and leaves the
// timer's rhythm unchanged.
void KPXMyAccountSettingsViewController::becomeActive() { KPXAccountCommand::updateAccountQuotaData(); }

// Ties model key paths to the update methods through a table, so following another property takes
// one more row.
void KPXMyAccountSettingsViewController::attachModelObservers() {
    // Attaching twice would run each reaction twice per change.
    if (observing()) return;
    auto model = KPXModel::instance();
    // Nothing is recorded in this case, so observing() stays false and a later call can still
    // attach.
    if (!model || !model->accountData()) return;
    using Reaction = void (KPXMyAccountSettingsViewController::*)();
    struct Observation {
        const char* keyPath;
        Reaction reaction;
        // Checked when a change arrives, not when attaching, so these rows take effect as soon as
        // the user signs in.
        bool signedInOnly;
    };
    // The paths begin with "instance" because they are observed on the KPXModel class object. The
    // two state rows must also react while signed out, or the page would miss the sign-in itself.
    static constexpr Observation kObservations[] = {
        {"instance.accountData.networkState", &KPXMyAccountSettingsViewController::updateMyAccountStatus, false},
        {"instance.accountData.authenticationState", &KPXMyAccountSettingsViewController::updateMyAccountStatus, false},
        {"instance.accountData.storageQuota", &KPXMyAccountSettingsViewController::updateStorageUI, true},
        {"instance.accountData.profileEmail", &KPXMyAccountSettingsViewController::updateUserID, true},
        {"instance.organizerData.fileSystem.quotaExceeded", &KPXMyAccountSettingsViewController::updateStorageUI, true},
    };
    const std::weak_ptr<ui::ViewController> weak = self();
    for (const auto& o : kObservations) {
        // The reactions read the model themselves, so no old or new values are requested.
        observations_.push_back(ns::observeKeyPath(KPXModel::classObject(), o.keyPath, 0,
                                                   [weak, o](const ns::KeyValueChange&) {
                                                       auto page = std::dynamic_pointer_cast<
                                                           KPXMyAccountSettingsViewController>(weak.lock());
                                                       // Quota, e-mail and quota-exceeded changes are
                                                       // skipped while nobody is signed in.
                                                       if (!page || (o.signedInOnly && !KPXAccountSignedIn())) return;
                                                       (page.get()->*o.reaction)();
                                                   }));
    }
}

// Dropping the tokens ends the observations and makes observing() false, so attachModelObservers
// can be used again; calling this with none attached is harmless.
void KPXMyAccountSettingsViewController::detachModelObservers() { observations_.clear(); }
