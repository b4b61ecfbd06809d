/*
 * Runs the sign-in, token, refresh, sign-out and jump exchanges with the identity service for one
 * grant and reports the results to a weakly held delegate. getAccessToken either sends a token
 * request from stored credentials or loads a page in the grant's web view, whose redirect is
 * caught in webViewShouldStartLoadWithRequest and turned into a code, a device token or a session.
 * Token, sign-out and jump requests go through sendRequest and one slot shared by the whole
 * process. Token replies meet in handleTokenReply, which updates the session or falls back to
 * another way. A client must be owned by a shared pointer, since it hands out pointers to itself.
 */
#include "identity/tvex_qis_client.h"

#include <sys/utsname.h>


#include "identity/identity_configuration.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/run_loop.h"
#include "identity/parameters.h"
#include "identity/sign_in_state.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_error.h"
#include "platform/uikit/application.h"

namespace {

// At most one identity request in the process: a new one always wins.
std::shared_ptr<net::FormRequest>& requestInFlight() {
    // A null pointer means that no request is running. A reply empties the slot before its
    // completion runs, and disposeRequest empties it before cancelling.
    static std::shared_ptr<net::FormRequest> request;
    return request;
}

// The client whose request is in flight, told when another client's request takes its place.
std::weak_ptr<TVEXQISClient>& requestOwner() {
    // Weak, so that a running request does not keep its client alive. It is not cleared when a
    // request ends, so it has meaning only while requestInFlight() is set.
    static std::weak_ptr<TVEXQISClient> owner;
    return owner;
}

// Set when the caller wants just the authorization code or device token and not the access token
// behind it. It is shared by the process and works once: the redirect that finds it set clears it,
// as do getAccessToken and the making of a client.
bool& stopBeforeFetching() {
    static bool stop = false;
    return stop;
}

// An absent stored value and an empty one count the same, so an empty token is not sent to the
// service as if it were a credential.
bool usable(const std::optional<std::string>& value) { return value && !value->empty(); }


// Text is returned without quotes, so an error of "invalid_grant" reads as invalid_grant in the
// message. Other values are shown as JSON, or as nothing when they cannot be written as JSON.
std::string describe(const ns::Value& value) {
    if (value.isString()) return value.stringValue();
    return ns::dataFromJson(value).value_or(std::string());
}

// Compares the text of className(), so a null grant is of no kind, and a subclass that answers
// another name is not treated as its parent's kind.
bool isKind(const TVEXGrantPtr& grant, const char* name) { return grant && std::string(grant->className()) == name; }

// These names must stay equal to what className() returns in the grant classes. If one differs,
// getAccessToken finds no branch for that grant and does nothing.
constexpr const char* kCodeGrant = "TVEXAuthorizationCodeGrant";
constexpr const char* kDeviceGrant = "TVEXDeviceTokenGrant";
constexpr const char* kImplicitGrant = "TVEXImplicitGrant";
constexpr const char* kOwnerGrant = "TVEXResourceOwnerCredentialsGrant";

}  // namespace

ns::LeveledLogger& TVEXQISClient::logger() {
    // Created on first use and shared by all clients, so setLogLevel on one client changes what
    // the others log too.
    static ns::LeveledLogger logger("TVEXQISClient: ");
    return logger;
}

std::shared_ptr<TVEXQISClient> TVEXQISClient::makeWithGrant(TVEXGrantPtr grant, std::string environment) {
    return std::make_shared<TVEXQISClient>(std::move(grant), std::move(environment));
}

// Without an environment the client talks to the "development" service; a caller that needs
// another one must use the form with two arguments.
std::shared_ptr<TVEXQISClient> TVEXQISClient::makeWithGrant(TVEXGrantPtr grant) {
    return makeWithGrant(std::move(grant), identity::identityServiceURL("development"));
}

TVEXQISClient::TVEXQISClient(TVEXGrantPtr grant, std::string environment)
    : grant_(std::move(grant)), environment_(std::move(environment)) {
    // The flag outlives the clients, so a new one clears it and does not start with a stop left
    // over from an earlier sign-in.
    stopBeforeFetching() = false;
}

void TVEXQISClient::setLogLevel(int level) {
    logLevel_ = level;
    logger().setLevel(level);
}

bool TVEXQISClient::stopBeforeFetchingAccessToken() { return stopBeforeFetching(); }
// Answers for the whole process: it is true also while another client's request is running.
bool TVEXQISClient::hasRequestInFlight() { return requestInFlight() != nullptr; }

