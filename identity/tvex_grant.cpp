/*
 * Builds the identity service URLs for the grant kinds and stores what their constructors are
 * given. The kinds with a sign-in page each pass their own response type to the shared
 * authorizeURL, which reads the remaining values through the virtual getters, so one routine
 * serves them all. Because redirectURI() may ask the web view, a page URL reflects the listener
 * open at the moment of the call and should be built after that listener is opened.
 */
#include "identity/tvex_grant.h"

#include "identity/parameters.h"
#include "platform/net/form_encoding.h"

// The path is appended to the environment as it stands, so the environment must not end in a
// slash: a base ending in "/qis" gives "/qis/token", while "/qis/" would give "/qis//token".
std::string TVEXGrantProtocol::getTokenURLForEnvironment(const std::string& environment) const {
    return environment + "/token";
}

std::string TVEXGrantProtocol::getLogoutURLForEnvironment(const std::string& environment,
                                                          const std::string& accessToken) const {
    return environment + "/logout/v1?access_token=" + net::formEscape(accessToken) +
           "&client_id=" + net::formEscape(clientID()) + "&client_secret=" + net::formEscape(clientSecret());
}

std::string TVEXGrantProtocol::getJumpURLForEnvironment(const std::string& environment) const {
    return environment + "/jumptoken/v1";
}

// The parameters are layered, and a later layer overwrites an earlier one: response type, extra,
// the grant's own values, queryParams, then state. With scope "a", state "s" and queryParams
// holding scope "x" and state "y", the page gets scope "x" but state "s".
std::string TVEXGrantProtocol::authorizeURL(const std::string& environment, const std::string& responseType,
                                            const ns::Dictionary& extra, const std::string& state) const {
    ns::Dictionary parameters{{"response_type", responseType}};
    for (const auto& [name, value] : extra) parameters[name] = value;
    identity::putUnlessEmpty(parameters, "client_id", clientID());
    identity::putUnlessEmpty(parameters, "redirect_uri", redirectURI());
    identity::putUnlessEmpty(parameters, "scope", scope());
    for (const auto& [name, value] : queryParams()) {
        // A null entry is skipped and so leaves the grant's own value standing. A "state" entry is
        // skipped because the redirect is later compared with the state passed in here.
        if (value.isNull() || name == "state") continue;
        parameters[name] = value;
    }
    identity::putUnlessEmpty(parameters, "state", state);
    // The client secret never goes into a page the browser loads.
    return environment + "/authorize?" + net::formEncode(parameters, net::FormSpace::Plus);
}

std::string TVEXGrantProtocol::redirectFromWebView(const std::shared_ptr<ui::WebView>& webView,
                                                   const std::string& own) const {
    // An address given to the grant wins over the listener's. With neither an address nor a web
    // view the result is empty, and callers then leave the parameter out.
    if (!own.empty() || !webView) return own;
    return webView->redirectURL();
}

// An empty redirectURI is meaningful here: it makes redirectURI() answer the web view's address on
// each call.
TVEXAuthorizationCodeGrant::TVEXAuthorizationCodeGrant(std::shared_ptr<ui::WebView> webView, std::string clientID,
                                                       std::string clientSecret, std::string redirectURI,
                                                       std::string scope, std::string state, ns::Dictionary queryParams)
    : webView_(std::move(webView)), clientID_(std::move(clientID)), clientSecret_(std::move(clientSecret)),
      redirectURI_(std::move(redirectURI)), scope_(std::move(scope)), state_(std::move(state)),
      queryParams_(std::move(queryParams)) {}

std::string TVEXAuthorizationCodeGrant::getAuthURLForEnvironmentWithState(const std::string& environment,
                                                                          const std::string& state) const {
    return authorizeURL(environment, "code", {}, state);
}

// This kind takes no client secret, so clientSecret() keeps the base class's empty answer.
TVEXImplicitGrant::TVEXImplicitGrant(std::shared_ptr<ui::WebView> webView, std::string clientID,
                                     std::string redirectURI, std::string scope, std::string state,
                                     ns::Dictionary queryParams)
    : webView_(std::move(webView)), clientID_(std::move(clientID)), redirectURI_(std::move(redirectURI)),
      scope_(std::move(scope)), state_(std::move(state)), queryParams_(std::move(queryParams)) {}

// Response type "token" asks for the access token in the redirect itself, so no token request
// follows.
std::string TVEXImplicitGrant::getAuthURLForEnvironmentWithState(const std::string& environment,
                                                                 const std::string& state) const {
    return authorizeURL(environment, "token", {}, state);
}

// Having no secret to send, this kind passes its redirect URI instead.
// TVEXQISClient::invalidateAccessToken accordingly expects status 302 for it, not 200.
std::string TVEXImplicitGrant::getLogoutURLForEnvironment(const std::string& environment,
                                                          const std::string& accessToken) const {
    return environment + "/logout/v1?access_token=" + net::formEscape(accessToken) +
           "&redirect_uri=" + net::formEscape(redirectURI());
}

// There is no web view, state or extra query here: the user name and password go straight into a
// token request, and the sign-in page URL stays the base class's empty one.
TVEXResourceOwnerCredentialsGrant::TVEXResourceOwnerCredentialsGrant(std::string clientID, std::string clientSecret,
                                                                     std::string username, std::string password,
                                                                     std::string redirectURI, std::string scope)
    : clientID_(std::move(clientID)), clientSecret_(std::move(clientSecret)), username_(std::move(username)),
      password_(std::move(password)), redirectURI_(std::move(redirectURI)), scope_(std::move(scope)) {}

TVEXDeviceTokenGrant::TVEXDeviceTokenGrant(std::shared_ptr<ui::WebView> webView, std::string deviceID,
                                           std::string deviceName, std::string clientID, std::string clientSecret,
                                           std::string redirectURI, std::string scope, std::string state,
                                           ns::Dictionary queryParams)
    : webView_(std::move(webView)), deviceID_(std::move(deviceID)), deviceName_(std::move(deviceName)),
      clientID_(std::move(clientID)), clientSecret_(std::move(clientSecret)), redirectURI_(std::move(redirectURI)),
      scope_(std::move(scope)), state_(std::move(state)), queryParams_(std::move(queryParams)) {}

std::string TVEXDeviceTokenGrant::getAuthURLForEnvironmentWithState(const std::string& environment,
                                                                    const std::string& state) const {
    // The device values travel as the extra layer of authorizeURL, so queryParams entries of the
    // same name replace them. An empty id or name is not sent.
    ns::Dictionary device;
    identity::putUnlessEmpty(device, "device_id", deviceID_);
    identity::putUnlessEmpty(device, "device_name", deviceName_);
    return authorizeURL(environment, "device", device, state);
}
