/*
 * Answers the framework's and the stylus state display's questions about texts, settings, images
 * and a font. Most answers are user-visible texts, produced by one macro that turns a method name
 * and a string literal into a lookup through kpx::LocalizeZString. The identity registration and
 * the keychain group come from the bundle's information dictionary, the version and the learn-more
 * address from AppDataConstants. The methods keep no state in the object and need no order of
 * calls; one shared instance, made on first use, can serve them all.
 */
#include "app/Classes/control/services/brelk_kpx_strings.h"

#include <cmath>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/view/components/view_constants.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/bundle.h"
#include "platform/uikit/image.h"

// Expands to a whole const member function, so its uses stand at file level and take no semicolon.
// The name must be one that the header declares through its KPX_..._TEXTS lists: an unlisted name
// does not compile, and a listed one without a definition fails to link. No format arguments are
// passed to the lookup, so filling placeholders such as %d and %@ is left to the caller.
#define BRELK_TEXT(name, zstring) \
    std::string BrelkKPXStrings::name() const { return kpx::LocalizeZString(zstring); }

namespace {

// The argument of stringValue is the fallback, so a missing key gives an empty string and not an
// error. Code that has to tell a missing entry from a text must test the value itself, as
// modelSharedKeychainAccessGroup does.
std::string infoText(const char* key) { return ns::Bundle::main()->objectForInfoDictionaryKey(key).stringValue(""); }

}  // namespace

// The function-local static is initialised on the first call, and the language makes that step
// thread-safe, so two threads asking at once get the same object. The static holds a reference of
// its own, so the object stays when callers drop theirs.
std::shared_ptr<BrelkKPXStrings> BrelkKPXStrings::stringsInstance() {
    static const auto instance = std::make_shared<BrelkKPXStrings>();
    return instance;
}

// Keeps half of each side as fixed caps, so corners and borders hold their shape while the middle
// stretches. For an image 41 wide and 31 high, vertical is floor(15.5) = 15 and horizontal is
// floor(20.5) = 20, which leaves one row and one column between the caps.
ui::ImagePtr BrelkKPXStrings::resizeableImageNamed(const std::string& name) {
    auto image = ui::Image::imageNamed(name);
    // Must come before the size is read, since a missing image is a null pointer. The null is
    // passed on, so callers have to expect it.
    if (!image) return nullptr;
    const auto size = image->size();
    // Rounding down keeps the two caps within the image: for a height of 31, rounding up would
    // give 16 twice, which needs 32 rows.
    const auto vertical = std::floor(size.height / 2);
    const auto horizontal = std::floor(size.width / 2);
    // The insets run top, left, bottom, right, so the value taken from the height stands first and
    // third. A swap would go unnoticed on a square image and show only on others.
    return image->resizableImageWithCapInsets({vertical, horizontal, vertical, horizontal});
}

// Model settings.
std::string BrelkKPXStrings::modelApplicationVersion() const { return AppDataConstants::applicationVersion(); }
// The identifier and the secret below are two halves of one registration, so their entries in the
// information dictionary have to be changed together.
std::string BrelkKPXStrings::modelClientIDForHostApp() const { return infoText(kClientIDInfoKey); }
// Read from configuration on each call and handed only to the identity client; never logged.
std::string BrelkKPXStrings::modelClientSecretForHostApp() const { return infoText(kClientSecretInfoKey); }
// A raw string literal, so the quotes need no backslashes: the result is a JSON object with the
// single member ac. It is fixed in code, unlike the two values above, and an edit has to keep it
// valid JSON.
std::string BrelkKPXStrings::modelClientStateForHostApp() const { return R"({"ac":"Dorvo_app"})"; }

// Returns an optional, unlike the client values above, so a caller can tell "no group configured"
// from a configured name. A missing entry, or one of another type such as a number, gives nullopt.
std::optional<std::string> BrelkKPXStrings::modelSharedKeychainAccessGroup() const {
    const auto value = ns::Bundle::main()->objectForInfoDictionaryKey(kSharedKeychainGroupInfoKey);
    if (!value.isString()) return std::nullopt;
    return value.stringValue("");
}