void TVEXQISClient::disposeRequest() {
    // The request is moved out and the slot emptied before cancel(), so code that runs during the
    // cancel finds no request in flight. The local pointer keeps the request alive until cancel()
    // returns.
    if (auto request = std::move(requestInFlight())) {
        requestInFlight() = nullptr;
        request->cancel();
    }
}

// The message goes both to the log and to the delegate, so callers must not put tokens, secrets or
// unredacted URLs into it. With the delegate gone, it is only logged.
void TVEXQISClient::notifyError(const std::string& message) {
    logger().log(ns::LogFlagError, "%@", message);
    if (auto delegate = delegate_.lock()) delegate->qisClientDidReceiveError(*this, message);
}

net::FormRequest::HeaderFields TVEXQISClient::headers() {
    auto bundle = ns::Bundle::main();
    // Zeroed first, so that the fields read below are empty text and not random bytes if uname
    // fails.
    utsname system{};
    uname(&system);
    const std::string agent = ns::format("%@/%@ iOS/%@ %@", bundle->objectForInfoDictionaryKey("CFBundleName").stringValue(),
                                         bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue(),
                                         std::string(system.release), std::string(system.machine));
    return {{"USER_AGENT", agent}};
}

void TVEXQISClient::sendRequest(const std::string& urlText, const ns::Dictionary* params,
                                net::FormRequest::Completion completion) {
    // Checked before disposeRequest(), which empties the slot and with it the only sign that
    // another client is about to lose its request.
    if (requestInFlight()) {
        // The cancelled request never calls back: its client hears that it lost, after this call returns.
        auto previous = requestOwner().lock();
        // A client that replaces its own request, as when it starts a second one early, is not
        // told that it lost.
        if (previous && previous.get() != this) {
            // The block holds a strong pointer, so the losing client lives until the main loop has
            // told it. Waiting for the loop also keeps its delegate from starting a new request in
            // the middle of this one.
            ns::RunLoop::main().performOnMainThread([previous] {
                if (auto delegate = previous->delegate()) delegate->qisClientRequestWasSuperseded(*previous);
            });
        }
    }
    disposeRequest();
    auto url = net::URL::URLWithString(urlText);
    // On this path the completion runs before sendRequest returns, and no request is left in the
    // slot. Callers must not count on the answer coming later.
    if (!url || !net::isSecureOrLoopbackURL(*url)) {
        // A missing or refused environment: the request fails the way a transfer that cannot start does.
        completion(ns::Value(), 0, net::makeURLError(net::NSURLErrorUnsupportedURL, nullptr));
        return;
    }
    logger().log(ns::LogFlagStep, "Sending %@ request to %@", std::string(params ? "POST" : "GET"),
                 url->redactedString());
    // A null params means GET and a non-null one means POST, even when the dictionary is empty.
    if (params) logger().log(ns::LogFlagDetail, "Parameters: %@", ns::LeveledLogger::describeParameters(*params));
    // The slot is cleared before the completion runs, because the completion may send the next
    // request, as a refresh after a rejected code does. With the slot still full, that request
    // would cancel the one just finished.
    auto done = [completion = std::move(completion)](const ns::Value& reply, int status, const ns::ErrorPtr& error) {
        requestInFlight() = nullptr;
        logger().log(ns::LogFlagStep, "Reply received, HTTP status %d", status);
        completion(reply, status, error);
    };
    // Recorded only once the address has been accepted, so the owner changes together with the
    // request it belongs to.
    requestOwner() = weak_from_this();
    requestInFlight() = params ? net::FormRequest::POST(*url, *params, headers(), std::move(done))
                               : net::FormRequest::GET(*url, headers(), std::move(done));
}

std::string TVEXQISClient::storedRefreshToken() {
    auto delegate = delegate_.lock();
    // The delegate is asked again at the moment of use and nothing is cached here, so a token it
    // has replaced or dropped since is not reused. Without a delegate or a token the result is
    // empty.
    auto token = delegate ? delegate->qisClientDoesHaveRefreshToken() : std::nullopt;
    return token.value_or(std::string());
}

// --- Choosing the way to a token -------------------------------------------------------------------------

