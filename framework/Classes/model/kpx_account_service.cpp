/*
 * Runs sign-in, token refresh and sign-out for one account, one attempt at a time, and serves
 * profile and quota requests with the resulting access token. An attempt is claimed under
 * refreshMutex_, carried out on the main thread through the identity client, and its answer comes
 * back through the client's callbacks into qisTaskCompletionHandler. That handler either goes on
 * with the sign-in screen or stores the tokens, wakes the workers blocked in refresh, and then
 * tells the delegate and the registered token objects. When both locks are held, refreshMutex_ is
 * taken before tokensMutex_.
 */
#include "framework/Classes/model/kpx_account_service.h"

#include <algorithm>
#include <utility>

#include "framework/Classes/model/kpx_account_service_token.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/view/kpx_authentication_seams.h"
#include "identity/identity_configuration.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/system_log.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url.h"

namespace {

// Error messages are told apart by these opening words: the first leads to the server alert, the
// second to the report of an expired device token. A change in the client's wording would silently
// switch off either reaction.
const char* const kWebViewErrorPrefix = "UIWebView encountered an error while processing your request";
const char* const kRetrievingAccessTokenPrefix = "Error retrieving access token";

// Treats an empty text like a missing one, so callers need a single test for "there is a token".
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

// A key that is missing, holds something other than a string, or holds an empty string gives none,
// so the delegate does not receive an empty profile field from here.
std::optional<std::string> sessionText(const ns::Dictionary& data, const char* key) {
    const auto found = data.find(key);
    if (found == data.end() || !found->second.isString() || found->second.stringValue().empty()) return std::nullopt;
    return found->second.stringValue();
}

// Without a presenter the call is dropped silently, so nothing that must happen may depend on it.
void withPresenter(const std::function<void(IKPXAuthenticationPresenter&)>& call) {
    if (auto presenter = KPXAuthenticationPresenter::instance()) call(*presenter);
}

}  // namespace

// Names are compared whole, with no fallback from a regional name to its language: "pt-PT" has its
// own row and gives "pt_BR", while "fr-CA" has none and gives "en_US" rather than "fr_FR".
std::string GetQisLocale(const std::optional<std::string>& language) {
    // Searched in order; an empty locale means the language has none of its own.
    static const std::pair<const char*, const char*> kTable[] = {
        {"en", "en_US"}, {"ja", "ja_JP"},      {"fr", "fr_FR"},      {"de", "de_DE"}, {"nl", "nl_NL"}, {"it", "it_IT"},
        {"es", "es_ES"}, {"da", "da_DK"},      {"fi", "fi_FI"},      {"sv", "sv_SE"}, {"ko", "ko_KR"}, {"ru", "ru_RU"},
        {"pl", "pl_PL"}, {"tr", "tr_TR"},      {"uk", "uk_UA"},      {"hr", "hr_HR"}, {"nb", "nb_NO"}, {"cs", "cs_CZ"},
        {"ro", "ro_RO"}, {"sk", "sk_SK"},      {"en-GB", "en_GB"},   {"hu", "hu_HU"}, {"zh-Hans", "zh_CN"},
        {"zh-Hant", "zh_TW"}, {"pt", "pt_BR"}, {"pt-PT", "pt_BR"},   {"ar", "en_AE"}, {"el", ""},      {"he", "en_IL"},
        {"th", ""},      {"id", ""},           {"ms", ""},           {"ca", ""},      {"vi", ""},
    };
    if (language) {
        for (const auto& [name, locale] : kTable) {
            // A row with an empty locale, such as "el", ends the search here and gives "en_US",
            // the same result as a language not in the table.
            if (*language == name) return *locale ? locale : "en_US";
        }
    }
    return "en_US";
}

// Every value other than stage counts as production, here and in cloudStorageURLFor, which is what
// the log message in setUp announces.
std::string KPXAccountService::identityEnvironmentFor(KPXEnvironment environment) {
    return identity::identityServiceURL(environment == kKPXEnvironmentStage ? "stage" : "production");
}

