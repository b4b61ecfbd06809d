#pragma once
// The identity-service client: OAuth 2 on behalf of one grant. It runs the web sign-in and catches the
// redirect that ends it, exchanges codes, device tokens, refresh tokens or a user name and password for an
// access token, falls back from a stored code or device token to the refresh token and then to a new web
// sign-in, signs out, asks for jump URLs and opens the sign-in pages' new-window links in the browser.
// Every outcome goes to the delegate, each failure once. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "identity/tvex_grant.h"
#include "identity/tvex_qis_session.h"
#include "platform/foundation/leveled_logger.h"
#include "platform/net/form_request.h"
#include "platform/uikit/web_view.h"

class TVEXQISClient;

// The first two are required; the others have defaults that behave as when the delegate does not answer.
class TVEXQISClientDelegate : public ui::WebViewDelegate {
public:
    virtual void qisClientDidReceiveAccessToken(TVEXQISClient& client) = 0;
    virtual void qisClientDidReceiveError(TVEXQISClient& client, const std::string& message) = 0;
    virtual void qisClientDidReceiveRefreshedAccessToken(TVEXQISClient& client) {}
    virtual void qisClientDidReceiveAuthorizationCode(TVEXQISClient& client, const std::string& code) {}
    virtual void qisClientDidReceiveDeviceToken(TVEXQISClient& client, const std::string& deviceToken) {}
    virtual void qisClientDidInvalidateAccessToken(TVEXQISClient& client) {}
    virtual void qisClientDidCancelRequest(TVEXQISClient& client) {}
    virtual void qisClientDidJumpToWeb(TVEXQISClient& client) {}
    // A request of this client was cancelled because another client sent one: no other call comes for it.
    virtual void qisClientRequestWasSuperseded(TVEXQISClient& client) {}
    virtual bool qisClientDoesSupportDeviceTokens() { return false; }
    virtual std::optional<std::string> qisClientDoesHaveDeviceToken() { return std::nullopt; }
    virtual std::optional<std::string> qisClientDoesHaveAuthorizationCode() { return std::nullopt; }
    virtual std::optional<std::string> qisClientDoesHaveRefreshToken() { return std::nullopt; }
};

class TVEXQISClient : public ui::WebViewDelegate, public std::enable_shared_from_this<TVEXQISClient> {
public:
    // Clears stopBeforeFetchingAccessToken.
    static std::shared_ptr<TVEXQISClient> makeWithGrant(TVEXGrantPtr grant, std::string environment);
    // The environment of the identity service's development host.
    static std::shared_ptr<TVEXQISClient> makeWithGrant(TVEXGrantPtr grant);
    TVEXQISClient(TVEXGrantPtr grant, std::string environment);

    const TVEXGrantPtr& grant() const { return grant_; }
    const std::string& environment() const { return environment_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    // The state the running web sign-in sent (the grant's payload and a fresh random value); empty before the
    // first one.
    const std::string& signInState() const { return signInState_; }
    void setWebView(std::shared_ptr<ui::WebView> webView) { webView_ = std::move(webView); }
    std::shared_ptr<TVEXQISClientDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TVEXQISClientDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<TVEXQISSession>& session() const { return session_; }
    void setSession(std::shared_ptr<TVEXQISSession> session) { session_ = std::move(session); }
    int logLevel() const { return logLevel_; }
    // Sets the process-wide log level too.
    void setLogLevel(int level);

    // --- Getting a token ----------------------------------------------------------------------------
    void getAccessToken();
    void getAccessTokenWithAuthorizationCode(const std::string& code, bool shouldRefresh = false,
                                             bool shouldRetry = false);
    void getAccessTokenWithDeviceToken(const std::string& deviceToken, bool shouldRefresh = false,
                                       bool shouldRetry = false);
    void refreshAccessTokenWithRefreshToken(const std::string& refreshToken, const std::string& clientID,
                                            const std::string& clientSecret, const std::string& scope = "openid",
                                            bool shouldRetry = false);
    void getAccessTokenWithAuthorizationCodeGrant();
    void getAccessTokenWithDeviceTokenGrant();
    void getAccessTokenWithImplicitGrant();
    void getAccessTokenWithResourceOwnerCredentialsGrant();
    void performAccessTokenRequestWithParams(const ns::Dictionary& params, bool isRefresh = false,
                                             bool shouldRefresh = false, bool shouldRetry = false);
    // Only the code, respectively the device token, reaches the delegate: nothing is exchanged.
    void getAuthorizationCode();
    void getDeviceToken();

    // --- Other requests -------------------------------------------------------------------------------
    void invalidateAccessToken(const std::string& accessToken);
    void cancelRequest();
    void jumpToWebWithAccessToken(const std::string& accessToken, const std::string& webClientID,
                                  const std::string& webRedirectURI, const std::string& webScope,
                                  const std::string& webResponseType, const std::string& locale);

    // --- Caught redirects and replies -------------------------------------------------------------------
    void extractAuthorizationCodeFromCallbackURL(const net::URL& url);
    void extractDeviceTokenFromCallbackURL(const net::URL& url);
    void extractAccessTokenFromCallbackURL(const net::URL& url);
    // False (and the failure reported) when the reply is missing or holds "error".
    bool createOrUpdateQISSessionFromResponse(const ns::Value& response);
    void notifyError(const std::string& message);

    // Cancels and drops the process-wide request in flight, if any.
    static void disposeRequest();
    static bool hasRequestInFlight();
    static bool stopBeforeFetchingAccessToken();

    // The range (start, length) of the pattern's first match in the text; nothing when none.
    static std::optional<std::pair<std::size_t, std::size_t>> matchStringWithRegularExpression(
        const std::string& text, const std::string& pattern);
    // Opens the target of a sign-in page's new-window link in the browser: https only.
    void handleExternalLinkClick(const std::string& urlString, std::pair<std::size_t, std::size_t> markerRange);

    // --- Web view ----------------------------------------------------------------------------------------
    bool webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(const std::shared_ptr<ui::WebView>& webView) override;
    void webViewDidFinishLoad(const std::shared_ptr<ui::WebView>& webView) override;
    void webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>& webView, const ns::ErrorPtr& error) override;

    // The identity client's log lines.
    static ns::LeveledLogger& logger();

private:
    enum class RedirectKind { None, Code, DeviceToken, Implicit };

    // Each web sign-in sends a fresh state (sign_in_state.h); without randomness there is no sign-in.
    void startWebSignIn();
    // A sign-in that could not start: the delegate hears of it as of a page that failed to load.
    void failWebSignIn(const ns::ErrorPtr& error);
    bool isRedirect(const net::URL& url) const;
    // The running sign-in's view, else the grant's.
    std::shared_ptr<ui::WebView> signInView() const;
    // The caught redirect's parameters when its state is the one the running sign-in sent; nothing otherwise.
    std::optional<ns::Dictionary> takeRedirectParameters(const net::URL& url);
    void sendRequest(const std::string& url, const ns::Dictionary* params,
                     net::FormRequest::Completion completion);
    void handleTokenReply(const ns::Value& reply, const ns::ErrorPtr& error, bool isRefresh, bool shouldRefresh,
                          bool shouldRetry);
    std::string storedRefreshToken();
    static net::FormRequest::HeaderFields headers();

    TVEXGrantPtr grant_;
    std::string environment_;
    std::shared_ptr<ui::WebView> webView_;
    // What the running web sign-in sent as its state; empty before the first one.
    std::string signInState_;
    std::weak_ptr<TVEXQISClientDelegate> delegate_;
    std::shared_ptr<TVEXQISSession> session_;
    int logLevel_ = 0;
};