// Each literal pairs a key, from "$$$" up to the equals sign, with the English wording after it.
// The key goes to the lookup exactly as written, so a changed spelling or space asks for a
// different entry. Placeholders fix the order and type of the caller's arguments: "%@ copy %d"
// takes a name and then a whole number, so Plan and 2 give "Plan copy 2". A new wording must keep
// them. The suffix is the bare word found in both duplicate formats, so these wordings have to
// change together.
BRELK_TEXT(modelDocumentTitleFormat, "$$$/Model/DocumentTitleFormat=Untitled %d")
BRELK_TEXT(modelDuplicateDocumentTitleFormat, "$$$/Model/DuplicateDocumentTitleFormat=%@ copy")
BRELK_TEXT(modelDuplicateDocumentTitleFormatWithNumber, "$$$/Model/DuplicateDocumentTitleFormatWithNumber=%@ copy %d")
BRELK_TEXT(modelDuplicateDocumentTitleSuffix, "$$$/Model/DuplicateDocumentTitleSuffix=copy")

BRELK_TEXT(alertPresenterDefaultTitle, "$$$/Application/ErrorDialog/Title=Error")
BRELK_TEXT(alertPresenterOkButton, "$$$/Application/ErrorDialog/OK=OK")
BRELK_TEXT(alertPresenterCancelButton, "$$$/Application/ErrorDialog/Cancel=Cancel")

BRELK_TEXT(authenticationPresenterCancelButton, "$$$/Application/AuthenticationPresenter/CancelButton=Cancel")
BRELK_TEXT(authenticationPresenterContactingServer,
           "$$$/Application/AuthenticationPresenter/ContactingServer=Contacting server...")
BRELK_TEXT(authenticationPresenterServerAlertMessage,
           "$$$/Application/AuthenticationPresenter/ServerAlert/Message=Could not connect to Skyvault. Please check "
           "your Internet connection.")
BRELK_TEXT(authenticationPresenterOfflineAlertMessage,
           "$$$/Application/AuthenticationPresenter/OfflineAlert/Message=No network connection is currently "
           "available.")
BRELK_TEXT(authenticationPresenterOfflineAlertOkButton,
           "$$$/Application/AuthenticationPresenter/OfflineAlert/OkBUtton=OK")
BRELK_TEXT(authenticationPresenterExpiredAlertMessage,
           "$$$/Application/AuthenticationPresenter/ExpiredAlert/Message=Your sign-in period has expired. Would you "
           "like to sign in again?")
BRELK_TEXT(authenticationPresenterExpiredAlertSignInAgainButton,
           "$$$/Application/AuthenticationPresenter/ExpiredAlert/SignInAgainButton=Sign In")
BRELK_TEXT(authenticationPresenterExpiredAlertSignOutButton,
           "$$$/Application/AuthenticationPresenter/ExpiredAlert/SignOutButton=Sign Out")

BRELK_TEXT(commandDeleteFileFailed, "$$$/CommandDelete/Failed=Could not delete the file.")
BRELK_TEXT(commandDuplicateFileFailed, "$$$/CommandDuplicate/Failed=Could not duplicate the file.")
BRELK_TEXT(commandRenameDuplicateFileName,
           "$$$/CommandRename/FailedDuplicateName=Duplicate, please enter a different name.")

// Organizer view.
BRELK_TEXT(organizerViewHeaderLabel, "$$$/Organizer/DorvoTitle=Tavex Dorvo")
BRELK_TEXT(organizerViewUsageTrackingAlertTitle,
           "$$$/AllowUsageTracking/AllowUsageTrackingAlert/Title=Product Improvement Plan")
BRELK_TEXT(organizerViewUsageTrackingAlertMessage,
           "$$$/AllowUsageTracking/AllowUsageTrackingAlert/Msg=In order to help us improve Tavex Dorvo, we would "
           "like to periodically send anonymous, non-personalized usage data back to Tavex.")
