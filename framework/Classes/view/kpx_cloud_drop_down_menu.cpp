#include "framework/Classes/view/kpx_cloud_drop_down_menu.h"

#include <cmath>

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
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
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/graphics/text.h"
#include "platform/uikit/image.h"

namespace {

constexpr float kPadTurnOffAlertOffset = 60;


cg::Color hex(unsigned rgb, double alpha = 1) { return kpx::UIColorWithHex(rgb, alpha); }

std::shared_ptr<ui::Label> makeLabel(const cg::Rect& frame, const std::string& text, const cg::Font& font,
                                     const cg::Color& color, std::optional<cg::Color> background) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(background);
    return label;
}

// A row: a line view of the separator grey holding the row's fill, so that the grey shows where the fill
// leaves it uncovered.
ui::ViewPtr addRow(const ui::ViewPtr& parent, const cg::Rect& line, const cg::Rect& fill) {
    auto lineView = ui::View::make(line);
    lineView->setBackgroundColor(hex(0xd9d9d9));
    auto fillView = ui::View::make(fill);
    fillView->setBackgroundColor(hex(0xefefef));
    lineView->addSubview(fillView);
    parent->addSubview(lineView);
    return fillView;
}

std::shared_ptr<ui::ImageView> makeIcon(const cg::Rect& frame, const std::string& image) {
    auto icon = std::make_shared<ui::ImageView>(frame);
    icon->setBackgroundColor(hex(0xefefef));
    icon->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    icon->setImage(ui::Image::imageNamed(image));
    return icon;
}

}  // namespace

std::shared_ptr<KPXCloudDropDownMenu> KPXCloudDropDownMenu::make() {
    auto menu = std::make_shared<KPXCloudDropDownMenu>();
    menu->init();
    menu->attachObservers();
    return menu;
}

KPXCloudDropDownMenu::KPXCloudDropDownMenu() {
    registerSelector("turnSyncOff:", [this] { turnSyncOff(); });
    registerSelector("cancelTurnOff:", [this] { cancelTurnOff(); });
}

KPXCloudDropDownMenu::~KPXCloudDropDownMenu() {
    detachObservers();
    stopTimer();
}

ui::ViewPtr KPXCloudDropDownMenu::createContentView() {
    const auto strings = kpx::HostStrings();
    auto root = ui::View::make({0, 0, 320, 330});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(hex(0xffffff));

    cloudScrollView_ = std::make_shared<ui::ScrollView>(cg::Rect{0, 0, 320, 330});
    cloudScrollView_->setContentSize({320, 330});
    cloudScrollView_->setBackgroundColor(hex(0xffffff));
    cloudScrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                          ui::ViewAutoresizingFlexibleRightMargin |
                                          ui::ViewAutoresizingFlexibleBottomMargin);
    cloudScrollView_->setAutoresizesSubviews(true);
    cloudScrollView_->setShowsVerticalScrollIndicator(true);
    cloudScrollView_->setScrollEnabled(true);
    cloudScrollView_->setClipsToBounds(true);
    cloudScrollView_->setBounces(true);
    cloudScrollView_->setUserInteractionEnabled(true);
    root->addSubview(cloudScrollView_);

    cloudScrollView_->addSubview(makeLabel({20, 30, 250, 15}, strings ? strings->organizerViewSkyvaultHeaderLabel() : "",
                                           KPXViewConstants::uiBoldFontWithSize(14), hex(0x303030), std::nullopt));
    addSyncRow();
    addWifiRow();
    addSyncProcessRow();
    addStorageRow();

    updateStorageInfo();
    updateSyncSwitches();
    return root;
}

