#pragma once
// The account service: the one identity-service client of the process with its device-token grant and
// sign-in view, the current access, refresh and device tokens, and the sign-in attempts that renew them.
// An attempt runs on the main thread, first without the sign-in screen (device token, else refresh token)
// and then, when allowed, with it; a worker thread asks for a fresh token with refresh() and blocks until
// the attempt has ended. The delegate (the account model) hears of sign-in, sign-out, failure and device
// tokens; account tokens waiting for the end of an attempt are told its outcome.
//
// Secrets: the tokens and the client secret never reach a log line.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/services/kpx_account_request.h"
#include "identity/tvex_qis_client.h"

class IKPXAccountService;
class KPXAccountServiceToken;

// 0 stage, 1 production; any other value counts as production.
using KPXEnvironment = std::int32_t;
inline constexpr KPXEnvironment kKPXEnvironmentStage = 0;
inline constexpr KPXEnvironment kKPXEnvironmentProduction = 1;

// Where the cloud-storage API is, from Info.plist: a dictionary with "stage" and "production".
inline constexpr const char* kKPXCloudStorageAPIURLsKey = "DorvoCloudStorageAPIURLs";

inline constexpr const char* kKPXAccountServiceScope = "openid,fennix_sdk,TavexID";

// Every method is optional: the defaults do nothing.
class KPXAccountServiceDelegate {
public:
    virtual ~KPXAccountServiceDelegate() = default;
    virtual void accountDidAuthenticate(IKPXAccountService& service, const std::optional<std::string>& userId,
                                        const std::optional<std::string>& email, const std::optional<std::string>& name,
                                        const std::optional<std::string>& firstName,
                                        const std::optional<std::string>& lastName) {}
    virtual void accountDidDeauthenticate(IKPXAccountService& service) {}
    virtual void accountDidFailToAuthenticate(IKPXAccountService& service) {}
    virtual void accountDidReceiveDeviceToken(IKPXAccountService& service) {}
    virtual void deviceTokenDidExpire(IKPXAccountService& service) {}
};

// What the account model and the commands use of the service.
class IKPXAccountService {
public:
    virtual ~IKPXAccountService() = default;
    virtual std::shared_ptr<KPXAccountToken> createAccountToken() = 0;
    virtual bool authenticateWithUI() = 0;
    virtual bool authenticateWithoutUI() = 0;
    virtual void cancelViewControllerAuthentication() = 0;
    virtual void logout() = 0;
    virtual void resetAccessTokenRefreshTokenDeviceToken(std::optional<std::string> accessToken,
                                                         std::optional<std::string> refreshToken,
                                                         std::optional<std::string> deviceToken) = 0;
    virtual void getProfileWithCompletionBlock(KPXAccountRequest::CompletionBlock block) = 0;
    virtual void getQuotaWithCompletionBlock(KPXAccountRequest::CompletionBlock block) = 0;
    // The cloud-storage API root; empty when it is not configured.
    virtual std::string baseURL() const = 0;
    virtual std::shared_ptr<KPXAccountServiceDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<KPXAccountServiceDelegate> delegate) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual std::optional<std::string> lastAccessToken() const = 0;
    virtual std::optional<std::string> lastRefreshToken() const = 0;
    virtual std::optional<std::string> lastDeviceToken() const = 0;
    virtual bool printQISMessagesToConsole() const = 0;
    virtual void setPrintQISMessagesToConsole(bool print) = 0;
};