BRELK_TEXT(organizerViewUsageTrackingAlertAllowButton,
           "$$$/AllowUsageTracking/AllowUsageTrackingAlert/OptInButton=Allow")
BRELK_TEXT(organizerViewUsageTrackingAlertDontAllowButton,
           "$$$/AllowUsageTracking/AllowUsageTrackingAlert/OptOutButton=Don't Allow")
BRELK_TEXT(organizerViewUsageTrackingAlertLearnMoreButton,
           "$$$/AllowUsageTracking/AllowUsageTrackingAlert/LearnMoreButton=Learn More")
std::string BrelkKPXStrings::organizerViewUsageTrackingLearnMoreURL() const {
    // An address and not a text, so it bypasses the localisation lookup and is written out by
    // hand. The signature still has to match the one the macro would give, because the header
    // declares both kinds the same way.
    return AppDataConstants::learnMoreGoURL();
}
// Several dialogs below share a literal: the cancel buttons for delete, duplicate, copy and the
// three ways of sharing all use "$$$/Organizer/CancelButton", so a new wording has to be put in
// each of them. The storage texts differ in what they take. "%.0f%% used" needs a floating-point
// number, and 41.6 gives "42% used", the doubled sign standing for one percent sign. "%@MB of
// %@GB" needs two ready-made texts, so 512 and 2 give "512MB of 2GB".
BRELK_TEXT(organizerViewImageSourceConfirmationTitle, "$$$/Organizer/DorvoCameraOrAlbumHeader=Create a new dorvo")
BRELK_TEXT(organizerViewImageSourceConfirmationMessage,
           "$$$/Organizer/DorvoCameraOrAlbumInfo=Use camera or select an image from\nyour album?")
BRELK_TEXT(organizerViewImageSourceConfirmationCameraButton, "$$$/Organizer/CameraButton=Camera")
BRELK_TEXT(organizerViewImageSourceConfirmationAlbumButton, "$$$/Organizer/AlbumButton=Album")
BRELK_TEXT(organizerViewDeleteConfirmationTitle, "$$$/Organizer/DeleteDorvoHeader=Delete Files")
BRELK_TEXT(organizerViewDeleteConfirmationMessage, "$$$/Organizer/DeleteDorvoInfo=Select Dorvo(s) to be deleted.")
BRELK_TEXT(organizerViewDeleteConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewDeleteConfirmationOkButton, "$$$/Organizer/DeleteButton=Delete")
BRELK_TEXT(organizerViewDuplicateConfirmationTitle, "$$$/Organizer/DuplicateDorvoHeader=Duplicate Files")
BRELK_TEXT(organizerViewDuplicateConfirmationMessage,
           "$$$/Organizer/DuplicateDorvoInfo=Select Dorvo(s) to be duplicated.")
BRELK_TEXT(organizerViewDuplicateConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewDuplicateConfirmationOkButton, "$$$/Organizer/DuplicateButton=Duplicate")
BRELK_TEXT(organizerViewSaveConfirmationTitle, "$$$/Organizer/SaveDorvoHeader=Copy Files to Skyvault")
BRELK_TEXT(organizerViewSaveConfirmationMessage, "$$$/Organizer/SaveDorvoInfo=Select Dorvo(s) to be copied.")
BRELK_TEXT(organizerViewSaveConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewSaveConfirmationOkButton, "$$$/Organizer/SaveButton=Copy")
BRELK_TEXT(organizerViewShareMenuShareViaEmailBtn, "$$$/Organizer/ShareMenu/ShareViaEmailBtnLabel=Email")
BRELK_TEXT(organizerViewShareMenuSaveToAlbumBtn, "$$$/Organizer/ShareMenu/ShareSaveToAlbumBtnLabel=Save To Album")
BRELK_TEXT(organizerViewShareMenuShareViaOthersBtn, "$$$/Organizer/ShareMenu/ShareViaOthersBtnLabel=Share")
BRELK_TEXT(organizerViewShareViaEmailConfirmationTitle,
           "$$$/Organizer/ShareConfimationDialog/ShareViaEmailBtnLabel=Email")