void KPXCloudDropDownMenu::addSyncRow() {
    const auto strings = kpx::HostStrings();
    auto fill = addRow(cloudScrollView_, {0, 70, 320, 55}, {0, 1, 320, 53});
    fill->addSubview(makeLabel({20, 20, 150, 15}, strings ? strings->organizerViewSyncHeaderLabel() : "",
                               KPXViewConstants::uiNormalFontWithSize(13), hex(0x303030), hex(0xefefef)));
    // A switch keeps the platform's own size wherever it is put.
    syncSettingsSwitchControl_ = std::make_shared<ui::Switch>();
    const cg::Size switchSize = syncSettingsSwitchControl_->sizeThatFits({});
    syncSettingsSwitchControl_->setFrame({230, 13, switchSize.width, switchSize.height});
    syncSettingsSwitchControl_->setEnabled(true);
    syncSettingsSwitchControl_->setUserInteractionEnabled(true);
    const auto fileSystem = KPXCurrentFileSystem();
    syncSettingsSwitchControl_->setOn(fileSystem && fileSystem->isSynchronizingOn());
    syncSettingsSwitchControl_->setOnTintColor(hex(0x262626));
    const std::weak_ptr<KPXCloudDropDownMenu> weak = std::static_pointer_cast<KPXCloudDropDownMenu>(shared_from_this());
    syncSettingsSwitchControl_->addAction(
        [weak](ui::Control&) {
            if (auto menu = weak.lock()) menu->onOffSyncSettingsAction();
        },
        ui::ControlEventValueChanged);
    fill->addSubview(syncSettingsSwitchControl_);
}

void KPXCloudDropDownMenu::addWifiRow() {
    const auto strings = kpx::HostStrings();
    const auto fileSystem = KPXCurrentFileSystem();
    auto fill = addRow(cloudScrollView_, {0, 125, 320, 55}, {0, 0, 320, 54});
    wifiCheckboxButton_ = std::make_shared<ui::Button>(cg::Rect{30, 16, 21, 21});
    wifiCheckboxButton_->setBackgroundColor(hex(0xefefef));
    wifiCheckboxButton_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_unchecked.png"), ui::ControlStateNormal);
    wifiCheckboxButton_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_checked.png"), ui::ControlStateSelected);
    wifiCheckboxButton_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_unchecked_disabled.png"),
                                  ui::ControlStateDisabled);
    wifiCheckboxButton_->setEnabled(true);
    wifiCheckboxButton_->setUserInteractionEnabled(fileSystem && fileSystem->isSynchronizingOn());
    wifiCheckboxButton_->setSelected(fileSystem && fileSystem->isWifiOnly());
    const std::weak_ptr<KPXCloudDropDownMenu> weak = std::static_pointer_cast<KPXCloudDropDownMenu>(shared_from_this());
    wifiCheckboxButton_->addAction(
        [weak](ui::Control&) {
            if (auto menu = weak.lock()) menu->wifiEnabledAction();
        },
        ui::ControlEventTouchUpInside);
    fill->addSubview(wifiCheckboxButton_);
    wifiEnabledLabel_ = makeLabel({61, 12, 250, 30}, strings ? strings->organizerViewWifiCheckboxButtonLabel() : "",
                                  KPXViewConstants::uiNormalFontWithSize(13), hex(0x303030), hex(0xefefef));
    wifiEnabledLabel_->setLineBreakMode(cg::LineBreakMode::WordWrap);
    wifiEnabledLabel_->setNumberOfLines(0);
    fill->addSubview(wifiEnabledLabel_);
}

void KPXCloudDropDownMenu::addSyncProcessRow() {
    const auto strings = kpx::HostStrings();
    auto fill = addRow(cloudScrollView_, {0, 180, 320, 55}, {0, 0, 320, 54});
    syncProcessImage_ = makeIcon({30, 18, 22, 20}, "kpx_btn_menu_sync-process_normal.png");
    fill->addSubview(syncProcessImage_);
    const auto font = KPXViewConstants::uiNormalFontWithSize(13);
    auto caption = makeLabel({61, 12, 180, 30}, strings ? strings->organizerViewSyncProcessLabel() : "", font,
                             cg::Color::gray(0), hex(0xefefef));
    fill->addSubview(caption);
    const float w = cg::measureText(caption->text(), font).width;
    syncProcessPercentLabel_ = makeLabel({63 + w, 12, 200, 30}, strings ? strings->organizerViewSyncProcessOffLabel() : "",
                                         font, hex(0x303030, 0.5), hex(0xefefef));
    syncProcessPercentLabel_->setLineBreakMode(cg::LineBreakMode::WordWrap);
    syncProcessPercentLabel_->setNumberOfLines(0);
    fill->addSubview(syncProcessPercentLabel_);
}