// Looks up the address for the environment in the bundle's info dictionary. An entry that is not a
// string, does not parse, or carries user info, a query or a fragment gives an empty string. An
// accepted entry is returned exactly as written, not rebuilt from the parsed URL.
std::string KPXAccountService::cloudStorageURLFor(KPXEnvironment environment) {
    const ns::Value urls = ns::Bundle::main()->objectForInfoDictionaryKey(kKPXCloudStorageAPIURLsKey);
    const ns::Value& entry = urls[environment == kKPXEnvironmentStage ? "stage" : "production"];
    if (!entry.isString()) return {};
    const auto url = net::URL::URLWithString(entry.stringValue());
    // The access token travels to this address: https only, plain http only to this machine.
    if (!url || !net::isSecureOrLoopbackURL(*url) || url->hasUserInfo() || url->query() || url->fragment()) return {};
    return entry.stringValue();
}

// Construction takes two steps because setUp calls shared_from_this, which works only once a
// shared_ptr owns the object. A service built without make has no web view, client or base URL.
std::shared_ptr<KPXAccountService> KPXAccountService::make(const Parameters& parameters) {
    auto service = std::make_shared<KPXAccountService>(parameters);
    service->setUp();
    return service;
}

KPXAccountService::KPXAccountService(const Parameters& parameters)
    : clientID_(parameters.clientID),
      clientSecret_(parameters.clientSecret),
      clientState_(parameters.clientState),
      applicationVersion_(parameters.applicationVersion),
      environment_(parameters.environment),
      useDeviceToken_(parameters.useDeviceToken),
      deviceID_(parameters.deviceID),
      deviceName_(parameters.deviceName),
      currentAccessToken_(parameters.restoredAccessToken),
      currentRefreshToken_(parameters.restoredRefreshToken) {
    // A restored device token is dropped when device tokens are not in use, so currentDeviceToken_
    // starts out empty in that mode.
    if (parameters.useDeviceToken) currentDeviceToken_ = parameters.restoredDeviceToken;
}

// Builds the web view, the grant and the identity client, in that order, since the grant takes the
// view and the client takes the grant. No attempt starts here, so a delegate set right after make
// misses nothing.
void KPXAccountService::setUp() {
    if (environment_ != kKPXEnvironmentStage && environment_ != kKPXEnvironmentProduction) {
        ns::systemLog("Unsupported environment passed to the KPXAccountService - defaulting to the production environment");
    }
    identityEnvironment_ = identityEnvironmentFor(environment_);

    webView_ = ui::WebView::make(cg::Rect(0, 0, 768, 1024));
    webView_->setAutoresizesSubviews(true);
    webView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);

    const ns::Dictionary query{{"locale", GetQisLocale(kpx::GetPreferredLocalization())}};
    // No redirect URI of our own: every sign-in ends at the view's own loopback listener.
    TVEXGrantPtr grant;
    // The grant chosen here must match the branch in authenticateWithoutUIOnMainThread: the device
    // token grant goes with getAccessTokenWithDeviceToken, the authorization code grant with the
    // refresh token call.
    if (useDeviceToken_) {
        grant = std::make_shared<TVEXDeviceTokenGrant>(webView_, deviceID_, deviceName_, clientID_, clientSecret_, "",
                                                       kKPXAccountServiceScope, clientState_, query);
    } else {
        grant = std::make_shared<TVEXAuthorizationCodeGrant>(webView_, clientID_, clientSecret_, "",
                                                             kKPXAccountServiceScope, clientState_, query);
    }
    baseURL_ = cloudStorageURLFor(environment_);
    qisClient_ = TVEXQISClient::makeWithGrant(std::move(grant), identityEnvironment_);
    qisClient_->setDelegate(std::static_pointer_cast<TVEXQISClientDelegate>(shared_from_this()));
}

KPXAccountService::~KPXAccountService() {
    // Detaches the client first, so that it cannot call back into a service being destroyed. The
    // check covers a service whose setUp never ran.
    if (qisClient_) qisClient_->setDelegate({});
}

// --- Tokens -------------------------------------------------------------------------------------------------

std::optional<std::string> KPXAccountService::currentAccessToken() const {
    // Returns a copy made under the lock, because worker threads read the token in refresh while
    // the main thread may be replacing it.
    std::lock_guard lock(tokensMutex_);
    return currentAccessToken_;
}

