#pragma once
// The kit's one session per process: what the host installs before it shows a source screen (the
// translation, the account-token provider, the download folder, the allowed orientations) and what every
// kit screen shares (alert texts, completion calls, the stack of shown screens, fixed settings).
// Main thread only; made on first use and kept for the life of the process.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "assetkit/source/core/assetra_types.h"
#include "assetkit/source/core/localization.h"
#include "assetkit/source/core/tavex_assetra_account_token_provider.h"
#include "assetkit/source/core/tavex_assetra_asset.h"
#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/network/network_task.h"
#include "platform/uikit/view_controller.h"

namespace assetra::mui {

using ShowAlertBoxHandler = std::function<void(const std::string& message, const std::string& button)>;

// Translates both texts through the session and shows an alert with no title and one button.
void GetDefaultHandler_ShowAlertBox(const std::string& message, const std::string& button);

class Session {
public:
    enum ServiceKind { kServiceCloudStorage = 0, kServiceFlickr = 1, kServiceGoogle = 2 };

    // The configuration key of the usage-rights page's address (the application's Info.plist).
    static constexpr const char* kUsageRightsURLKey = "DorvoAssetraUsageRightsURL";
    static constexpr const char* kAlertButtonOK = "$$$/AssetraMui/Button/Title/OK=OK";

    static Session& Acquire();

    Localization& GetLocalization() { return mLocalization; }
    const Localization& GetLocalization() const { return mLocalization; }

    void ChangeValidInterfaceOrientations(AssetraInterfaceOrientation orientations) { mOrientations = orientations; }
    AssetraInterfaceOrientation GetValidInterfaceOrientations() const { return mOrientations; }
    // The mask in the platform's orientation bits.
    unsigned SupportedInterfaceOrientations() const;
    // `orientation` is a platform orientation value (1 to 4).
    bool ShouldAutorotateToInterfaceOrientation(int orientation) const;

    // A file URL of a folder; the network side makes a subfolder per service below it.
    void ChangeDownloadLocation(std::optional<std::string> folderURL) { mDownloadLocation = std::move(folderURL); }
    const std::optional<std::string>& GetDownloadLocation() const { return mDownloadLocation; }

    void ChangeQISInterface(TavexAssetraAccountTokenProviderPtr provider) { mTokenProvider = std::move(provider); }
    TavexAssetraAccountTokenProviderPtr GetQISInterface() const { return mTokenProvider; }

    // Fixed settings.
    void GetMaxRenditionLongestEdge(float* edge) const;
    unsigned GetMaxConcurrentNetworkTasks() const { return mMaxConcurrentNetworkTasks; }
    bool GetUsageRightsFilterShown() const { return mUsageRightsFilterShown; }
    double AnimationTimeMultiplier() const;
    void ChangeMaxRenditionLongestEdgeForTesting(float edge) { mMaxRenditionLongestEdge = edge; }

    void ViewControllerWasShown(const ui::ViewControllerPtr& controller);
    void ViewControllerWasHidden(const ui::ViewControllerPtr& controller);
    const std::deque<ui::ViewControllerPtr>& GetShownViewControllers() const { return mShownScreens; }

    // The Z-string of the alert for a failed request; none for a success.
    static std::optional<std::string> GetAlertBoxMessage(int serviceKind, int result);
    void ShowAlertBox(const std::string& message, const std::string& button) const;
    // Tests hear the alerts instead of the screen; nullptr goes back to the default.
    void ChangeAlertHandlerForTesting(ShowAlertBoxHandler handler) {
        mAlertHandler = handler ? std::move(handler) : GetDefaultHandler_ShowAlertBox;
    }

    // Opens the usage-rights page in the user's language, when the configuration names an https address.
    void LaunchUsageRightsURL() const;

    // Completion calls: a missing block is not called, an exception from a block is dropped.
    static void InvokeCompletionHandler(const TavexAssetraCompletionHandler& handler, TavexAssetraAssetPtr asset);
    static void InvokeCompletionHandler(const TavexAssetraCompletionHandler& handler,
                                        const std::optional<TavexAssetraAssetArray>& assets);
    static void InvokeCompletionHandlerWithCancel(const TavexAssetraCompletionHandler& handler);
    static void InvokeCompletionHandlerForUpload(const TavexAssetraUploadCompletionHandler& handler);
    static void InvokeCompletionHandlerWithCancelForUpload(const TavexAssetraUploadCompletionHandler& handler);

private:
    Session();

    Localization mLocalization;
    AssetraInterfaceOrientation mOrientations = AssetraInterfaceOrientationAll;
    std::optional<std::string> mDownloadLocation;
    TavexAssetraAccountTokenProviderPtr mTokenProvider;
    unsigned mMaxConcurrentNetworkTasks = 10;
    bool mUsageRightsFilterShown = true;
    std::deque<ui::ViewControllerPtr> mShownScreens;
    unsigned mAnimationSpeedMode = 1;
    ShowAlertBoxHandler mAlertHandler = GetDefaultHandler_ShowAlertBox;
    float mMaxRenditionLongestEdge = 1200.0f;
};

// How long a kit animation of `seconds` at normal speed runs at the session's animation speed.
double AnimationSeconds(double seconds);

// The suffix the usage-rights page takes for a language ("ja" gives "_jp"); empty for the others.
std::string UsageRightsLanguageSuffix(const std::string& language);

}  // namespace assetra::mui