void KPXCloudDropDownMenu::addStorageRow() {
    const auto strings = kpx::HostStrings();
    auto fill = ui::View::make({0, 235, 320, 95});
    fill->setBackgroundColor(hex(0xefefef));
    cloudScrollView_->addSubview(fill);
    storageLevelImage_ = makeIcon({30, 16, 22, 20}, "kpx_btn_menu_cloud_normal.png");
    fill->addSubview(storageLevelImage_);
    const auto font = KPXViewConstants::uiNormalFontWithSize(13);
    storageLabel_ = makeLabel({61, 10, 180, 30}, strings ? strings->organizerViewStorageLevelLabel() : "", font,
                              cg::Color::gray(0), std::nullopt);
    fill->addSubview(storageLabel_);
    const float w = cg::measureText(storageLabel_->text(), font).width;
    totalStorageLabel_ =
        makeLabel({63 + w, 10, 200, 30}, strings ? ns::format(strings->organizerViewStorageLevelPercentUsed(), 0.0) : "",
                  font, hex(0x303030, 0.5), std::nullopt);
    totalStorageLabel_->setLineBreakMode(cg::LineBreakMode::WordWrap);
    totalStorageLabel_->setNumberOfLines(0);
    fill->addSubview(totalStorageLabel_);
    storageIndicator_ = std::make_shared<KPXProgressView>(cg::Rect{61, 45, 240, 30});
    fill->addSubview(storageIndicator_);
    storageAmountLabel_ = makeLabel({61, 53, 240, 15}, "", KPXViewConstants::uiNormalFontWithSize(10),
                                    hex(0x303030, 0.5), std::nullopt);
    storageAmountLabel_->setTextAlignment(cg::TextAlignment::Center);
    fill->addSubview(storageAmountLabel_);
}

void KPXCloudDropDownMenu::showDialogAnimated(bool show, bool animated) {
    KPXAnyDropDownDialog::showDialogAnimated(show, animated);
    if (show) {
        startTimer();
    } else {
        stopTimer();
    }
}

void KPXCloudDropDownMenu::startTimer() {
    if (!timer_) {
        const std::weak_ptr<KPXCloudDropDownMenu> weak =
            std::static_pointer_cast<KPXCloudDropDownMenu>(shared_from_this());
        timer_ = ns::Timer::scheduledTimer(kRefreshInterval, true, [weak](ns::Timer&) {
            if (auto menu = weak.lock()) menu->startTimer();
        });
    }
    KPXAccountCommand::checkConnectivity();
    KPXAccountCommand::updateAccountQuotaData();
}

void KPXCloudDropDownMenu::stopTimer() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

void KPXCloudDropDownMenu::updateCloudOrientation() {
    const auto parent = superview();
    if (!parent || !cloudScrollView_) return;
    const auto& f = cloudScrollView_->frame();
    const float room = parent->bounds().height() - topRightPosition().y;
    if (f.height() > room) {
        cloudScrollView_->setContentSize({f.width(), f.height() + (f.height() - room)});
        cloudScrollView_->flashScrollIndicators();
    } else {
        cloudScrollView_->setContentSize({f.width(), f.height()});
    }
}

void KPXCloudDropDownMenu::onOffSyncSettingsAction() {
    const bool on = syncSettingsSwitchControl_->isOn();
    const auto fileSystem = KPXCurrentFileSystem();
    if (!on && fileSystem && fileSystem->isSynchronizing()) {
        const auto strings = kpx::HostStrings();
        const bool pad = KPXViewConstants::layoutType() == 1;
        KPXAlertView::showFromBottom(KPXAlertView::standardAlertSize(), pad ? kPadTurnOffAlertOffset : 0);
        KPXAlertView::setActionTarget(std::static_pointer_cast<ns::Object>(shared_from_this()));
        KPXAlertView::setNumberOfButtons(2);
        KPXAlertView::setButtonLabel(strings ? strings->alertPresenterCancelButton() : "", 1, "cancelTurnOff:");
        KPXAlertView::setButtonLabel(strings ? strings->alertPresenterOkButton() : "", 2, "turnSyncOff:");
        KPXAlertView::showMessageWithTitle(strings ? strings->organizerViewTunSyncOffAlertMessage() : "",
                                           strings ? strings->organizerViewTunSyncOffAlertTitle() : "");
        return;
    }
    if (!KPXSyncCommand::turnSynchronizationOn(on)) {
        showDialogAnimated(false, true);
        return;
    }
    // The command may answer yes and leave the switch where it was: show what the file system holds.
    updateSyncSwitches();
}