std::optional<std::string> KPXAccountService::currentRefreshToken() const {
    std::lock_guard lock(tokensMutex_);
    return currentRefreshToken_;
}

std::optional<std::string> KPXAccountService::currentDeviceToken() const {
    std::lock_guard lock(tokensMutex_);
    return currentDeviceToken_;
}

void KPXAccountService::setCurrentDeviceToken(std::optional<std::string> token) {
    std::lock_guard lock(tokensMutex_);
    currentDeviceToken_ = std::move(token);
}

std::optional<std::string> KPXAccountService::lastDeviceToken() const {
    return useDeviceToken_ ? currentDeviceToken() : std::nullopt;
}

int KPXAccountService::accountState() const {
    std::lock_guard lock(refreshMutex_);
    return accountState_;
}

bool KPXAccountService::refreshMayUseUI() const {
    std::lock_guard lock(refreshMutex_);
    return refreshMayUseUI_;
}

int KPXAccountService::waitingWorkers() const {
    std::lock_guard lock(refreshMutex_);
    return waitingWorkers_;
}

bool KPXAccountService::printQISMessagesToConsole() const { return qisClient_->logLevel() == ns::LogLevelAll; }

void KPXAccountService::setPrintQISMessagesToConsole(bool print) { qisClient_->setLogLevel(print ? ns::LogLevelAll : 0); }

std::shared_ptr<KPXAccountToken> KPXAccountService::createAccountToken() {
    return std::make_shared<KPXAccountServiceToken>(shared_from_this(), baseURL_, clientID_);
}

// --- Starting attempts --------------------------------------------------------------------------------------

void KPXAccountService::onMainThread(std::function<void()> call) {
    // On the main thread the call runs before this returns. An attempt started there can therefore
    // already have failed, with the delegate told, by the time authenticateWithoutUI returns true,
    // for example when there is no device token.
    if (ns::RunLoop::isMainThread()) {
        call();
    } else {
        ns::RunLoop::main().performOnMainThread(std::move(call));
    }
}

// Checks and sets the state under one lock, so of two threads asking at once only one gets the
// attempt. The caller that gets true must see that the attempt reaches qisTaskCompletionHandler;
// otherwise the state stays at kRunning and later claims are refused.
bool KPXAccountService::claimAttempt(std::optional<bool> mayUseUI) {
    std::lock_guard lock(refreshMutex_);
    if (accountState_ == kRunning) return false;
    accountState_ = kRunning;
    // With no value given, as from authenticateWithUI, the permission left by a joining refresh
    // stays untouched.
    if (mayUseUI) refreshMayUseUI_ = *mayUseUI;
    return true;
}

// True means that the attempt was claimed, not that the user is signed in; the outcome reaches the
// delegate and the token objects.
bool KPXAccountService::authenticateWithUI() {
    if (!claimAttempt(std::nullopt)) return false;
    onMainThread([self = shared_from_this()] { self->authenticateWithUIOnMainThread(); });
    return true;
}

bool KPXAccountService::authenticateWithoutUI() { return internalAuthenticate(false); }

bool KPXAccountService::internalAuthenticate(bool mayUseUI) {
    if (!claimAttempt(mayUseUI)) return false;
    onMainThread([self = shared_from_this()] { self->authenticateWithoutUIOnMainThread(); });
    return true;
}