void TVEXQISClient::getAccessToken() {
    // An explicit wish for an access token overrides an earlier getAuthorizationCode or
    // getDeviceToken, whose stop would otherwise end this sign-in at the redirect.
    stopBeforeFetching() = false;
    auto delegate = delegate_.lock();
    const auto refresh = delegate ? delegate->qisClientDoesHaveRefreshToken() : std::nullopt;
    // Stored credentials are tried from the most specific to the slowest way: the code first, then
    // the refresh token, then the web page. A null grant matches no branch, so nothing is sent and
    // nothing is reported.
    if (isKind(grant_, kCodeGrant)) {
        const auto code = delegate ? delegate->qisClientDoesHaveAuthorizationCode() : std::nullopt;
        if (usable(code)) {
            logger().log(ns::LogFlagStep, "Getting an access token with the stored authorization code");
            // The second argument says whether a refresh token can serve as the next step if the
            // service rejects the code. The third allows a web sign-in after that.
            getAccessTokenWithAuthorizationCode(*code, usable(refresh), true);
        } else if (usable(refresh)) {
            logger().log(ns::LogFlagStep, "Refreshing the access token with the stored refresh token");
            refreshAccessTokenWithRefreshToken(*refresh, grant_->clientID(), grant_->clientSecret(), grant_->scope(), true);
        } else {
            logger().log(ns::LogFlagStep, "Signing in on the web");
            getAccessTokenWithAuthorizationCodeGrant();
        }
    } else if (isKind(grant_, kDeviceGrant)) {
        // A delegate that does not support device tokens is not asked for one, and the choice
        // falls to the refresh token or the web page.
        const bool supports = delegate && delegate->qisClientDoesSupportDeviceTokens();
        const auto device = supports ? delegate->qisClientDoesHaveDeviceToken() : std::nullopt;
        if (supports && usable(device)) {
            logger().log(ns::LogFlagStep, "Getting an access token with the stored device token");
            getAccessTokenWithDeviceToken(*device, usable(refresh), true);
        } else if (usable(refresh)) {
            logger().log(ns::LogFlagStep, "Refreshing the access token with the stored refresh token");
            refreshAccessTokenWithRefreshToken(*refresh, grant_->clientID(), grant_->clientSecret(), grant_->scope(), true);
        } else {
            logger().log(ns::LogFlagStep, "Signing in on the web");
            getAccessTokenWithDeviceTokenGrant();
        }
    } else if (isKind(grant_, kImplicitGrant)) {
        logger().log(ns::LogFlagStep, "Signing in on the web");
        // This kind does not look at a stored refresh token, even when the delegate has one: each
        // call loads the page.
        getAccessTokenWithImplicitGrant();
    } else if (isKind(grant_, kOwnerGrant)) {
        // The refresh token is preferred, so the user name and password are sent only when there
        // is none.
        if (usable(refresh)) {
            logger().log(ns::LogFlagStep, "Refreshing the access token with the stored refresh token");
            refreshAccessTokenWithRefreshToken(*refresh, grant_->clientID(), grant_->clientSecret(), grant_->scope(), true);
        } else {
            logger().log(ns::LogFlagStep, "Getting an access token with the user name and password");
            getAccessTokenWithResourceOwnerCredentialsGrant();
        }
    }
}

// OAuth 2 wants the redirect URI of this request to be the one the sign-in page was given, so both
// are read from the same getter. A code stored from an earlier sign-in may therefore be rejected,
// which is what the two fallback flags are for.
void TVEXQISClient::getAccessTokenWithAuthorizationCode(const std::string& code, bool shouldRefresh, bool shouldRetry) {
    ns::Dictionary params{{"grant_type", "authorization_code"}};
    identity::putUnlessEmpty(params, "code", code);
    identity::putUnlessEmpty(params, "client_id", grant_->clientID());
    identity::putUnlessEmpty(params, "client_secret", grant_->clientSecret());
    identity::putUnlessEmpty(params, "redirect_uri", grant_->redirectURI());
    performAccessTokenRequestWithParams(params, false, shouldRefresh, shouldRetry);
}

// Unlike the code request, this one names the device id and the scope as well. The device name is
// sent only with the sign-in page.
void TVEXQISClient::getAccessTokenWithDeviceToken(const std::string& deviceToken, bool shouldRefresh,
                                                  bool shouldRetry) {
    ns::Dictionary params{{"grant_type", "device"}};
    identity::putUnlessEmpty(params, "device_token", deviceToken);
    identity::putUnlessEmpty(params, "device_id", grant_->deviceID());
    identity::putUnlessEmpty(params, "client_id", grant_->clientID());
    identity::putUnlessEmpty(params, "client_secret", grant_->clientSecret());
    identity::putUnlessEmpty(params, "redirect_uri", grant_->redirectURI());
    identity::putUnlessEmpty(params, "scope", grant_->scope());
    performAccessTokenRequestWithParams(params, false, shouldRefresh, shouldRetry);
}