void KPXCloudDropDownMenu::turnSyncOff() {
    KPXSyncCommand::turnSynchronizationOn(false);
    updateSyncSwitches();
}

void KPXCloudDropDownMenu::cancelTurnOff() {
    const auto fileSystem = KPXCurrentFileSystem();
    syncSettingsSwitchControl_->setOn(fileSystem && fileSystem->isSynchronizingOn());
    updateSyncProcessInfo();
}

void KPXCloudDropDownMenu::wifiEnabledAction() {
    wifiCheckboxButton_->setSelected(!wifiCheckboxButton_->isSelected());
    KPXSyncCommand::wifiSynchronizationOnly(wifiCheckboxButton_->isSelected());
}

std::vector<ui::ViewPtr> KPXCloudDropDownMenu::dimmableViews() const {
    return {wifiCheckboxButton_, wifiEnabledLabel_, storageLabel_, storageLevelImage_, totalStorageLabel_};
}

void KPXCloudDropDownMenu::updateSyncSwitches() {
    const auto fileSystem = KPXCurrentFileSystem();
    const bool on = fileSystem && fileSystem->isSynchronizingOn();
    syncSettingsSwitchControl_->setOn(on);
    wifiCheckboxButton_->setUserInteractionEnabled(on);
    for (const auto& view : dimmableViews()) view->setAlpha(1);
    updateSyncProcessInfo();
    if (!syncSettingsSwitchControl_->isOn()) {
        storageIndicator_->setProgress(0);
        for (const auto& view : dimmableViews()) view->setAlpha(kDimmedAlpha);
    }
}

void KPXCloudDropDownMenu::updateSyncProcessInfo() {
    const auto strings = kpx::HostStrings();
    if (!strings) return;
    const auto fileSystem = KPXCurrentFileSystem();
    const auto account = KPXCurrentAccount();
    std::string icon, text;
    if (!syncSettingsSwitchControl_->isOn()) {
        icon = "kpx_btn_menu_sync-off_normal.png";
        text = strings->organizerViewSyncProcessOffLabel();
    } else if (!account || account->networkState() == KPXAccountModel::kNoNetwork) {
        icon = "kpx_btn_menu_sync-pending_normal.png";
        text = strings->organizerViewSyncNetworkConnectionError();
    } else if (fileSystem && fileSystem->isSynchronized()) {
        icon = "kpx_btn_menu_sync-complete_normal.png";
        text = strings->organizerViewSyncProcessCompleteLabel();
    } else if (fileSystem && fileSystem->isSynchronizing()) {
        icon = "kpx_btn_menu_sync-process_normal.png";
        const long percent = std::lround(std::trunc(fileSystem->percentSynchronized().value_or(0)));
        text = percent != 0 ? ns::format(strings->organizerViewSyncProcessPercentCompleteLabel(), percent)
                            : strings->organizerViewSyncAnalyzingLabel();
    } else if (fileSystem && fileSystem->isQuotaExceeded()) {
        icon = "kpx_btn_menu_sync-issue_normal.png";
        text = strings->organizerViewInsufficientQuotaStorageText();
    } else if (fileSystem && fileSystem->isFileSystemFull()) {
        icon = "kpx_btn_menu_sync-issue_normal.png";
        text = strings->organizerViewInsufficientDeviceStorageText();
    } else if (!fileSystem || fileSystem->synchronizationErrorCode() < 1) {
        icon = "kpx_btn_menu_sync-pending_normal.png";
        text = strings->organizerViewSyncNetworkConnectionError();
    } else {
        icon = "kpx_btn_menu_sync-issue_normal.png";
        text = strings->organizerViewSyncErrorText();
    }
    syncProcessImage_->setImage(ui::Image::imageNamed(icon));
    syncProcessPercentLabel_->setText(text);
}