// Blocks a worker thread until an attempt ends and returns whether an access token is there
// afterwards. Several workers can wait on the same attempt: the first one to find the state
// finished starts it, the others find kRunning and join.
bool KPXAccountService::refresh(bool mayUseUI) {
    // The main thread must stay free to run the attempt.
    if (ns::RunLoop::isMainThread()) return false;
    std::unique_lock lock(refreshMutex_);
    // A refresh joining a running attempt can only widen what it may do.
    if (mayUseUI) refreshMayUseUI_ = true;
    // Setting kRunning here is this method's own claim; claimAttempt cannot be used, as it takes
    // the mutex already held. The attempt is queued rather than run, so it cannot end before the
    // wait below begins.
    if (accountState_ == kSucceeded || accountState_ == kFailed) {
        accountState_ = kRunning;
        ns::RunLoop::main().performOnMainThread([self = shared_from_this()] { self->requestAuthentificationFromWorker(); });
    }
    // Wait for the end of the attempt (or sign-out) running now, at least one broadcast.
    const std::uint64_t seen = attemptsEnded_;
    ++waitingWorkers_;
    // Comparing the counter guards against spurious wake-ups and against the result of an earlier
    // attempt. With seen at 4, the worker goes on once the counter is 5 and nothing is running; if
    // another attempt has started before it wakes, it waits for that one too.
    refreshCondition_.wait(lock, [&] { return attemptsEnded_ != seen && accountState_ != kRunning; });
    --waitingWorkers_;
    const bool succeeded = accountState_ == kSucceeded;
    lock.unlock();
    // A cancelled sign-in or a sign-out also "succeeds": only a token there is a fresh token.
    return succeeded && nonEmpty(currentAccessToken()).has_value();
}

void KPXAccountService::requestAuthentificationFromWorker() { authenticateWithoutUIOnMainThread(); }

// Uses the stored device token or refresh token to get a new access token without asking the user.
// Must be entered with the attempt already claimed, because the completion handler ignores answers
// in any state but kRunning or kSigningOut.
void KPXAccountService::authenticateWithoutUIOnMainThread() {
    // Set before the early failures below: the completion handler falls back to the sign-in screen
    // only from this phase.
    phase_ = kWithoutScreen;
    // Without a configured identity service nothing is sent and the attempt fails at once.
    if (identityEnvironment_.empty()) {
        qisTaskCompletionHandler(std::nullopt, std::nullopt, false);
        return;
    }
    if (useDeviceToken_) {
        const auto deviceToken = nonEmpty(currentDeviceToken());
        if (!deviceToken) {
            qisTaskCompletionHandler(std::nullopt, std::nullopt, false);
            return;
        }
        qisClient_->getAccessTokenWithDeviceToken(*deviceToken);
    } else {
        qisClient_->refreshAccessTokenWithRefreshToken(currentRefreshToken().value_or(std::string()), clientID_,
                                                       clientSecret_, kKPXAccountServiceScope, false);
    }
}

// Serves both a direct sign-in and the fallback from a silent attempt. The state is already
// kRunning in both cases, so it claims nothing itself.
void KPXAccountService::authenticateWithUIOnMainThread() {
    phase_ = kWithScreen;
    // Clears a reason left by an earlier attempt, which would otherwise show up in this attempt's
    // alert.
    webViewFailureReason_.clear();
    if (identityEnvironment_.empty()) {
        qisTaskCompletionHandler(std::nullopt, std::nullopt, false);
        return;
    }
    auto presenter = KPXAuthenticationPresenter::instance();
    // The request goes out only after the presenter has accepted the web view. With no presenter,
    // or one that refuses, the attempt fails at once instead of leaving workers waiting for a page
    // nobody can see.
    if (presenter && presenter->startAuthenticationUI(webView_)) {
        qisClient_->getAccessToken();
    } else {
        qisTaskCompletionHandler(std::nullopt, std::nullopt, false);
    }
}

// Ends nothing itself: the client's cancel callback closes the attempt. Outside a running attempt
// the call does nothing.
void KPXAccountService::cancelViewControllerAuthentication() {
    if (accountState() == kRunning) qisClient_->cancelRequest();
}

// --- The end of an attempt ---------------------------------------------------------------------------------