// Passes isRefresh as true, so the delegate hears of a refreshed token and not a new one, and
// shouldRefresh as false, so a rejected refresh is not followed by another refresh.
void TVEXQISClient::refreshAccessTokenWithRefreshToken(const std::string& refreshToken, const std::string& clientID,
                                                       const std::string& clientSecret, const std::string& scope,
                                                       bool shouldRetry) {
    ns::Dictionary params{{"grant_type", "refresh_token"}};
    identity::putUnlessEmpty(params, "client_id", clientID);
    identity::putUnlessEmpty(params, "client_secret", clientSecret);
    identity::putUnlessEmpty(params, "refresh_token", refreshToken);
    identity::putUnlessEmpty(params, "scope", scope);
    logger().log(ns::LogFlagDetail, "Refresh parameters: %@", ns::LeveledLogger::describeParameters(params));
    performAccessTokenRequestWithParams(params, true, false, shouldRetry);
}

void TVEXQISClient::getAccessTokenWithResourceOwnerCredentialsGrant() {
    ns::Dictionary params{{"grant_type", "password"}};
    identity::putUnlessEmpty(params, "client_id", grant_->clientID());
    identity::putUnlessEmpty(params, "client_secret", grant_->clientSecret());
    identity::putUnlessEmpty(params, "username", grant_->resourceOwnerUsername());
    identity::putUnlessEmpty(params, "password", grant_->resourceOwnerPassword());
    identity::putUnlessEmpty(params, "scope", grant_->scope());
    performAccessTokenRequestWithParams(params);
}

// The three kinds share one path. What differs is decided later: the page by the grant's virtual
// URL method, and the handling of the result by the grant check in
// webViewShouldStartLoadWithRequest.
void TVEXQISClient::getAccessTokenWithAuthorizationCodeGrant() { startWebSignIn(); }
void TVEXQISClient::getAccessTokenWithDeviceTokenGrant() { startWebSignIn(); }
void TVEXQISClient::getAccessTokenWithImplicitGrant() { startWebSignIn(); }

// The order of the steps matters. The listener has to be open before the page URL is built, since
// a grant without a redirect URI of its own takes the listener's address, and the new state must
// be stored before the page loads, since the redirect is checked against it.
void TVEXQISClient::startWebSignIn() {
    // A new sign-in: whatever an earlier one sent comes back to nobody.
    signInState_.clear();
    webView_ = grant_->webView();
    if (!webView_) {
        failWebSignIn(net::makeURLError(net::NSURLErrorUnknown, nullptr, "There is no web view to sign in with."));
        return;
    }
    // The grant's own state is handed in, but what comes back is what this sign-in uses. No state
    // means no sign-in, because its redirect could not be told from a foreign one.
    auto state = identity::makeSignInState(grant_->state());
    if (!state) {
        failWebSignIn(net::makeURLError(net::NSURLErrorUnknown, nullptr,
                                        "The system gave no random numbers to protect the sign-in with, so it was "
                                        "not started."));
        return;
    }
    // Each sign-in ends at its own loopback address.
    if (webView_->openRedirectListener().empty()) {
        failWebSignIn(net::makeURLError(net::NSURLErrorCannotConnectToHost, nullptr,
                                        "No address on this machine could be opened for the browser to come back "
                                        "to."));
        return;
    }
    // Stored only after the listener has opened. After a failure up to this point the state stays
    // empty, and takeRedirectParameters refuses any redirect.
    signInState_ = std::move(*state);
    const std::string page = grant_->getAuthURLForEnvironmentWithState(environment_, signInState_);
    auto url = net::URL::URLWithString(page);
    // Set before loadRequest, so that this client sees the page's first navigation.
    // shared_from_this throws if no shared pointer owns the client.
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    webView_->setScalesPageToFit(true);
    if (!url) {
        // The environment is missing or not a URL: the page fails to load like any other.
        failWebSignIn(net::makeURLError(net::NSURLErrorBadURL, nullptr));
        return;
    }
    logger().log(ns::LogFlagStep, "Loading the sign-in page %@", url->redactedString());
    webView_->loadRequest(net::URLRequest(*url));
}

void TVEXQISClient::failWebSignIn(const ns::ErrorPtr& error) {
    // Reported as a page that failed to load, so that the delegate learns the reason the same way.
    if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoadWithError(webView_, error);
    // The delegate thus hears of a failure twice, first as a web view event and then as an error
    // message in the same wording that webViewDidFailLoadWithError uses.
    notifyError(ns::format("UIWebView encountered an error while processing your request.  %@ (%d): %@", error->domain(),
                           static_cast<int>(error->code()), error->localizedDescription()));
}