class KPXAccountService : public IKPXAccountService,
                          public TVEXQISClientDelegate,
                          public std::enable_shared_from_this<KPXAccountService> {
public:
    // account_state
    enum State : int { kSucceeded = 0, kRunning = 1, kFailed = 2, kSigningOut = 3 };
    // authentificationPhase
    enum Phase : int { kNoAttempt = 0, kWithoutScreen = 1, kWithScreen = 2 };

    struct Parameters {
        KPXEnvironment environment = kKPXEnvironmentProduction;
        std::string clientID, clientSecret, clientState;
        std::optional<std::string> restoredAccessToken, restoredRefreshToken;
        bool useDeviceToken = true;
        std::string deviceID, deviceName;
        std::optional<std::string> restoredDeviceToken;
        std::string applicationVersion;
    };

    static std::shared_ptr<KPXAccountService> make(const Parameters& parameters);
    ~KPXAccountService() override;

    // The identity-service base URL and the cloud-storage API root of an environment number, from
    // Info.plist; empty when not configured (https only, plain http only for this machine).
    static std::string identityEnvironmentFor(KPXEnvironment environment);
    static std::string cloudStorageURLFor(KPXEnvironment environment);

    // --- IKPXAccountService ------------------------------------------------------------------------------
    std::shared_ptr<KPXAccountToken> createAccountToken() override;
    bool authenticateWithUI() override;
    bool authenticateWithoutUI() override;
    void cancelViewControllerAuthentication() override;
    void logout() override;
    void resetAccessTokenRefreshTokenDeviceToken(std::optional<std::string> accessToken,
                                                 std::optional<std::string> refreshToken,
                                                 std::optional<std::string> deviceToken) override;
    void getProfileWithCompletionBlock(KPXAccountRequest::CompletionBlock block) override;
    void getQuotaWithCompletionBlock(KPXAccountRequest::CompletionBlock block) override;
    std::string baseURL() const override { return baseURL_; }
    std::shared_ptr<KPXAccountServiceDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KPXAccountServiceDelegate> delegate) override { delegate_ = std::move(delegate); }
    bool isAuthenticated() const override { return currentAccessToken().has_value(); }
    std::optional<std::string> lastAccessToken() const override { return currentAccessToken(); }
    std::optional<std::string> lastRefreshToken() const override { return currentRefreshToken(); }
    std::optional<std::string> lastDeviceToken() const override;
    bool printQISMessagesToConsole() const override;
    void setPrintQISMessagesToConsole(bool print) override;

    // The blocking refresh for worker threads: NO at once on the main thread. YES only when the attempt
    // succeeded and left an access token.
    bool refresh(bool mayUseUI);
    // Starts an attempt without the screen that may fall back to it; NO when one is already running.
    bool internalAuthenticate(bool mayUseUI);

    void registerForTokenNotifications(const std::shared_ptr<KPXAccountServiceToken>& token);
    void unregisterForTokenNotifications(const std::shared_ptr<KPXAccountServiceToken>& token);

    // Thread-safe reads and writes of the three tokens.
    std::optional<std::string> currentAccessToken() const;
    std::optional<std::string> currentRefreshToken() const;
    std::optional<std::string> currentDeviceToken() const;
    void setCurrentDeviceToken(std::optional<std::string> token);

    const std::string& clientID() const { return clientID_; }
    const std::string& clientSecret() const { return clientSecret_; }
    const std::string& clientState() const { return clientState_; }
    const std::string& applicationVersion() const { return applicationVersion_; }
    const std::string& identityEnvironment() const { return identityEnvironment_; }
    int authentificationPhase() const { return phase_; }
    int accountState() const;
    bool refreshMayUseUI() const;
    // Workers blocked in refresh() now.
    int waitingWorkers() const;
    const std::shared_ptr<TVEXQISClient>& qisClient() const { return qisClient_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

    // --- TVEXQISClientDelegate ---------------------------------------------------------------------------
    void qisClientDidReceiveAccessToken(TVEXQISClient& client) override;
    void qisClientDidReceiveRefreshedAccessToken(TVEXQISClient& client) override;
    void qisClientDidReceiveError(TVEXQISClient& client, const std::string& message) override;
    void qisClientDidCancelRequest(TVEXQISClient& client) override;
    void qisClientDidInvalidateAccessToken(TVEXQISClient& client) override;
    void qisClientRequestWasSuperseded(TVEXQISClient& client) override;
    bool qisClientDoesSupportDeviceTokens() override { return useDeviceToken_; }
    std::optional<std::string> qisClientDoesHaveDeviceToken() override { return lastDeviceToken(); }
    std::optional<std::string> qisClientDoesHaveRefreshToken() override { return lastRefreshToken(); }
    void qisClientDidReceiveDeviceToken(TVEXQISClient& client, const std::string& deviceToken) override;
    bool webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>&, const net::URLRequest&,
                                           ui::WebViewNavigationType) override {
        return true;
    }
    void webViewDidFinishLoad(const std::shared_ptr<ui::WebView>& webView) override;
    // Keeps the reason, in words, for the server alert that follows the failure's report.
    void webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>& webView, const ns::ErrorPtr& error) override;

    explicit KPXAccountService(const Parameters& parameters);

private:
    void setUp();
    void requestAuthentificationFromWorker();
    void authenticateWithoutUIOnMainThread();
    void authenticateWithUIOnMainThread();
    // Claims the attempt under the lock (state not 1 → 1, with the screen permission); NO when one runs.
    bool claimAttempt(std::optional<bool> mayUseUI);
    void onMainThread(std::function<void()> call);
    void qisTaskCompletionHandler(std::optional<std::string> accessToken, std::optional<std::string> refreshToken,
                                  bool success);
    void notifyAccessTokenTargets(bool outcome);
    void getWithPath(const std::string& path, KPXAccountRequest::CompletionBlock block);

    std::string clientID_, clientSecret_, clientState_, applicationVersion_;
    KPXEnvironment environment_;
    std::string identityEnvironment_;
    std::string baseURL_;
    bool useDeviceToken_;
    std::string deviceID_, deviceName_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<TVEXQISClient> qisClient_;
    std::weak_ptr<KPXAccountServiceDelegate> delegate_;
    int phase_ = kNoAttempt;  // main thread only
    std::string webViewFailureReason_;  // main thread only

    // refreshLock: guards the state, the screen permission and the sign-out that wins over an attempt.
    mutable std::mutex refreshMutex_;
    std::condition_variable refreshCondition_;
    int accountState_ = kSucceeded;
    bool refreshMayUseUI_ = false;
    bool signOutPending_ = false;
    int waitingWorkers_ = 0;
    // Attempts ended (and token replacements): what a waiting worker waits to see change.
    std::uint64_t attemptsEnded_ = 0;

    mutable std::mutex tokensMutex_;
    std::optional<std::string> currentAccessToken_, currentRefreshToken_, currentDeviceToken_;

    std::mutex targetsMutex_;
    std::vector<std::shared_ptr<KPXAccountServiceToken>> accessTokenNotificationTargets_;
};

// The account service of device-token sign-in, with its delegate.
std::shared_ptr<KPXAccountService> KPXCreateAccountServiceForDeviceToken(
    KPXEnvironment environment, std::string clientID, std::string clientSecret, std::string clientState,
    std::optional<std::string> restoredAccessToken, std::optional<std::string> restoredRefreshToken,
    std::optional<std::string> restoredDeviceToken, std::string deviceID, std::string deviceName,
    std::string applicationVersion, std::weak_ptr<KPXAccountServiceDelegate> delegate);

// The identity-service locale of a language identifier ("pt-PT" → "pt_BR"); "en_US" for none.
std::string GetQisLocale(const std::optional<std::string>& language);