BRELK_TEXT(organizerViewShareViaEmailConfirmationMessage,
           "$$$/Organizer/ShareConfimationDialog/ShareViaEmailInfoMessage=Email wireframe(s) as Zipped HTML files "
           "through your native email application")
BRELK_TEXT(organizerViewShareViaEmailConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewShareViaEmailConfirmationOkButton,
           "$$$/Organizer/ShareConfimationDialog/ShareViaEmailBtnLabel=Email")
BRELK_TEXT(organizerViewShareViaOthersConfirmationTitle,
           "$$$/Organizer/ShareConfimationDialog/ShareViaOthersBtnLabel=Share")
BRELK_TEXT(organizerViewShareViaOthersConfirmationMessage,
           "$$$/Organizer/ShareConfimationDialog/ShareViaOthersMessage=Share interactive wireframe via registered "
           "Apps for zip file format")
BRELK_TEXT(organizerViewShareViaOthersConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewShareViaOthersConfirmationOkButton,
           "$$$/Organizer/ShareConfimationDialog/ShareViaOthersBtnLabel=Share")
BRELK_TEXT(organizerViewShareSaveToAlbumConfirmationTitle,
           "$$$/Organizer/ShareConfimationDialog/ShareSaveToAlbumTitle=Save to Album")
BRELK_TEXT(organizerViewShareSaveToAlbumConfirmationMessage,
           "$$$/Organizer/ShareConfimationDialog/ShareSaveToAlbumMessage=Save Dorvo to your Photo Album")
BRELK_TEXT(organizerViewShareSaveToAlbumConfirmationCancelButton, "$$$/Organizer/CancelButton=Cancel")
BRELK_TEXT(organizerViewShareSaveToAlbumConfirmationOkButton,
           "$$$/Organizer/ShareConfimationDialog/ShareSaveToAlbumBtnLabel=Save to Album")
BRELK_TEXT(organizerViewSettingsMenuMyAccountButton, "$$$/Organizer/SettingsMenu/MyAccountButton=My Account")
BRELK_TEXT(organizerViewSettingsMenuPreferencesButton, "$$$/Organizer/SettingsMenu/PreferencesButton=Preferences")
BRELK_TEXT(organizerViewEmptyFolderLabel,
           "$$$/Organizer/EmptyFolderLabel/=This folder does not contain any Dorvo files.")
BRELK_TEXT(organizerViewSkyvaultHeaderLabel, "$$$/CloudPanel/Header =Skyvault Files")
BRELK_TEXT(organizerViewSyncHeaderLabel, "$$$/CloudPanel/SyncHeader =Sync files")
BRELK_TEXT(organizerViewWifiCheckboxButtonLabel,
           "$$$/CloudPanel/WifiCheckboxButtonLabel =Only sync when wi-fi is enabled")
BRELK_TEXT(organizerViewSyncProcessLabel, "$$$/CloudPanel/SyncProcess =Sync process : ")
BRELK_TEXT(organizerViewSyncAnalyzingLabel, "$$$/CloudPanel/SyncAnalyzing = Analyzing...")
BRELK_TEXT(organizerViewSyncProcessPercentCompleteLabel,
           "$$$/CloudPanel/SyncProcessPercentComplete = %@%% complete")
BRELK_TEXT(organizerViewSyncProcessCompleteLabel, "$$$/CloudPanel/SyncProcessComplete = Complete")
BRELK_TEXT(organizerViewSyncProcessOffLabel, "$$$/CloudPanel/SyncProcessOff = Off")
BRELK_TEXT(organizerViewStorageLevelLabel, "$$$/CloudPanel/StorageLevelLabel =Storage level : ")
BRELK_TEXT(organizerViewStorageLevelPercentUsed, "$$$/CloudPanel/StorageLevelPercentUsedLabel = %.0f%% used")
BRELK_TEXT(organizerViewStorageAmountGBString, "$$$/CloudPanel/StorageAmountGBString=%@GB of %@GB")
BRELK_TEXT(organizerViewStorageAmountMBString, "$$$/CloudPanel/StorageAmountMBString=%@MB of %@GB")
BRELK_TEXT(organizerViewSyncErrorText, "$$$/CloudPanel/AnySyncError= an error occurred")
BRELK_TEXT(organizerViewInsufficientQuotaStorageText,
           "$$$/CloudPanel/InsufficientQuotaStorage= Insufficient cloud storage")