void TVEXQISClient::getAuthorizationCode() {
    if (!isKind(grant_, kCodeGrant)) {
        notifyError(ns::format("Cannot get auth code with grant type %s.  Can only get auth code with %s",
                               grant_ ? grant_->className() : "(none)", kCodeGrant));
        return;
    }
    // Set only after the grant check, so a refused call leaves the flag as it was. The redirect
    // handler still gives the delegate the code, then clears the flag and sends no token request.
    stopBeforeFetching() = true;
    startWebSignIn();
}

void TVEXQISClient::getDeviceToken() {
    if (!isKind(grant_, kDeviceGrant)) {
        notifyError(ns::format("Cannot get device token with grant type %s.  Can only get device token with %s",
                               grant_ ? grant_->className() : "(none)", kDeviceGrant));
        return;
    }
    // Works as in getAuthorizationCode, with extractDeviceTokenFromCallbackURL as the place that
    // clears the flag.
    stopBeforeFetching() = true;
    startWebSignIn();
}

// --- Token request ---------------------------------------------------------------------------------------

void TVEXQISClient::performAccessTokenRequestWithParams(const ns::Dictionary& params, bool isRefresh,
                                                        bool shouldRefresh, bool shouldRetry) {
    // The completion sits in a request that the process-wide slot keeps alive, so it holds the
    // client weakly. If the client is gone when the reply comes, the reply is dropped.
    std::weak_ptr<TVEXQISClient> weak = weak_from_this();
    sendRequest(grant_->getTokenURLForEnvironment(environment_), &params,
                [weak, isRefresh, shouldRefresh, shouldRetry](const ns::Value& reply, int, const ns::ErrorPtr& error) {
                    if (auto self = weak.lock()) self->handleTokenReply(reply, error, isRefresh, shouldRefresh, shouldRetry);
                });
}

void TVEXQISClient::handleTokenReply(const ns::Value& reply, const ns::ErrorPtr& error, bool isRefresh,
                                     bool shouldRefresh, bool shouldRetry) {
    // A failed transfer ends here without any fallback. The other ways are tried only when the
    // service did answer but gave no access token.
    if (error) {
        notifyError(ns::format("Request failed with error: %@", error->localizedDescription()));
        return;
    }
    if (reply.isNull()) {
        notifyError("Unknown error encountered while making POST request");
        return;
    }
    const ns::Value& token = reply["access_token"];
    // The token is looked for before the fallbacks, and an empty or non-text one counts as
    // missing. A reply that has a token and also an "error" is still refused by
    // createOrUpdateQISSessionFromResponse, which reports it.
    if (token.isString() && !token.stringValue().empty()) {
        if (!createOrUpdateQISSessionFromResponse(reply)) return;
        logger().log(ns::LogFlagStep, "Received %@", session_->description());
        auto delegate = delegate_.lock();
        if (!delegate) return;
        if (isRefresh) {
            delegate->qisClientDidReceiveRefreshedAccessToken(*this);
        } else {
            delegate->qisClientDidReceiveAccessToken(*this);
        }
        return;
    }
    // The fallbacks come to an end because each step drops a flag. A stored code sent with
    // shouldRefresh and shouldRetry both true leads, when rejected, to a refresh with false and
    // true; when that is rejected too, the web sign-in follows.
    if (shouldRefresh) {
        logger().log(ns::LogFlagStep, "No access token: refreshing with the stored refresh token");
        refreshAccessTokenWithRefreshToken(storedRefreshToken(), grant_->clientID(), grant_->clientSecret(),
                                           grant_->scope(), true);
        return;
    }
    // Only the kinds that have a page and came here from stored credentials can start over on the
    // web. For a user name and password grant a rejected request goes on to the error report
    // below.
    if (shouldRetry && (isKind(grant_, kCodeGrant) || isKind(grant_, kDeviceGrant))) {
        logger().log(ns::LogFlagStep, "No access token: signing in on the web again");
        startWebSignIn();
        return;
    }
    const ns::Value& failure = reply["error"];
    if (!failure.isNull()) {
        notifyError(ns::format("Error retrieving access token: %@", describe(failure)));
    } else {
        notifyError("Error retrieving access token from response!  Access token not found!");
    }
}

bool TVEXQISClient::createOrUpdateQISSessionFromResponse(const ns::Value& response) {
    if (response.isNull()) {
        notifyError("Error creating QIS session: empty response");
        return false;
    }
    // Needed although the token request has already looked for a token, because the implicit grant
    // brings its redirect parameters straight here and a refused sign-in arrives as "error" among
    // them.
    const ns::Value& failure = response["error"];
    if (!failure.isNull()) {
        notifyError(ns::format("Error creating QIS session: %@", describe(failure)));
        return false;
    }
    if (session_) {
        // An existing session object is updated in place and not replaced, so the client keeps one
        // session through refreshes and repeated sign-ins.
        session_->setValuesWithData(response.dictionaryValue());
    } else {
        session_ = TVEXQISSession::make(response.dictionaryValue());
    }
    return true;
}