void KPXCloudDropDownMenu::updateStorageInfo() {
    const auto strings = kpx::HostStrings();
    if (!strings) return;
    std::string percentText = ns::format(strings->organizerViewStorageLevelPercentUsed(), 0.0);
    std::string icon = "kpx_btn_menu_cloud_normal.png";
    std::string amount;
    const auto account = KPXCurrentAccount();
    const bool in = KPXAccountSignedIn();
    if (in) {
        const float used = account->storageUsed(), quota = account->storageQuota();
        if (quota > 0) {
            const double percent = double(used) / double(quota) * 100;
            storageIndicator_->setProgress(float(percent / 100));
            percentText = ns::format(strings->organizerViewStorageLevelPercentUsed(), percent);
        }
        amount = KPXStorageAmountText(used, quota, strings->organizerViewStorageAmountMBString(),
                                      strings->organizerViewStorageAmountGBString());
    } else {
        icon = "kpx_btn_menu_cloud_off_normal.png";
    }
    storageLevelImage_->setImage(ui::Image::imageNamed(icon));
    const auto fileSystem = KPXCurrentFileSystem();
    totalStorageLabel_->setTextColor(in && fileSystem && fileSystem->isQuotaExceeded() ? hex(0xff0000)
                                                                                       : hex(0x303030, 0.5));
    totalStorageLabel_->setText(percentText);
    storageAmountLabel_->setText(amount);
}

void KPXCloudDropDownMenu::attachObservers() {
    if (observing()) return;
    using Reaction = void (*)(KPXCloudDropDownMenu&);
    struct Observation {
        const char* keyPath;
        Reaction reaction;
        bool signedInOnly;
    };
    static constexpr Observation kObservations[] = {
        {"instance.accountData.authenticationState",
         [](KPXCloudDropDownMenu& m) {
             m.updateSyncSwitches();
             m.updateStorageInfo();
         },
         false},
        {"instance.accountData.storageQuota", [](KPXCloudDropDownMenu& m) { m.updateStorageInfo(); }, true},
        {"instance.accountData.networkState", [](KPXCloudDropDownMenu& m) { m.updateSyncProcessInfo(); }, true},
        {"instance.organizerData.fileSystem.isSynchronizingOn",
         [](KPXCloudDropDownMenu& m) {
             m.updateSyncSwitches();
             m.updateStorageInfo();
         },
         true},
        {"instance.organizerData.fileSystem.percentSynchronized",
         [](KPXCloudDropDownMenu& m) { m.updateSyncProcessInfo(); }, true},
        {"instance.organizerData.fileSystem.isSynchronizing", [](KPXCloudDropDownMenu& m) { m.updateSyncProcessInfo(); },
         true},
        {"instance.organizerData.fileSystem.synchronizationErrorCode",
         [](KPXCloudDropDownMenu& m) { m.updateSyncProcessInfo(); }, true},
        {"instance.organizerData.fileSystem.quotaExceeded",
         [](KPXCloudDropDownMenu& m) {
             m.updateSyncProcessInfo();
             m.updateStorageInfo();
         },
         true},
        {"instance.organizerData.fileSystem.fileSystemFull", [](KPXCloudDropDownMenu& m) { m.updateSyncProcessInfo(); },
         true},
    };
    const std::weak_ptr<KPXCloudDropDownMenu> weak = std::static_pointer_cast<KPXCloudDropDownMenu>(shared_from_this());
    for (const auto& o : kObservations) {
        observations_.push_back(
            ns::observeKeyPath(KPXModel::classObject(), o.keyPath, 0, [weak, o](const ns::KeyValueChange&) {
                auto menu = weak.lock();
                if (!menu || (o.signedInOnly && !KPXAccountSignedIn())) return;
                o.reaction(*menu);
            }));
    }
}

void KPXCloudDropDownMenu::detachObservers() { observations_.clear(); }