void KPXAccountService::qisTaskCompletionHandler(std::optional<std::string> accessToken,
                                                 std::optional<std::string> refreshToken, bool success) {
    // Every attempt ends here, and so does a sign-out. Success with a token means signed in,
    // success without one means signed out, and no success means failed. The locks are released
    // before the presenter, delegate and token objects are called, so those can call back into the
    // service.
    bool fallBack = false;
    {
        std::lock_guard lock(refreshMutex_);
        // A late answer for an attempt that has already ended (cancelled, signed out) changes nothing.
        if (accountState_ != kRunning && accountState_ != kSigningOut) return;
        if (signOutPending_) {
            // A sign-out came while this attempt ran: whatever it brought, it ends signed out.
            signOutPending_ = false;
            accessToken.reset();
            refreshToken.reset();
            success = true;
            std::lock_guard tokens(tokensMutex_);
            currentDeviceToken_.reset();
        }
        // Example: refresh(true) without a device token fails in kWithoutScreen, so the screen
        // attempt starts. If the presenter refuses, this handler runs again in kWithScreen,
        // fallBack is false and the attempt ends as kFailed. A pending sign-out has set success
        // and so never opens the screen.
        fallBack = !success && phase_ == kWithoutScreen && refreshMayUseUI_;
    }
    // Runs outside the lock because the screen attempt can fail at once and enter this handler
    // again, which takes refreshMutex_.
    if (fallBack) {
        // The attempt goes on with the screen; the waiting workers keep waiting.
        authenticateWithUIOnMainThread();
        return;
    }
    if (phase_ == kWithScreen) withPresenter([](IKPXAuthenticationPresenter& p) { p.hideAuthenticationUI(); });
    phase_ = kNoAttempt;
    {
        std::lock_guard lock(refreshMutex_);
        // The permission to use the screen lasts for one attempt; the next one must ask for it
        // again.
        refreshMayUseUI_ = false;
        {
            std::lock_guard tokens(tokensMutex_);
            currentAccessToken_ = accessToken;
            // A failure keeps the refresh token for a later try, whereas the access token is
            // replaced in either case. Callers that want to keep the access token on failure must
            // pass the current one in.
            if (success) currentRefreshToken_ = refreshToken;
        }
        accountState_ = success ? kSucceeded : kFailed;
        // Tokens, state and counter change under the same lock, so a woken worker never sees the
        // new state with the old token. Workers are released before the delegate is told.
        ++attemptsEnded_;
        refreshCondition_.notify_all();
    }
    bool outcome = false;
    auto delegate = delegate_.lock();
    // Only a non-empty token counts as a sign-in and gives the token objects true; a sign-out
    // gives them false, although the state is kSucceeded.
    if (success && nonEmpty(accessToken)) {
        if (delegate) {
            const auto session = qisClient_->session();
            const ns::Dictionary data = session ? session->data() : ns::Dictionary();
            delegate->accountDidAuthenticate(*this, sessionText(data, "userId"), sessionText(data, "email"),
                                             sessionText(data, "name"), sessionText(data, "first_name"),
                                             sessionText(data, "last_name"));
        }
        outcome = true;
    } else if (success) {
        if (delegate) delegate->accountDidDeauthenticate(*this);
    } else {
        if (delegate) delegate->accountDidFailToAuthenticate(*this);
    }
    notifyAccessTokenTargets(outcome);
}

// Each registration is good for one notification. Swapping the list out first lets tokenNotifier
// register or unregister without blocking on targetsMutex_, and a token registered meanwhile waits
// for the next attempt.
void KPXAccountService::notifyAccessTokenTargets(bool outcome) {
    std::vector<std::shared_ptr<KPXAccountServiceToken>> targets;
    {
        std::lock_guard lock(targetsMutex_);
        targets.swap(accessTokenNotificationTargets_);
    }
    for (const auto& token : targets) token->tokenNotifier(outcome);
}

void KPXAccountService::registerForTokenNotifications(const std::shared_ptr<KPXAccountServiceToken>& token) {
    std::lock_guard lock(targetsMutex_);
    // Removing an earlier entry first keeps a token object that registers twice from being
    // notified twice.
    std::erase(accessTokenNotificationTargets_, token);
    accessTokenNotificationTargets_.push_back(token);
}

void KPXAccountService::unregisterForTokenNotifications(const std::shared_ptr<KPXAccountServiceToken>& token) {
    std::lock_guard lock(targetsMutex_);
    std::erase(accessTokenNotificationTargets_, token);
}

// --- Identity client --------------------------------------------------------------------------------------