// --- Sign-out, cancel, jump ------------------------------------------------------------------------------

void TVEXQISClient::invalidateAccessToken(const std::string& accessToken) {
    // Read before the request is sent and captured by value, so the completion knows which status
    // to expect without looking at the grant again.
    const bool implicit = isKind(grant_, kImplicitGrant);
    std::weak_ptr<TVEXQISClient> weak = weak_from_this();
    // The logout URL carries the token and the client secret: it is never logged nor put into a message.
    sendRequest(grant_->getLogoutURLForEnvironment(environment_, accessToken), nullptr,
                [weak, implicit](const ns::Value&, int status, const ns::ErrorPtr& error) {
                    auto self = weak.lock();
                    if (!self) return;
                    // The implicit grant's sign-out URL carries a redirect URI, so success there
                    // is the redirect itself, 302; the other kinds expect 200. A 200 for an
                    // implicit grant is therefore reported as an error.
                    if (!error && status == (implicit ? 302 : 200)) {
                        logger().log(ns::LogFlagStep, "Signed out");
                        if (auto delegate = self->delegate_.lock()) delegate->qisClientDidInvalidateAccessToken(*self);
                    } else if (error) {
                        self->notifyError(ns::format("Request failed with HTTP response code %d and error: %@", status,
                                                     error->localizedDescription()));
                    } else {
                        self->notifyError(ns::format(
                            "Unknown error encountered while making GET request.  HTTP response code: %d", status));
                    }
                });
}

void TVEXQISClient::cancelRequest() {
    disposeRequest();
    // The page is stopped as well as the request, since a sign-in may be waiting in the web view
    // with no request in flight. webView_ is null until the first web sign-in.
    if (webView_) webView_->stopLoading();
    logger().log(ns::LogFlagStep, "Request cancelled");
    if (auto delegate = delegate_.lock()) delegate->qisClientDidCancelRequest(*this);
}

void TVEXQISClient::jumpToWebWithAccessToken(const std::string& accessToken, const std::string& webClientID,
                                             const std::string& webRedirectURI, const std::string& webScope,
                                             const std::string& webResponseType, const std::string& locale) {
    // The target_ values describe the web client that is to receive the sign-in, not this grant's
    // client. Empty ones are left out of the request.
    ns::Dictionary params;
    identity::putUnlessEmpty(params, "bearer_token", accessToken);
    identity::putUnlessEmpty(params, "target_client_id", webClientID);
    identity::putUnlessEmpty(params, "target_redirect_uri", webRedirectURI);
    identity::putUnlessEmpty(params, "target_scope", webScope);
    identity::putUnlessEmpty(params, "target_response_type", webResponseType);
    identity::putUnlessEmpty(params, "locale", locale);
    std::weak_ptr<TVEXQISClient> weak = weak_from_this();
    sendRequest(grant_->getJumpURLForEnvironment(environment_), &params,
                [weak](const ns::Value& reply, int, const ns::ErrorPtr& error) {
                    auto self = weak.lock();
                    if (!self) return;
                    if (error) {
                        self->notifyError(ns::format("Request failed with error: %@", error->localizedDescription()));
                        return;
                    }
                    if (reply.isNull()) {
                        self->notifyError("Unknown error encountered while making POST request");
                        return;
                    }
                    const ns::Value& jump = reply["jump"];
                    // A "jump" that is missing, not text or not a URL ends in the same error
                    // message, so the code below can rely on a parsed address.
                    auto url = jump.isString() ? net::URL::URLWithString(jump.stringValue()) : std::nullopt;
                    if (!url) {
                        self->notifyError("Error retrieving jump URL from response!  Jump URL not found!");
                        return;
                    }
                    if (auto delegate = self->delegate_.lock()) delegate->qisClientDidJumpToWeb(*self);
                    // The browser is handed https pages only.
                    if (url->scheme() != "https") {
                        logger().log(ns::LogFlagError, "Jump URL refused: not an https address");
                        return;
                    }
                    if (auto application = ui::Application::sharedApplication()) application->openURL(url->absoluteString());
                });
}

// --- Caught redirects ------------------------------------------------------------------------------------

std::shared_ptr<ui::WebView> TVEXQISClient::signInView() const { return webView_ ? webView_ : grant_->webView(); }

