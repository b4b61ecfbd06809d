#pragma once
// The host-strings object: the framework holds none of the application's texts and settings. At
// launch the application registers one object that answers the framework's questions, gathered in
// one protocol per framework area and joined in KPXAllStrings.
//
// Texts come back ready to show (already through kpx::LocalizeZString). Where a text has
// placeholders, the asking code formats it with ns::format.
//
// Each group lists its text questions once, in a list macro, so that a host can answer a whole group
// uniformly (tests do); every question is a pure virtual function the host must answer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#define KPX_DECLARE_TEXT_QUESTION(name) virtual std::string name() const = 0;

// Asked by the error presenter and the cloud screens of the accounts subsystem.
#define KPX_ALERT_PRESENTER_TEXTS(X) \
    X(alertPresenterDefaultTitle)    \
    X(alertPresenterOkButton)        \
    X(alertPresenterCancelButton)

// Asked by the file commands.
#define KPX_COMMAND_TEXTS(X)      \
    X(commandDeleteFileFailed)    \
    X(commandDuplicateFileFailed) \
    X(commandRenameDuplicateFileName)

// Asked by the framework model, the organizer model, the accounts subsystem and the shell.
// modelDocumentTitleFormat has one integer placeholder; modelDuplicateDocumentTitleFormat one object
// placeholder (the copied title); modelDuplicateDocumentTitleFormatWithNumber an object, then an integer.
#define KPX_MODEL_TEXTS(X)                         \
    X(modelDocumentTitleFormat)                    \
    X(modelDuplicateDocumentTitleFormat)           \
    X(modelDuplicateDocumentTitleFormatWithNumber) \
    X(modelDuplicateDocumentTitleSuffix)           \
    X(modelApplicationVersion)                     \
    X(modelClientIDForHostApp)                     \
    X(modelClientSecretForHostApp)                 \
    X(modelClientStateForHostApp)

// Asked by the organizer model, the shell's sync error display and the synchronised file system.
// synchronizationErrorString has one integer placeholder (the error code).
#define KPX_FILE_SYSTEM_TEXTS(X)                \
    X(syncConflictSuffix)                       \
    X(synchronizationErrorDialogMessageString)  \
    X(synchronizationErrorDialogOkString)       \
    X(synchronizationErrorString)               \
    X(quotaExceededTitleString)                 \
    X(quotaExceededString)                      \
    X(fileSystemFullTitleString)                \
    X(fileSystemFullString)

// Asked by the sign-in presenter.
#define KPX_AUTHENTICATION_PRESENTER_VIEW_TEXTS(X)        \
    X(authenticationPresenterCancelButton)                \
    X(authenticationPresenterContactingServer)            \
    X(authenticationPresenterServerAlertMessage)          \
    X(authenticationPresenterOfflineAlertMessage)         \
    X(authenticationPresenterOfflineAlertOkButton)        \
    X(authenticationPresenterExpiredAlertMessage)         \
    X(authenticationPresenterExpiredAlertSignInAgainButton) \
    X(authenticationPresenterExpiredAlertSignOutButton)

// Asked by colour picking and capture.
#define KPX_COLOR_PICKER_TEXTS(X)          \
    X(tabbedColorPickerViewRGBLabel)       \
    X(tabbedColorPickerViewHSBLabel)       \
    X(tabbedColorPickerViewThemesLabel)    \
    X(hsbColorPickerViewHLabel)            \
    X(hsbColorPickerViewSLabel)            \
    X(hsbColorPickerViewBLabel)            \
    X(rgbColorPickerViewRLabel)            \
    X(rgbColorPickerViewGLabel)            \
    X(rgbColorPickerViewBLabel)            \
    X(colorCaptureViewCancelButtonLabel)   \
    X(colorCaptureViewSaveButtonLabel)     \
    X(colorCaptureFailed)

// Asked by the file import menu.
#define KPX_FILE_IMPORT_MENU_TEXTS(X)          \
    X(fileImportMenuTitleString)               \
    X(fileImportMenuSkyvaultButtonString)      \
    X(fileImportMenuPhotoLibraryButtonString)  \
    X(fileImportMenuCameraButtonString)        \
    X(fileImportMenuGoogleButtonString)        \
    X(fileImportMenuFlickrButtonString)        \
    X(fileImportMenuCancelButtonString)

// Asked by the stylus drop-down menu.
#define KPX_STYLUS_DROP_DOWN_TEXTS(X)              \
    X(stylusDropDownLabelString)                   \
    X(stylusDropDownPalmRejectionLabel)            \
    X(stylusDropDownStatusLookingLabelString)      \
    X(stylusDropDownStatusPairingLabelString)      \
    X(stylusDropDownStatusConnectingLabelString)   \
    X(stylusDropDownBluetoothString)