void KPXAccountService::qisClientDidReceiveAccessToken(TVEXQISClient& client) {
    // The answer carries no token itself; it is read from the client's session. A missing session
    // or an empty token turns the answer into a failure. The stored refresh token is passed back
    // unchanged.
    const auto session = client.session();
    std::optional<std::string> token;
    if (session && !session->accessToken().empty()) token = session->accessToken();
    qisTaskCompletionHandler(token, currentRefreshToken(), token.has_value());
}

void KPXAccountService::qisClientDidReceiveRefreshedAccessToken(TVEXQISClient& client) {
    qisClientDidReceiveAccessToken(client);
}

void KPXAccountService::qisClientDidReceiveError(TVEXQISClient&, const std::string& message) {
    // Takes the reason and clears it in one step, so that it serves for one error only.
    const std::string reason = std::exchange(webViewFailureReason_, std::string());
    // The alert comes before the completion handler, which resets phase_ and hides the screen.
    if (ns::hasPrefix(message, kWebViewErrorPrefix) && phase_ == kWithScreen) {
        withPresenter([&reason](IKPXAuthenticationPresenter& p) { p.showAuthenticationServerAlert(reason); });
    }
    // Passing the current tokens back keeps an access token that may still be in use, even though
    // the attempt failed.
    qisTaskCompletionHandler(currentAccessToken(), currentRefreshToken(), false);
    // Reported after the handler, so the delegate hears of the failure first. If the attempt falls
    // back to the screen, no failure is reported at that point and this call can arrive while the
    // sign-in goes on.
    if (ns::hasPrefix(message, kRetrievingAccessTokenPrefix)) {
        if (auto delegate = delegate_.lock()) delegate->deviceTokenDidExpire(*this);
    }
}

void KPXAccountService::qisClientDidCancelRequest(TVEXQISClient&) {
    // A cancelled request forgets the device token and ends as a success without a token, which
    // the delegate hears as a sign-out.
    setCurrentDeviceToken(std::nullopt);
    qisTaskCompletionHandler(std::nullopt, std::nullopt, true);
}

// The answer to the invalidation that logout started. The completion handler accepts it because
// the state is kSigningOut, and then sets kSucceeded.
void KPXAccountService::qisClientDidInvalidateAccessToken(TVEXQISClient& client) { qisClientDidCancelRequest(client); }

void KPXAccountService::qisClientRequestWasSuperseded(TVEXQISClient&) {
    // The lost request will never answer: its attempt ends here as a failure instead of never.
    qisTaskCompletionHandler(currentAccessToken(), currentRefreshToken(), false);
}

// The token is stored before the delegate is called, so the delegate can read it from the service.
// This does not end the attempt.
void KPXAccountService::qisClientDidReceiveDeviceToken(TVEXQISClient&, const std::string& deviceToken) {
    setCurrentDeviceToken(deviceToken);
    if (auto delegate = delegate_.lock()) delegate->accountDidReceiveDeviceToken(*this);
}

// Only keeps the text; the attempt ends when the client reports its error, and
// qisClientDidReceiveError then shows this reason.
void KPXAccountService::webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>&, const ns::ErrorPtr& error) {
    webViewFailureReason_ = error ? error->localizedDescription() : std::string();
}

// The screen is shown once a page has loaded, not when the attempt starts, and only if the attempt
// uses the screen.
void KPXAccountService::webViewDidFinishLoad(const std::shared_ptr<ui::WebView>& webView) {
    if (webView) webView->setHidden(false);
    if (phase_ == kWithScreen) withPresenter([](IKPXAuthenticationPresenter& p) { p.showAuthenticationUI(); });
}

// --- Sign-out and token replacement -------------------------------------------------------------------------