BRELK_TEXT(organizerViewInsufficientDeviceStorageText,
           "$$$/CloudPanel/InsufficientDeviceStorage= Insufficient device storage")
BRELK_TEXT(organizerViewSyncNetworkConnectionError, "$$$/CloudPanel/NetworkConnectionError= Awaiting connection")
BRELK_TEXT(organizerViewFirstSaveWorkflowMessage,
           "$$$/FirstSaveWorkflowAlert/AlertMessage=Access your files anywhere.\nSync with Tavex Skyvault.")
BRELK_TEXT(organizerViewFirstSaveWorkflowStartSyncingButton,
           "$$$/FirstSaveWorkflowAlert/StartSyncingButtonLabel=Start Syncing")
BRELK_TEXT(organizerViewFirstSaveWorkflowNotNowButton, "$$$/FirstSaveWorkflowAlert/NotNowButtonLabel=Not Now")
BRELK_TEXT(organizerViewTunSyncOffAlertTitle, "$$$/KPXCloudDropDownMenu/turnSyncOffMessageTitle=Stop syncing")
BRELK_TEXT(organizerViewTunSyncOffAlertMessage,
           "$$$/KPXCloudDropDownMenu/turnSyncOffMessage=There is a sync operation currently in progress. Turning "
           "off sync now will stop all files immediately, including those currently in process.")

// My-account and settings screens.
BRELK_TEXT(myAccountSettingsViewTitle, "$$$/MyAccountSettings/MyAccountTitle=My Account")
BRELK_TEXT(myAccountSettingsViewAccountString, "$$$/MyAccountSettings/AccountString=Account")
BRELK_TEXT(myAccountSettingsViewSkyvaultString, "$$$/MyAccountSettings/SkyvaultString=Skyvault")
BRELK_TEXT(myAccountSettingsViewWelcomeString,
           "$$$/MyAccountSettings/WelcomeString=Sign in to Tavex Skyvault to access your files anywhere.")
BRELK_TEXT(myAccountSettingsViewTavexIDString, "$$$/MyAccountSettings/TavexIDString=Tavex ID: ")
BRELK_TEXT(myAccountSettingsViewContactingServerString,
           "$$$/MyAccountSettings/ContactingServerString=Contacting server...")
BRELK_TEXT(myAccountSettingsViewTotalAccountStorageLabelString,
           "$$$/MyAccountSettings/AccountStorageLabelString=Storage")
BRELK_TEXT(myAccountSettingsViewTotalStorageLabelString, "$$$/MyAccountSettings/TotalStorageLabelString=Total Storage: ")
BRELK_TEXT(myAccountSettingsViewTotalStorageUsedString, "$$$/MyAccountSettings/TotalStorageUsedString=%.0f%% used")
BRELK_TEXT(myAccountSettingsViewStorageAmountMBString, "$$$/MyAccountSettings/StorageAmountMBString=%@MB of %@GB")
BRELK_TEXT(myAccountSettingsViewStorageAmountGBString, "$$$/MyAccountSettings/StorageAmountGBString=%@GB of %@GB")
BRELK_TEXT(settingsViewCloseButton, "$$$/MyAccountSettings/CloseButton=Close")
BRELK_TEXT(myAccountSettingsViewCheckConnectionButton,
           "$$$/MyAccountSettings/CheckConnectionButton=Check Connection")
BRELK_TEXT(myAccountSettingsViewCheckWifiConnectionButton,
           "$$$/MyAccountSettings/CheckWifiConnectionButton=Check Wifi Connection")
BRELK_TEXT(myAccountSettingsViewGetStartedButton, "$$$/MyAccountSettings/GetStartedButton=Sign In")
BRELK_TEXT(myAccountSettingsViewSignOutButton, "$$$/MyAccountSettings/SignOutButton=Sign Out")