// Asked by the settings screen base.
#define KPX_SETTINGS_VIEW_TEXTS(X) X(settingsViewCloseButton)

// Asked by the my-account screen. myAccountSettingsViewTotalStorageUsedString has one floating-point
// placeholder (the percentage used); the two storage amounts two object placeholders (used, total).
#define KPX_MY_ACCOUNT_SETTINGS_VIEW_TEXTS(X)              \
    X(myAccountSettingsViewTitle)                          \
    X(myAccountSettingsViewAccountString)                  \
    X(myAccountSettingsViewSkyvaultString)                 \
    X(myAccountSettingsViewWelcomeString)                  \
    X(myAccountSettingsViewTavexIDString)                  \
    X(myAccountSettingsViewContactingServerString)         \
    X(myAccountSettingsViewTotalAccountStorageLabelString) \
    X(myAccountSettingsViewTotalStorageLabelString)        \
    X(myAccountSettingsViewTotalStorageUsedString)         \
    X(myAccountSettingsViewStorageAmountMBString)          \
    X(myAccountSettingsViewStorageAmountGBString)          \
    X(myAccountSettingsViewCheckConnectionButton)          \
    X(myAccountSettingsViewCheckWifiConnectionButton)      \
    X(myAccountSettingsViewGetStartedButton)               \
    X(myAccountSettingsViewSignOutButton)

// Asked by the organizer screen and the shell, and for the cloud panel and settings menu by the
// accounts subsystem; in protocol order, apart from organizerViewSplashScreenLaunchAnimation (a flag,
// declared on its own). organizerViewUsageTrackingLearnMoreURL is the address the usage-tracking
// alert's learn-more button opens. Placeholders: organizerViewSyncProcessPercentCompleteLabel one
// object (the percentage); organizerViewStorageLevelPercentUsed one floating-point number; the two
// storage amounts two objects (used, total).
#define KPX_ORGANIZER_VIEW_TEXTS(X)                          \
    X(organizerViewHeaderLabel)                              \
    X(organizerViewUsageTrackingAlertTitle)                  \
    X(organizerViewUsageTrackingAlertMessage)                \
    X(organizerViewUsageTrackingAlertAllowButton)            \
    X(organizerViewUsageTrackingAlertDontAllowButton)        \
    X(organizerViewUsageTrackingAlertLearnMoreButton)        \
    X(organizerViewUsageTrackingLearnMoreURL)                \
    X(organizerViewImageSourceConfirmationTitle)             \
    X(organizerViewImageSourceConfirmationMessage)           \
    X(organizerViewImageSourceConfirmationCameraButton)      \
    X(organizerViewImageSourceConfirmationAlbumButton)       \
    X(organizerViewDeleteConfirmationTitle)                  \
    X(organizerViewDeleteConfirmationMessage)                \
    X(organizerViewDeleteConfirmationCancelButton)           \
    X(organizerViewDeleteConfirmationOkButton)               \
    X(organizerViewDuplicateConfirmationTitle)               \
    X(organizerViewDuplicateConfirmationMessage)             \
    X(organizerViewDuplicateConfirmationCancelButton)        \
    X(organizerViewDuplicateConfirmationOkButton)            \
    X(organizerViewSaveConfirmationTitle)                    \
    X(organizerViewSaveConfirmationMessage)                  \
    X(organizerViewSaveConfirmationCancelButton)             \
    X(organizerViewSaveConfirmationOkButton)                 \
    X(organizerViewShareMenuShareViaEmailBtn)                \
    X(organizerViewShareMenuSaveToAlbumBtn)                  \
    X(organizerViewShareMenuShareViaOthersBtn)               \
    X(organizerViewShareViaEmailConfirmationTitle)           \
    X(organizerViewShareViaEmailConfirmationMessage)         \
    X(organizerViewShareViaEmailConfirmationCancelButton)    \
    X(organizerViewShareViaEmailConfirmationOkButton)        \
    X(organizerViewShareSaveToAlbumConfirmationTitle)        \
    X(organizerViewShareSaveToAlbumConfirmationMessage)      \
    X(organizerViewShareSaveToAlbumConfirmationCancelButton) \
    X(organizerViewShareSaveToAlbumConfirmationOkButton)     \
    X(organizerViewShareViaOthersConfirmationTitle)          \
    X(organizerViewShareViaOthersConfirmationMessage)        \
    X(organizerViewShareViaOthersConfirmationCancelButton)   \
    X(organizerViewShareViaOthersConfirmationOkButton)       \
    X(organizerViewSettingsMenuMyAccountButton)              \
    X(organizerViewSettingsMenuPreferencesButton)            \
    X(organizerViewSkyvaultHeaderLabel)                      \
    X(organizerViewSyncHeaderLabel)                          \
    X(organizerViewWifiCheckboxButtonLabel)                  \
    X(organizerViewSyncProcessLabel)                         \
    X(organizerViewSyncAnalyzingLabel)                       \
    X(organizerViewSyncProcessPercentCompleteLabel)          \
    X(organizerViewSyncProcessCompleteLabel)                 \
    X(organizerViewSyncProcessOffLabel)                      \
    X(organizerViewStorageLevelLabel)                        \
    X(organizerViewStorageLevelPercentUsed)                  \
    X(organizerViewStorageAmountGBString)                    \
    X(organizerViewStorageAmountMBString)                    \
    X(organizerViewSyncErrorText)                            \
    X(organizerViewInsufficientQuotaStorageText)             \
    X(organizerViewInsufficientDeviceStorageText)            \
    X(organizerViewSyncNetworkConnectionError)               \
    X(organizerViewTunSyncOffAlertTitle)                     \
    X(organizerViewTunSyncOffAlertMessage)                   \
    X(organizerViewEmptyFolderLabel)                         \
    X(organizerViewFirstSaveWorkflowMessage)                 \
    X(organizerViewFirstSaveWorkflowStartSyncingButton)      \
    X(organizerViewFirstSaveWorkflowNotNowButton)