// Compares scheme, host, port and path and leaves the query out, since the query is where the code
// and state arrive. The same address on port 5001 does not match a redirect on port 5000. Host
// names are compared without regard to case, and an address with user info is refused. An
// unparsable redirect URI matches nothing.
bool TVEXQISClient::isRedirect(const net::URL& url) const {
    auto redirect = net::URL::URLWithString(grant_->redirectURI());
    if (!redirect) return false;
    return url.scheme() == redirect->scheme() && ns::lowercased(url.host()) == ns::lowercased(redirect->host()) &&
           url.effectivePort() == redirect->effectivePort() && url.percentEncodedPath() == redirect->percentEncodedPath() &&
           !url.hasUserInfo();
}

// The common gate for the three kinds of redirect: callers must stop when it returns nothing. The
// check comes before stopLoading, so a redirect with the wrong state does not end a sign-in that
// is still waiting for its own.
std::optional<ns::Dictionary> TVEXQISClient::takeRedirectParameters(const net::URL& url) {
    ns::Dictionary parameters = net::parametersOfURL(url).value_or(ns::Dictionary());
    // Only the state this sign-in sent: an earlier sign-in's, another program's or none at all is refused.
    auto it = parameters.find("state");
    // The test for an empty signInState_ is needed on its own: without it, a redirect with an
    // empty state would match when no sign-in has been started.
    if (signInState_.empty() || it == parameters.end() || !it->second.isString() ||
        it->second.stringValue() != signInState_) {
        logger().log(ns::LogFlagError, "Redirect ignored: its state is not the one this sign-in sent");
        return std::nullopt;
    }
    // The sign-in is over: nothing more may arrive at its address.
    if (auto view = signInView()) view->stopLoading();
    return parameters;
}

void TVEXQISClient::extractAuthorizationCodeFromCallbackURL(const net::URL& url) {
    auto parameters = takeRedirectParameters(url);
    if (!parameters) return;
    const std::string code = (*parameters)["code"].stringValue();
    logger().log(ns::LogFlagStep, "Authorization code caught: %@", ns::LeveledLogger::maskSecret(code));
    // Told before the flag is looked at, so the delegate gets the code whether or not the client
    // goes on to exchange it, and can store it before the token request starts.
    if (auto delegate = delegate_.lock()) delegate->qisClientDidReceiveAuthorizationCode(*this, code);
    if (stopBeforeFetching()) {
        // Cleared as it is used, so that the next sign-in fetches its access token again.
        stopBeforeFetching() = false;
        return;
    }
    getAccessTokenWithAuthorizationCode(code);
}

void TVEXQISClient::extractDeviceTokenFromCallbackURL(const net::URL& url) {
    auto parameters = takeRedirectParameters(url);
    if (!parameters) return;
    const std::string token = (*parameters)["device_token"].stringValue();
    logger().log(ns::LogFlagStep, "Device token caught: %@", ns::LeveledLogger::maskSecret(token));
    // As with the code, the delegate hears of the device token first and the flag decides
    // afterwards whether the exchange follows.
    if (auto delegate = delegate_.lock()) delegate->qisClientDidReceiveDeviceToken(*this, token);
    if (stopBeforeFetching()) {
        stopBeforeFetching() = false;
        return;
    }
    getAccessTokenWithDeviceToken(token);
}

void TVEXQISClient::extractAccessTokenFromCallbackURL(const net::URL& url) {
    auto parameters = takeRedirectParameters(url);
    if (!parameters) return;
    // The redirect parameters are handled as if they were the reply to a token request, so an
    // "error" among them is reported and leaves any session unchanged. The stop flag plays no
    // part, as there is no further request to hold back.
    if (!createOrUpdateQISSessionFromResponse(ns::Value(*parameters))) return;
    logger().log(ns::LogFlagStep, "Access token caught: %@", session_->description());
    if (auto delegate = delegate_.lock()) delegate->qisClientDidReceiveAccessToken(*this);
}

// --- New-window links ------------------------------------------------------------------------------------

std::optional<std::pair<std::size_t, std::size_t>> TVEXQISClient::matchStringWithRegularExpression(
    const std::string& text, const std::string& pattern) {
    // An empty regular expression matches any text, which would turn each page load into a
    // new-window link. An empty pattern, like one that does not compile, therefore means no match.
    if (pattern.empty()) return std::nullopt;
    const auto expression = ns::RegularExpression::make(pattern);
    return expression ? expression->firstMatch(text) : std::nullopt;
}