void KPXAccountService::logout() {
    std::optional<std::string> invalidate;
    bool cancelAttempt = false;
    {
        std::lock_guard lock(refreshMutex_);
        std::lock_guard tokens(tokensMutex_);
        if (accountState_ == kRunning) {
            // The sign-out wins: the running attempt is cancelled below and ends as a sign-out, so its
            // success can no longer sign the user in again.
            cancelAttempt = true;
            signOutPending_ = true;
        } else if (nonEmpty(currentAccessToken_)) {
            accountState_ = kSigningOut;
            // Copied before the tokens are cleared below, since the client still needs it for the
            // invalidation.
            invalidate = currentAccessToken_;
        }
        currentAccessToken_.reset();
        currentRefreshToken_.reset();
        currentDeviceToken_.reset();
    }
    auto self = shared_from_this();
    if (cancelAttempt) {
        onMainThread([self] {
            // Checked again because the attempt may have ended between the sign-out and this call;
            // the completion handler has then already dealt with signOutPending_.
            if (self->accountState() == kRunning) self->qisClient_->cancelRequest();
        });
    } else if (invalidate) {
        onMainThread([self, token = *invalidate] { self->qisClient_->invalidateAccessToken(token); });
    }
}

// Replaces all three tokens without contacting the identity service. Does nothing while an attempt
// runs, as that attempt would overwrite them. Neither the delegate nor the registered token
// objects are told.
void KPXAccountService::resetAccessTokenRefreshTokenDeviceToken(std::optional<std::string> accessToken,
                                                                std::optional<std::string> refreshToken,
                                                                std::optional<std::string> deviceToken) {
    {
        std::lock_guard lock(refreshMutex_);
        if (accountState_ == kRunning) return;
        // Holds the state as a claim while the tokens are swapped, so that no attempt can start
        // between the two locked blocks.
        accountState_ = kRunning;
    }
    {
        std::lock_guard tokens(tokensMutex_);
        currentAccessToken_ = std::move(accessToken);
        currentRefreshToken_ = std::move(refreshToken);
        currentDeviceToken_ = std::move(deviceToken);
    }
    std::lock_guard lock(refreshMutex_);
    accountState_ = kSucceeded;
    // Counts as the end of an attempt, so workers that began to wait in the meantime wake up and
    // find the new token.
    ++attemptsEnded_;
    refreshCondition_.notify_all();
}

// --- Profile and quota --------------------------------------------------------------------------------------

void KPXAccountService::getWithPath(const std::string& path, KPXAccountRequest::CompletionBlock block) {
    // Without a token the block is called at once, on the caller's thread and before this returns,
    // and no request is queued. Otherwise the request takes the token as it stands now.
    const auto token = currentAccessToken();
    if (!token) {
        if (block) block(ns::Value(), nullptr, KPXAccountRequest::getKpxAccountServiceNsError("Not authenticated", 1));
        return;
    }
    KPXAccountRequest::queueGetRequestWithPath(path, *token, baseURL_, clientID_, std::move(block));
}

void KPXAccountService::getProfileWithCompletionBlock(KPXAccountRequest::CompletionBlock block) {
    getWithPath("/profile", std::move(block));
}

void KPXAccountService::getQuotaWithCompletionBlock(KPXAccountRequest::CompletionBlock block) {
    getWithPath("/profile/quota", std::move(block));
}

std::shared_ptr<KPXAccountService> KPXCreateAccountServiceForDeviceToken(
    KPXEnvironment environment, std::string clientID, std::string clientSecret, std::string clientState,
    std::optional<std::string> restoredAccessToken, std::optional<std::string> restoredRefreshToken,
    std::optional<std::string> restoredDeviceToken, std::string deviceID, std::string deviceName,
    std::string applicationVersion, std::weak_ptr<KPXAccountServiceDelegate> delegate) {
    KPXAccountService::Parameters parameters;
    parameters.environment = environment;
    parameters.clientID = std::move(clientID);
    parameters.clientSecret = std::move(clientSecret);
    parameters.clientState = std::move(clientState);
    parameters.restoredAccessToken = std::move(restoredAccessToken);
    parameters.restoredRefreshToken = std::move(restoredRefreshToken);
    // Must be set for the restored device token to count: the constructor drops that token
    // otherwise, and setUp would choose the authorization code grant.
    parameters.useDeviceToken = true;
    parameters.deviceID = std::move(deviceID);
    parameters.deviceName = std::move(deviceName);
    parameters.restoredDeviceToken = std::move(restoredDeviceToken);
    parameters.applicationVersion = std::move(applicationVersion);
    auto service = KPXAccountService::make(parameters);
    service->setDelegate(std::move(delegate));
    return service;
}