class KPXAlertPresenterStrings {
public:
    virtual ~KPXAlertPresenterStrings() = default;
    KPX_ALERT_PRESENTER_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXCommandStrings {
public:
    virtual ~KPXCommandStrings() = default;
    KPX_COMMAND_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXModelStrings {
public:
    virtual ~KPXModelStrings() = default;
    KPX_MODEL_TEXTS(KPX_DECLARE_TEXT_QUESTION)
    // Which identity-service environment the accounts subsystem uses.
    virtual std::int32_t modelEnvironment() const = 0;
    // "Production", "Enterprise" or a full access-group name; none when the application names none.
    virtual std::optional<std::string> modelSharedKeychainAccessGroup() const = 0;
};

class KPXFileSystemStrings {
public:
    virtual ~KPXFileSystemStrings() = default;
    KPX_FILE_SYSTEM_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXAuthenticationPresenterViewStrings {
public:
    virtual ~KPXAuthenticationPresenterViewStrings() = default;
    KPX_AUTHENTICATION_PRESENTER_VIEW_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXColorPickerStrings {
public:
    virtual ~KPXColorPickerStrings() = default;
    KPX_COLOR_PICKER_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXFileImportMenuStrings {
public:
    virtual ~KPXFileImportMenuStrings() = default;
    KPX_FILE_IMPORT_MENU_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXStylusDropDownStrings {
public:
    virtual ~KPXStylusDropDownStrings() = default;
    KPX_STYLUS_DROP_DOWN_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXSettingsViewStrings {
public:
    virtual ~KPXSettingsViewStrings() = default;
    KPX_SETTINGS_VIEW_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXMyAccountSettingsViewStrings : public KPXSettingsViewStrings {
public:
    KPX_MY_ACCOUNT_SETTINGS_VIEW_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXOrganizerViewStrings {
public:
    virtual ~KPXOrganizerViewStrings() = default;
    // Whether the organizer plays its launch animation.
    virtual bool organizerViewSplashScreenLaunchAnimation() const = 0;
    KPX_ORGANIZER_VIEW_TEXTS(KPX_DECLARE_TEXT_QUESTION)
};

class KPXAllStrings : public KPXAlertPresenterStrings,
                      public KPXCommandStrings,
                      public KPXModelStrings,
                      public KPXFileSystemStrings,
                      public KPXAuthenticationPresenterViewStrings,
                      public KPXColorPickerStrings,
                      public KPXFileImportMenuStrings,
                      public KPXStylusDropDownStrings,
                      public KPXMyAccountSettingsViewStrings,
                      public KPXOrganizerViewStrings {};

namespace kpx {

// Stores the host-strings object for the life of the process, replacing an earlier one. The shell
// registers it once at launch, before the error presenter and any framework screen are set up.
void RegisterHostStrings(std::shared_ptr<KPXAllStrings> strings);
// The registered object; null before registration, and code that asks then gets no answer.
std::shared_ptr<KPXAllStrings> HostStrings();

}  // namespace kpx