// Synchronised file system.
BRELK_TEXT(syncConflictSuffix, "$$$/KPXFileSystem/SyncConflictString=-conflict")
BRELK_TEXT(synchronizationErrorDialogMessageString,
           "$$$/KPXFileSystem/SynchronizationErrorDialogMessageString=Sync Error")
BRELK_TEXT(synchronizationErrorDialogOkString, "$$$/KPXFileSystem/SynchronizationErrorDialogOkString=OK")
BRELK_TEXT(synchronizationErrorString,
           "$$$/KPXFileSystem/SynchronizationErrorString=A sync error occured (error code: %d).")
BRELK_TEXT(quotaExceededTitleString, "$$$/KPXFileSystem/QuotaExceededTitleString=Insufficient Storage")
BRELK_TEXT(quotaExceededString,
           "$$$/KPXFileSystem/QuotaExceededString=Not all items could be synced because of insufficient storage "
           "available in your account.")
BRELK_TEXT(fileSystemFullTitleString, "$$$/KPXFileSystem/QuotaExceededTitleString=Insufficient Storage")
BRELK_TEXT(fileSystemFullString,
           "$$$/KPXFileSystem/FileSystemFullString=Not all items could be synced because of insufficient storage "
           "available on your device.")

// File import menu.
BRELK_TEXT(fileImportMenuTitleString, "$$$/FileImportMenu/Title=New From")
BRELK_TEXT(fileImportMenuSkyvaultButtonString, "$$$/FileImportMenu/SkyvaultButton=Skyvault")
BRELK_TEXT(fileImportMenuPhotoLibraryButtonString, "$$$/FileImportMenu/PhotoLibraryButton=Photo Library")
BRELK_TEXT(fileImportMenuCameraButtonString, "$$$/FileImportMenu/CameraButton=Camera")
BRELK_TEXT(fileImportMenuGoogleButtonString, "$$$/FileImportMenu/GoogleButton=Google")
BRELK_TEXT(fileImportMenuFlickrButtonString, "$$$/FileImportMenu/FlickrButton=Flickr")
BRELK_TEXT(fileImportMenuCancelButtonString, "$$$/FileImportMenu/CancelButton=Cancel")

// Colour picker and capture.
BRELK_TEXT(tabbedColorPickerViewRGBLabel, "$$$/TabbedColorPickerView/RGB=RGB")
BRELK_TEXT(tabbedColorPickerViewHSBLabel, "$$$/TabbedColorPickerView/HSB=HSB")
BRELK_TEXT(tabbedColorPickerViewThemesLabel, "$$$/TabbedColorPickerView/Themes=Themes")
BRELK_TEXT(hsbColorPickerViewHLabel, "$$$/HSBColorPickerView/H=H")
BRELK_TEXT(hsbColorPickerViewSLabel, "$$$/HSBColorPickerView/S=S")
BRELK_TEXT(hsbColorPickerViewBLabel, "$$$/HSBColorPickerView/B=B")
BRELK_TEXT(rgbColorPickerViewRLabel, "$$$/RGBColorPickerView/R=R")
BRELK_TEXT(rgbColorPickerViewGLabel, "$$$/RGBColorPickerView/G=G")
BRELK_TEXT(rgbColorPickerViewBLabel, "$$$/RGBColorPickerView/B=B")
BRELK_TEXT(colorCaptureViewCancelButtonLabel, "$$$/ColorCaptureView/Cancel=Cancel")
BRELK_TEXT(colorCaptureViewSaveButtonLabel, "$$$/ColorCaptureView/Save=Save")
BRELK_TEXT(colorCaptureFailed, "$$$/KPXColorCaptureCommands/Failed=Could not extract colors.")

// Stylus drop-down menu.
BRELK_TEXT(stylusDropDownLabelString,
           "$$$/KPXStylusDropDownMenu/stylusDropDownLabelString=Pressure Sensitive Stylus")