void TVEXQISClient::handleExternalLinkClick(const std::string& urlString,
                                            std::pair<std::size_t, std::size_t> markerRange) {
    // markerRange is a start and a length, so their sum is where the target begins. The bound
    // keeps substr from throwing when that end lies past the text; the target is then empty.
    std::string target = urlString.substr(std::min(urlString.size(), markerRange.first + markerRange.second));
    // Plus signs become spaces before percent-decoding, so that an encoded plus survives:
    // "a+b%2Bc" turns into "a b%2Bc" and then "a b+c". In the other order both would end as
    // spaces. A target that cannot be decoded is used as it is.
    for (char& c : target) {
        if (c == '+') c = ' ';
    }
    target = net::percentDecode(target).value_or(target);
    logger().log(ns::LogFlagDetail, "New-window link to %@", target);
    // Tested after decoding, when the start of the target is readable. Anything else is taken as
    // relative to the folder of the link: "base/newwindow?new_url=a%2Fb" with the marker ending at
    // the equals sign gives the target "a/b" and the address "base/a/b".
    if (!ns::hasPrefix(target, "http")) {
        const std::size_t folderEnd = urlString.find("newwindow?new_url=");
        target = urlString.substr(0, folderEnd) + target;
    }
    auto url = net::URL::URLWithString(target);
    // Only https pages go to the browser: no plain http, file, data or script address.
    if (!url || url->scheme() != "https" || url->hasUserInfo()) {
        logger().log(ns::LogFlagError, "New-window link refused: not an https address");
        return;
    }
    if (auto application = ui::Application::sharedApplication()) application->openURL(url->absoluteString());
}

// --- Web view --------------------------------------------------------------------------------------------

bool TVEXQISClient::webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>& webView,
                                                      const net::URLRequest& request, ui::WebViewNavigationType type) {
    const net::URL& url = request.url();
    const std::string& text = url.absoluteString();
    // Returning false keeps the web view from loading the address. A caught redirect returns false
    // even when its state was refused, so it is not shown as a page.
    if (isRedirect(url)) {
        if (isKind(grant_, kCodeGrant)) {
            extractAuthorizationCodeFromCallbackURL(url);
            return false;
        }
        if (isKind(grant_, kDeviceGrant)) {
            extractDeviceTokenFromCallbackURL(url);
            return false;
        }
        if (isKind(grant_, kImplicitGrant)) {
            extractAccessTokenFromCallbackURL(url);
            return false;
        }
    }
    // Looked at after the redirect, so a redirect whose query happens to contain the marker text
    // is still handled as a redirect.
    if (auto marker = matchStringWithRegularExpression(text, identity::newWindowPattern(identity::signInPageHosts()))) {
        handleExternalLinkClick(text, *marker);
        return false;
    }
    // The delegate decides only about ordinary pages; redirects and new-window links do not reach
    // it. Without a delegate the page loads.
    if (auto delegate = delegate_.lock()) return delegate->webViewShouldStartLoadWithRequest(webView_, request, type);
    return true;
}

void TVEXQISClient::webViewDidStartLoad(const std::shared_ptr<ui::WebView>& webView) {
    if (auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(webView);
}

void TVEXQISClient::webViewDidFinishLoad(const std::shared_ptr<ui::WebView>& webView) {
    if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(webView);
}

void TVEXQISClient::webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>& webView,
                                                const ns::ErrorPtr& error) {
    // Quiet holds back the error message alone. The delegate still receives the web view event, so
    // it can end a progress display.
    bool quiet = false;
    if (error) {
        const auto failing = error->userInfo().find(net::NSURLErrorFailingURLStringErrorKey);
        auto failingURL = failing != error->userInfo().end() && failing->second.isString()
                              ? net::URL::URLWithString(failing->second.stringValue())
                              : std::nullopt;
        // The redirect address is caught and not loaded, so a load failure there is part of a
        // normal sign-in and no error. The view is stopped, as nothing more is expected from the
        // page.
        if (failingURL && isRedirect(*failingURL)) {
            if (auto view = signInView()) view->stopLoading();
            // A cancelled load is treated the same way, as it follows from stopLoading or from a
            // newer load taking over.
            quiet = true;
        } else if (error->domain() == "NSURLErrorDomain" && error->code() == net::NSURLErrorCancelled) {
            quiet = true;
        }
    }
    if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoadWithError(webView, error);
    if (!quiet) {
        // A missing error object is still reported, with the URL error domain, the unknown code
        // and an empty description in its place.
        notifyError(ns::format("UIWebView encountered an error while processing your request.  %@ (%d): %@",
                               error ? error->domain() : std::string("NSURLErrorDomain"),
                               static_cast<int>(error ? error->code() : net::NSURLErrorUnknown),
                               error ? error->localizedDescription() : std::string()));
    }
}
