#pragma once
// The OAuth 2 ways of signing in to the identity service and the URLs each builds. Grants are immutable
// values held by shared pointers. An empty text stands for "none": it is left out of every URL and request.
//
// The redirect URI: a grant made with a web view and no redirect URI of its own answers the web view's
// loopback listener of the current sign-in (WebView::openRedirectListener), so every sign-in ends at an
// address nobody else listens on.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/uikit/web_view.h"

class TVEXGrantProtocol {
public:
    virtual ~TVEXGrantProtocol() = default;

    // The class name, as failure messages name the grant.
    virtual const char* className() const = 0;

    // E is the identity service's base URL ("https://<host>/qis"). Empty when the grant has no sign-in page.
    std::string getAuthURLForEnvironment(const std::string& environment) const {
        return getAuthURLForEnvironmentWithState(environment, state());
    }
    // The same page carrying `state` (a sign-in's own) in place of the grant's; nothing replaces it, since it
    // is what a sign-in checks when the browser comes back.
    virtual std::string getAuthURLForEnvironmentWithState(const std::string& environment,
                                                          const std::string& state) const {
        return {};
    }
    virtual std::string getTokenURLForEnvironment(const std::string& environment) const;
    // Every value is escaped, so a token holding "&" or "#" cannot add parameters. The URL holds secrets:
    // it never goes into a log line or an error text.
    virtual std::string getLogoutURLForEnvironment(const std::string& environment,
                                                   const std::string& accessToken) const;
    virtual std::string getJumpURLForEnvironment(const std::string& environment) const;

    virtual std::shared_ptr<ui::WebView> webView() const { return nullptr; }
    virtual std::string clientID() const { return {}; }
    virtual std::string clientSecret() const { return {}; }
    virtual std::string deviceID() const { return {}; }
    virtual std::string deviceName() const { return {}; }
    virtual std::string resourceOwnerUsername() const { return {}; }
    virtual std::string resourceOwnerPassword() const { return {}; }
    virtual std::string redirectURI() const { return {}; }
    virtual std::string scope() const { return {}; }
    virtual std::string state() const { return {}; }
    virtual ns::Dictionary queryParams() const { return {}; }

protected:
    // E + "/authorize?" with the sign-in page parameters of the grant's kind.
    std::string authorizeURL(const std::string& environment, const std::string& responseType,
                             const ns::Dictionary& extra, const std::string& state) const;
    std::string redirectFromWebView(const std::shared_ptr<ui::WebView>& webView, const std::string& own) const;
};

using TVEXGrantPtr = std::shared_ptr<const TVEXGrantProtocol>;

class TVEXAuthorizationCodeGrant : public TVEXGrantProtocol {
public:
    TVEXAuthorizationCodeGrant(std::shared_ptr<ui::WebView> webView, std::string clientID, std::string clientSecret,
                               std::string redirectURI, std::string scope = {}, std::string state = {},
                               ns::Dictionary queryParams = {});
    const char* className() const override { return "TVEXAuthorizationCodeGrant"; }
    std::string getAuthURLForEnvironmentWithState(const std::string& environment,
                                                  const std::string& state) const override;
    std::shared_ptr<ui::WebView> webView() const override { return webView_; }
    std::string clientID() const override { return clientID_; }
    std::string clientSecret() const override { return clientSecret_; }
    std::string redirectURI() const override { return redirectFromWebView(webView_, redirectURI_); }
    std::string scope() const override { return scope_; }
    std::string state() const override { return state_; }
    ns::Dictionary queryParams() const override { return queryParams_; }

private:
    std::shared_ptr<ui::WebView> webView_;
    std::string clientID_, clientSecret_, redirectURI_, scope_, state_;
    ns::Dictionary queryParams_;
};

class TVEXImplicitGrant : public TVEXGrantProtocol {
public:
    TVEXImplicitGrant(std::shared_ptr<ui::WebView> webView, std::string clientID, std::string redirectURI,
                      std::string scope = {}, std::string state = {}, ns::Dictionary queryParams = {});
    const char* className() const override { return "TVEXImplicitGrant"; }
    std::string getAuthURLForEnvironmentWithState(const std::string& environment,
                                                  const std::string& state) const override;
    std::string getLogoutURLForEnvironment(const std::string& environment, const std::string& accessToken) const override;
    std::shared_ptr<ui::WebView> webView() const override { return webView_; }
    std::string clientID() const override { return clientID_; }
    std::string redirectURI() const override { return redirectFromWebView(webView_, redirectURI_); }
    std::string scope() const override { return scope_; }
    std::string state() const override { return state_; }
    ns::Dictionary queryParams() const override { return queryParams_; }

private:
    std::shared_ptr<ui::WebView> webView_;
    std::string clientID_, redirectURI_, scope_, state_;
    ns::Dictionary queryParams_;
};

class TVEXResourceOwnerCredentialsGrant : public TVEXGrantProtocol {
public:
    TVEXResourceOwnerCredentialsGrant(std::string clientID, std::string clientSecret, std::string username,
                                      std::string password, std::string redirectURI, std::string scope);
    const char* className() const override { return "TVEXResourceOwnerCredentialsGrant"; }
    std::string clientID() const override { return clientID_; }
    std::string clientSecret() const override { return clientSecret_; }
    std::string resourceOwnerUsername() const override { return username_; }
    std::string resourceOwnerPassword() const override { return password_; }
    std::string redirectURI() const override { return redirectURI_; }
    std::string scope() const override { return scope_; }

private:
    std::string clientID_, clientSecret_, username_, password_, redirectURI_, scope_;
};

class TVEXDeviceTokenGrant : public TVEXGrantProtocol {
public:
    TVEXDeviceTokenGrant(std::shared_ptr<ui::WebView> webView, std::string deviceID, std::string deviceName,
                         std::string clientID, std::string clientSecret, std::string redirectURI,
                         std::string scope = {}, std::string state = {}, ns::Dictionary queryParams = {});
    const char* className() const override { return "TVEXDeviceTokenGrant"; }
    std::string getAuthURLForEnvironmentWithState(const std::string& environment,
                                                  const std::string& state) const override;
    std::shared_ptr<ui::WebView> webView() const override { return webView_; }
    std::string deviceID() const override { return deviceID_; }
    std::string deviceName() const override { return deviceName_; }
    std::string clientID() const override { return clientID_; }
    std::string clientSecret() const override { return clientSecret_; }
    std::string redirectURI() const override { return redirectFromWebView(webView_, redirectURI_); }
    std::string scope() const override { return scope_; }
    std::string state() const override { return state_; }
    ns::Dictionary queryParams() const override { return queryParams_; }

private:
    std::shared_ptr<ui::WebView> webView_;
    std::string deviceID_, deviceName_, clientID_, clientSecret_, redirectURI_, scope_, state_;
    ns::Dictionary queryParams_;
};