BRELK_TEXT(stylusDropDownPalmRejectionLabel, "$$$/KPXStylusDropDownMenu/stylusDropDownPalmRejectionLabel=Palm Rejection")
BRELK_TEXT(stylusDropDownStatusLookingLabelString,
           "$$$/KPXStylusDropDownMenu/stylusDropDownStatusLookingLabelString=Looking for stylus...")
BRELK_TEXT(stylusDropDownStatusPairingLabelString,
           "$$$/KPXStylusDropDownMenu/stylusDropDownStatusPairingLabelString=Tap screen with Jot to get started")
BRELK_TEXT(stylusDropDownStatusConnectingLabelString,
           "$$$/KPXStylusDropDownMenu/stylusDropDownStatusConnectingLabelString=Connecting...")
BRELK_TEXT(stylusDropDownBluetoothString,
           "$$$/KPXStylusDropDownMenu/stylusDropDownBluetoothString=Enable Bluetooth in Settings")

#undef BRELK_TEXT

// Stylus state display.
std::string BrelkKPXStrings::stylusStateHUDConnectedString() {
    // The stylus answers are written out because the header declares them without const.
    // BRELK_TEXT would define a const method of the same name, which the class does not have.
    return kpx::LocalizeZString("$$$/StylusConnectedHud/Connected=Connected");
}
// The result of the lookup is passed on untested. resizeableImageNamed treats the same call as
// able to give null, so the display has to cope with a null image too.
ui::ImagePtr BrelkKPXStrings::stylusStateHUDConnectedImage() { return ui::Image::imageNamed("ic_stylus_connected_hud.png"); }
// The spelling "Disonnected" is part of the delegate interface that this method overrides.
// Correcting it in this class alone would not compile, so the interface, the header and this
// definition have to be renamed together.
std::string BrelkKPXStrings::stylusStateHUDDisonnectedString() {
    return kpx::LocalizeZString("$$$/StylusDisconnectedHud/Disconnected=Disconnected");
}
ui::ImagePtr BrelkKPXStrings::stylusStateHUDDisonnectedImage() {
    return ui::Image::imageNamed("ic_stylus_disconnected_hud.png");
}
// Holds two instructions, one for the stylus on the screen and one for a finger on the button. The
// second speaks of disconnecting, as does the label from stylusStateHUDPairingCancelButtonString,
// so the two wordings have to stay in step.
std::string BrelkKPXStrings::stylusStateHUDPairingString() {
    return kpx::LocalizeZString(
        "$$$/StylusPairingHud/Pairing=Tap screen with Jot stylus to connect. Tap button with finger to disconnect.");
}
// Names the same file as stylusStateHUDConnectedImage, so replacing that artwork changes the
// picture of both states.
ui::ImagePtr BrelkKPXStrings::stylusStateHUDPairingImage() { return ui::Image::imageNamed("ic_stylus_connected_hud.png"); }
// The return type allows for having no label, but this answer always holds a text. Method and key
// speak of cancelling while the English label reads "Disconnect"; search for the label when
// starting from what the screen shows.
std::optional<std::string> BrelkKPXStrings::stylusStateHUDPairingCancelButtonString() {
    return kpx::LocalizeZString("$$$/StylusPairingHud/CancelButton=Disconnect");
}
// The caps are worked out from this file's own size on each call. If the normal and the
// highlighted artwork differ in size, their fixed corners differ as well, and the button's outline
// can shift when it is pressed.
ui::ImagePtr BrelkKPXStrings::stylusStateHUDButtonResizeableImageNormal() {
    return resizeableImageNamed("ic_stylus_hud_btn_resizeable_normal.png");
}
ui::ImagePtr BrelkKPXStrings::stylusStateHUDButtonResizeableImageHighlighted() {
    return resizeableImageNamed("ic_stylus_hud_btn_resizeable_highlighted.png");
}
// Only the size, 15, is chosen here; the bold face comes from ViewConstants, so a change of
// typeface there reaches the stylus display as well.
cg::Font BrelkKPXStrings::stylusStateHUDFont() { return ViewConstants::uiBoldFontWithSize(15); }
