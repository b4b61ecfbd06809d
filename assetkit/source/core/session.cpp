/*
 * Holds the process-wide settings and services that kit screens reach through Session::Acquire.
 * Failed requests are mapped to untranslated Z-strings, which the default alert handler translates
 * just before showing them. Completion calls funnel through a few static helpers that turn a
 * missing result into a cancel and keep the host's exceptions out of the kit. Orientation queries
 * translate between the kit's own bit mask and the platform's values.
 */
#include "assetkit/source/core/session.h"

#include "assetkit/core/common/system_environment.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/system_log.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"

namespace assetra::mui {

namespace {

using Result = cloud::NetworkTask::ResultType;

// These are Z-strings: the part before "=" is the key a host's handler can look up, and the part
// after it is what the default handler shows.
constexpr const char* kNoNetworkConnection =
    "$$$/AssetraMui/Error/NoNetworkConnection=No Internet connection. Please check your network connection.";
constexpr const char* kNetworkConnectionLost =
    "$$$/AssetraMui/Error/NetworkConnectionLost=Connection with the Internet was lost. Please check your network "
    "connection.";
constexpr const char* kRoamingNotAvailable =
    "$$$/AssetraMui/Error/RoamingNotAvailable=Roaming service not available in this area. Please check your "
    "network connection.";
constexpr const char* kNotFound = "$$$/AssetraMui/Error/NotFound=File was not found";
constexpr const char* kSkyvaultServerNotResponding =
    "$$$/AssetraMui/DataSource/Skyvault/Error/ServerNotResponding=Skyvault is not responding. Please check your "
    "network connection.  If the problem persists, try signing out and back in again.";
constexpr const char* kFlickrServerNotResponding =
    "$$$/AssetraMui/DataSource/Flickr/Error/ServerNotRespondingAlt=Flickr is not responding. Please check your "
    "network connection.";
constexpr const char* kGoogleServerNotResponding =
    "$$$/AssetraMui/DataSource/Google/Error/ServerNotRespondingAlt=Google is not responding. Please check your "
    "network connection.";
constexpr const char* kGenericServerNotResponding =
    "$$$/AssetraMui/Error/ServerNotResponding=The server is not responding. Please check your network "
    "connection.  If the problem persists, try signing out and back in again.";
constexpr const char* kSkyvaultBadRequest =
    "$$$/AssetraMui/DataSource/Skyvault/Error/BadRequest=Skyvault has encountered an error. Check your Internet "
    "connection. If the problem persists, try signing out and back in again.";
constexpr const char* kFlickrBadRequest =
    "$$$/AssetraMui/DataSource/Flickr/Error/BadRequestAlt=Flickr has encountered an error. Check your Internet "
    "connection.";
constexpr const char* kGoogleBadRequest =
    "$$$/AssetraMui/DataSource/Google/Error/BadRequestAlt=Google has encountered an error. Check your Internet "
    "connection.";
constexpr const char* kGenericBadRequest =
    "$$$/AssetraMui/Error/BadRequest=The server encountered an error. Check your Internet connection. If the "
    "problem persists, try signing out and back in again.";

// Runs the call at once, on the caller's stack, which is why the lambdas below may capture their
// arguments by reference. An exception ends the block early and is not reported to the caller.
template <class Call>
void dropExceptions(Call&& call) {
    try {
        call();
    } catch (...) {
        // A host's block must not take the kit's screen down with it.
    }
}

}  // namespace

// Callers pass Z-strings, not translated text; a plain text without the prefix goes through the
// default translation unchanged.
void GetDefaultHandler_ShowAlertBox(const std::string& message, const std::string& button) {
    const auto& localization = Session::Acquire().GetLocalization();
    auto alert = ui::AlertView::make({}, localization.TranslateZString(message), {},
                                     localization.TranslateZString(button));
    alert->show();
}

Session& Session::Acquire() {
    // Never destroyed: kit code may reach it while the process winds down.
    static Session* session = new Session();
    return *session;
}

Session::Session() = default;

// Maps bit by bit because the kit's bit values are its own, not the platform's. Bits outside the
// four known ones are dropped, and a mask of 0 gives 0.
unsigned Session::SupportedInterfaceOrientations() const {
    unsigned mask = 0;
    if (mOrientations & AssetraInterfaceOrientationPortrait) mask |= ui::InterfaceOrientationMaskPortrait;
    if (mOrientations & AssetraInterfaceOrientationPortraitUpsideDown)
        mask |= ui::InterfaceOrientationMaskPortraitUpsideDown;
    if (mOrientations & AssetraInterfaceOrientationLandscapeLeft) mask |= ui::InterfaceOrientationMaskLandscapeLeft;
    if (mOrientations & AssetraInterfaceOrientationLandscapeRight) mask |= ui::InterfaceOrientationMaskLandscapeRight;
    return mask;
}

bool Session::ShouldAutorotateToInterfaceOrientation(int orientation) const {
    // Indexed by the platform's orientation value, where 3 is landscape right and 4 is landscape
    // left, the reverse of the order of the kit's bits. With a kit mask of 5 (portrait and
    // landscape left), value 4 is allowed and value 3 is not.
    static constexpr AssetraInterfaceOrientation kBitOfOrientation[] = {
        0, AssetraInterfaceOrientationPortrait, AssetraInterfaceOrientationPortraitUpsideDown,
        AssetraInterfaceOrientationLandscapeRight, AssetraInterfaceOrientationLandscapeLeft};
    // Keeps the index inside the table; 0, the platform's unknown orientation, is refused as well.
    if (orientation < 1 || orientation > 4) return false;
    return (mOrientations & kBitOfOrientation[orientation]) != 0;
}

void Session::GetMaxRenditionLongestEdge(float* edge) const {
    if (edge) *edge = mMaxRenditionLongestEdge;
}

// At normal speed 0.3 stays 0.3; mode 2 stretches it to 1.5 and mode 0 makes it 0, so code that
// uses the result must cope with a zero duration.
double AnimationSeconds(double seconds) { return seconds * Session::Acquire().AnimationTimeMultiplier(); }

double Session::AnimationTimeMultiplier() const {
    switch (mAnimationSpeedMode) {
        case 0: return 0.0;
        case 2: return 5.0;
        // Mode 1, the initial value, and any unlisted mode run at normal speed.
        default: return 1.0;
    }
}

// Only the top of the stack is compared, so a repeated notice for the front screen adds nothing,
// while a screen lower down that is shown again gets a second entry.
void Session::ViewControllerWasShown(const ui::ViewControllerPtr& controller) {
    if (!mShownScreens.empty() && mShownScreens.back() == controller) return;
    mShownScreens.push_back(controller);
}

// Only the top entry can be removed. After A and then B are shown, a notice that A was hidden
// changes nothing; one for B leaves A on top.
void Session::ViewControllerWasHidden(const ui::ViewControllerPtr& controller) {
    if (!mShownScreens.empty() && mShownScreens.back() == controller) mShownScreens.pop_back();
}

// Chooses by result first and by service second. Connection, roaming and not-found failures read
// the same for every service, since the service kind matters only in the later cases. The returned
// string still has to be translated, which the default alert handler does.
std::optional<std::string> Session::GetAlertBoxMessage(int serviceKind, int result) {
    switch (result) {
        case Result::kResultSuccess: return std::nullopt;
        case Result::kResultNoConnection: return kNoNetworkConnection;
        case Result::kResultConnectionLost: return kNetworkConnectionLost;
        case Result::kResultRoamingNotAllowed: return kRoamingNotAvailable;
        case Result::kResultNotFound: return kNotFound;
        case Result::kResultServerNotResponding:
            switch (serviceKind) {
                case kServiceCloudStorage: return kSkyvaultServerNotResponding;
                case kServiceFlickr: return kFlickrServerNotResponding;
                case kServiceGoogle: return kGoogleServerNotResponding;
                default: return kGenericServerNotResponding;
            }
        case Result::kResultUnauthorized:
            // Every known service's rejected login reads as the cloud storage's.
            if (serviceKind >= kServiceCloudStorage && serviceKind <= kServiceGoogle) return kSkyvaultBadRequest;
            return kGenericBadRequest;
        // Any result not listed above, including values unknown to this switch, is shown as a bad
        // request, so a new failure kind still produces an alert.
        default:
            switch (serviceKind) {
                case kServiceCloudStorage: return kSkyvaultBadRequest;
                case kServiceFlickr: return kFlickrBadRequest;
                case kServiceGoogle: return kGoogleBadRequest;
                default: return kGenericBadRequest;
            }
    }
}

void Session::ShowAlertBox(const std::string& message, const std::string& button) const {
    if (mAlertHandler) mAlertHandler(message, button);
}

// Matches the bare language code exactly: "de" gives "_de", but "de_DE" gives an empty suffix.
std::string UsageRightsLanguageSuffix(const std::string& language) {
    if (language == "fr") return "_fr";
    if (language == "de") return "_de";
    if (language == "ja") return "_jp";
    if (language == "it") return "_it";
    if (language == "es") return "_es";
    return {};
}

void Session::LaunchUsageRightsURL() const {
    std::string address = ns::Bundle::main()->objectForInfoDictionaryKey(kUsageRightsURLKey).stringValue();
    // Without a configured address there is no page to open, and the call quietly does nothing.
    if (address.empty()) return;
    // The page is opened in the desktop's browser: only an encrypted address may leave the program.
    if (address.compare(0, 8, "https://") != 0) return;
    // The suffix goes on the very end of the address, so the configured value must be one that can
    // be extended there. For "ja" it ends in "_jp"; for a language without a suffix it stays as
    // configured.
    address += UsageRightsLanguageSuffix(ios::GetPreferredLocalization());
    ns::NSLog("go url: %@", address);
    ui::Application::sharedApplication()->openURL(address);
}

void Session::InvokeCompletionHandler(const TavexAssetraCompletionHandler& handler, TavexAssetraAssetPtr asset) {
    if (!asset) {
        InvokeCompletionHandlerWithCancel(handler);
        return;
    }
    // The asset is wrapped in an array of one, so the host's block has a single form to handle.
    // Naming the optional type selects the array overload.
    InvokeCompletionHandler(handler, std::optional<TavexAssetraAssetArray>(TavexAssetraAssetArray{std::move(asset)}));
}

void Session::InvokeCompletionHandler(const TavexAssetraCompletionHandler& handler,
                                      const std::optional<TavexAssetraAssetArray>& assets) {
    // Only a missing array means cancel. An array that is present but empty is reported as a
    // success, which is why PickTransfers::HandOver tests for emptiness itself.
    if (!assets) {
        InvokeCompletionHandlerWithCancel(handler);
        return;
    }
    if (handler) dropExceptions([&] { handler(AssetraResultSuccess, assets); });
}

// The block receives no array at all here, so a host can tell a cancel by either argument.
void Session::InvokeCompletionHandlerWithCancel(const TavexAssetraCompletionHandler& handler) {
    if (handler) dropExceptions([&] { handler(AssetraResultCancelled, std::nullopt); });
}

// Upload blocks take just the result, so there is no asset to check: the caller decides between
// this call and the cancel one below.
void Session::InvokeCompletionHandlerForUpload(const TavexAssetraUploadCompletionHandler& handler) {
    if (handler) dropExceptions([&] { handler(AssetraResultSuccess); });
}

void Session::InvokeCompletionHandlerWithCancelForUpload(const TavexAssetraUploadCompletionHandler& handler) {
    if (handler) dropExceptions([&] { handler(AssetraResultCancelled); });
}

}  // namespace assetra::mui
