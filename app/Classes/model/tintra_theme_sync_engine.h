#pragma once
// Keeps the device's colour themes in step with the colour-theme service. It gathers what changed on the
// device (themes deleted here but still on the service, themes the service has not seen), runs one sync
// operation at a time on its own serial queue, and when one succeeds puts the service's list in place of
// the device's themes and saves them.
//
// A refused access token, or none while the account is signed in, gets one silent refresh and one new
// attempt. An unreachable service or any other service failure changes no theme and shows nothing; only a
// theme list that cannot be read is presented. In the background the queue is suspended: a request made
// then waits for the return. When the application quits, the synchronisation under way is cancelled: its
// request stops waiting on the service, and the device's themes stay as they are. Everything here runs on
// the main thread; the operation calls back through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/model/color_theme.h"
#include "app/Classes/model/tintra_sync_engine.h"
#include "framework/Classes/model/kpx_account_token.h"
#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/operation_queue.h"
#include "themes/client/tintra_sync_themes_operation.h"

class TintraThemeSyncEngine : public TintraSyncEngine, public TintraSyncThemesDelegate, public ns::Object {
public:
    static constexpr const char* kQueueName = "TintraSyncEngine Queue";
    // A throttled request synchronises only when the last synchronisation is older than this.
    static constexpr double kThrottleSeconds = 120;
    // An immediate request that finds an operation under way cancels it and comes back this much later.
    static constexpr double kRetryDelaySeconds = 0.5;

    // A new engine, installed in the slot.
    static std::shared_ptr<TintraThemeSyncEngine> install();
    TintraThemeSyncEngine();
    ~TintraThemeSyncEngine() override;

    // Once only: takes the account token from the framework model and the service's address for the
    // environment (0 staging, any other production). Does not synchronise.
    void initiateForEnvironment(int environment) override;
    // The same with a given account token (none: every request stops before the service).
    void initiateForEnvironmentWithToken(int environment, std::shared_ptr<KPXAccountToken> token);

    void suspendApplication() override;
    void resumeApplication() override;
    void cancelSync();
    void clearLastSyncDate() override;
    // True when `date` (on the main run loop's clock) lies more than two minutes in the past.
    bool hasDurationExpired(std::optional<double> date) const;
    void performSyncAfterDuration() override;
    void performSync() override;
    // A silent token refresh; `block` hears whether it worked, and is never called when none could start.
    void retryRequest(std::function<void(bool)> block);
    // The add entry of a theme: its guid and the pretty-printed add body of its five colours in RGB.
    // Nothing when the theme lacks a colour.
    static std::optional<TintraThemeToAdd> createThemeData(ColorTheme& theme);

    // --- TintraSyncThemesDelegate ----------------------------------------------------------------------
    void addedThemeID(const ns::Dictionary& notice) override;
    void syncThemesDidFinish(TintraSyncThemesOperation& operation) override;

    // --- State -----------------------------------------------------------------------------------------
    const std::shared_ptr<KPXAccountToken>& accountToken() const { return accountToken_; }
    bool isAppSuspended() const { return isAppSuspended_; }
    bool isInitiated() const { return isInitiated_; }
    // The main run loop's clock time at which the last synchronisation succeeded.
    std::optional<double> lastSyncDate() const { return lastSyncDate_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueue() const { return operationQueue_; }
    int retryRequestCount() const { return retryRequestCount_; }
    const std::string& serverURL() const { return serverURL_; }
    // The pause between two adds of one operation (the operation's own second unless set).
    void setPauseBetweenAdds(std::function<void()> pause) { pauseBetweenAdds_ = std::move(pause); }

private:
    // `retryRequest`, then on success the request again as the one retry.
    void refreshThenSyncAgain();

    std::shared_ptr<KPXAccountToken> accountToken_;
    bool isAppSuspended_ = false;
    bool isInitiated_ = false;
    std::optional<double> lastSyncDate_;
    std::shared_ptr<ns::OperationQueue> operationQueue_;
    int retryRequestCount_ = 0;
    std::string serverURL_;
    std::function<void()> pauseBetweenAdds_;
    // The operation queued last and the themes' change count when it was made: a list fetched before a
    // theme changed on the device must not replace it.
    std::weak_ptr<TintraSyncThemesOperation> lastOperation_;
    std::int32_t changeCountAtLastOperation_ = 0;
    ns::ObserverToken terminationObservation_;
};
