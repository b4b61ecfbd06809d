/*
 * Hands URLs and load errors to the client the way a web view would, and checks what the client
 * takes for itself and what it leaves to load. The redirect tests start a sign-in first, because
 * the redirect address comes from the web view and the state from the client, and then build their
 * URLs from both. An answer of false means the client handled or dropped the URL; true means it
 * loads, after the delegate was asked. Results are read from the delegate's calls, the browser's
 * opened URLs and the service's requests.
 */
#include "identity/tests/identity_test_support.h"

#include <filesystem>
#include <fstream>

#include "identity/identity_configuration.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/net/url_error.h"

namespace {

using identity_test::IdentityClientTest;
using test_services::IdentityService;

// Adds a main bundle with sign-in hosts to the client's fixture. The base SetUp runs first and the
// base TearDown last, so the bundle is in place only while the base fixture is.
class IdentityNavigationTest : public IdentityClientTest {
protected:
    void SetUp() override {
        IdentityClientTest::SetUp();
        // A bundle whose Info.plist names the sign-in pages' hosts.
        const std::string folder = ns::paths::dataRoot() + "/bundle";
        std::filesystem::create_directories(folder);
        // The two hosts make the pattern a choice, auth\.example\.com|auth-qa\.example\.com, so
        // that the tests can show that each alternative matches.
        ns::Dictionary info{{identity::kSignInHostsKey, ns::Array{"auth.example.com", "auth-qa.example.com"}}};
        auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
        ASSERT_TRUE(data);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the bundle is made from the folder.
        std::ofstream(folder + "/Info.plist", std::ios::binary).write(reinterpret_cast<const char*>(data->data()), data->size());
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
        browser.followsPages = false;
    }
    void TearDown() override {
        // The main bundle is shared by the whole process; without this reset the next test would
        // still see these hosts.
        ns::Bundle::setMain(nullptr);
        IdentityClientTest::TearDown();
    }

    // Puts the question a web view asks before it loads a page, and returns the client's answer:
    // true lets the URL load.
    bool navigate(TVEXQISClient& client, const std::string& url) {
        auto parsed = net::URL::URLWithString(url);
        EXPECT_TRUE(parsed) << url;
        return client.webViewShouldStartLoadWithRequest(webView, net::URLRequest(*parsed), ui::WebViewNavigationType::Other);
    }
};

TEST_F(IdentityNavigationTest, TheRedirectIsCaughtOnlyWithItsAddressAndState) {
    auto client = makeClient(codeGrant());
    // A sign-in whose page the user leaves, then a second one.
    client->getAccessTokenWithAuthorizationCodeGrant();
    ASSERT_TRUE(settle());
    // Kept for a row below that replays it: once the second sign-in has started, the first one's
    // state must no longer be taken.
    const std::string earlier = client->signInState();
    client->getAccessTokenWithAuthorizationCodeGrant();
    ASSERT_TRUE(settle());
    const std::string state = client->signInState();
    ASSERT_NE(state, earlier);
    // Read after the second sign-in has started, because its address is the one the rows must
    // match or miss.
    const std::string redirect = webView->redirectURL();
    const auto parsed = *net::URL::URLWithString(redirect);
    // The address is taken apart so that a row can change the host, the port or the path alone and
    // keep the rest right.
    const std::string port = std::to_string(*parsed.port());
    const std::string path = parsed.percentEncodedPath();
    struct Case {
        const char* name;
        std::string url;
        bool loads;
        std::vector<std::string> calls;
    };
    // %2F stands for "/", so this code must reach the delegate and the token request as c0de/1.
    const std::string code = "c0de%2F1";
    // The rows run in order on one client and one sign-in. At the right address a wrong or missing
    // state is dropped without a call; at another address the URL is an ordinary page, which the
    // delegate is asked about. None of these may end the sign-in, or the last row, the only one
    // with both the right address and the right state, would not be caught.
    const std::vector<Case> cases = {
        {"wrong state", redirect + "?code=" + code + "&state=other", false, {}},
        {"no state", redirect + "?code=" + code, false, {}},
        {"the grant's own state, the same for every sign-in", redirect + "?code=" + code + "&state=" + kState, false, {}},
        {"the earlier sign-in's state", redirect + "?code=" + code + "&state=" + earlier, false, {}},
        {"look-alike host", "http://127.0.0.2:" + port + path + "?code=" + code + "&state=" + state, true,
         {"should http://127.0.0.2:" + port + path + "?code=" + code + "&state=" + state}},
        {"look-alike path", redirect + "x?code=" + code + "&state=" + state, true,
         {"should " + redirect + "x?code=" + code + "&state=" + state}},
        {"other port", "http://127.0.0.1:1" + path + "?code=" + code + "&state=" + state, true,
         {"should http://127.0.0.1:1" + path + "?code=" + code + "&state=" + state}},
        {"code in the fragment", redirect + "#code=" + code + "&state=" + state, false, {"code c0de/1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        EXPECT_EQ(navigate(*client, c.url), c.loads);
        EXPECT_EQ(delegate->calls, c.calls);
    }
    // The caught code was exchanged with the sign-in's own address, and the sign-in's listener closed.
    ASSERT_TRUE(settle());
    EXPECT_EQ(identity.lastForm("/qis/token").at("code"), "c0de/1");
    // OAuth 2.0 wants the token request to repeat the redirect address of the authorization
    // request exactly.
    EXPECT_EQ(identity.lastForm("/qis/token").at("redirect_uri"), redirect);
    EXPECT_FALSE(webView->isListening());
}

TEST_F(IdentityNavigationTest, EachGrantTakesItsOwnRedirect) {
    struct Case {
        const char* name;
        TVEXGrantPtr grant;
        std::string suffix;
        std::vector<std::string> calls;
        std::vector<std::string> tokenRequests;
    };
    // Each suffix opens the query or the fragment, and the state is appended to it with "&", so it
    // lands in the same part as the token or error. In the first row %26 and %23 decode to "&" and
    // "#", giving dev&tok#1. Only the device token is exchanged at the service; the implicit
    // grant's token goes straight to the delegate.
    const std::vector<Case> cases = {
        {"device token in the query", deviceGrant(), "?device_token=dev%26tok%231",
         {"device dev&tok#1", "token " + IdentityService::accessToken(1)}, {"device"}},
        {"implicit grant's token in the fragment", implicitGrant(),
         "#access_token=AT-implicit&token_type=bearer&expires_in=60", {"token AT-implicit"}, {}},
        {"implicit grant's error", implicitGrant(), "#error=access_denied",
         {"error Error creating QIS session: access_denied"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        auto client = TVEXQISClient::makeWithGrant(c.grant, fresh.environment());
        client->setDelegate(recorder);
        if (c.grant->className() == std::string("TVEXImplicitGrant")) {
            client->getAccessTokenWithImplicitGrant();
        } else {
            client->getAccessTokenWithDeviceTokenGrant();
        }
        ASSERT_TRUE(settle());
        // Drops what starting the sign-in recorded, so that only the effects of the redirect are
        // compared.
        recorder->calls.clear();
        // The web view is shared by the rows, so its address is read only after this row's sign-in
        // has started.
        const std::string redirect = webView->redirectURL();
        EXPECT_FALSE(navigate(*client, redirect + c.suffix + "&state=" + client->signInState()));
        ASSERT_TRUE(settle());
        EXPECT_EQ(recorder->calls, c.calls);
        std::vector<std::string> types;
        for (const auto& request : fresh.requests("/qis/token")) types.push_back(test_services::formFieldsOf(request)["grant_type"]);
        EXPECT_EQ(types, c.tokenRequests);
    }
}

TEST_F(IdentityNavigationTest, GetAuthorizationCodeHandsTheCodeOnce) {
    auto client = makeClient(codeGrant());
    client->getAuthorizationCode();
    // The flag is static and so shared by all clients. getAuthorizationCode sets it, and handling
    // the redirect clears it, as the check further down shows; in between, a code is handed over
    // and not exchanged.
    EXPECT_TRUE(TVEXQISClient::stopBeforeFetchingAccessToken());
    ASSERT_TRUE(settle());
    ASSERT_EQ(browser.openedURLs().size(), 1u);
    const std::string redirect = webView->redirectURL();
    const std::string state = client->signInState();
    EXPECT_FALSE(navigate(*client, redirect + "?code=one&state=" + state));
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->count("code one"), 1u);
    EXPECT_TRUE(identity.requests("/qis/token").empty());
    EXPECT_FALSE(TVEXQISClient::stopBeforeFetchingAccessToken());
    // The next redirect handled exchanges its code again.
    EXPECT_FALSE(navigate(*client, redirect + "?code=" + std::string("c0de%2F%2B%26%23%3D1") + "&state=" + state));
    // The code in this redirect decodes to c0de/+&#=1, with characters that have a meaning of
    // their own in URLs and forms. It comes with the same state as the first redirect.
    ASSERT_TRUE(settle());
    EXPECT_EQ(identity.requests("/qis/token").size(), 1u);
    EXPECT_EQ(delegate->calls.back(), "token " + IdentityService::accessToken(1));

    // Asked of another grant, it reports and does nothing.
    auto other = makeClient(deviceGrant());
    delegate->calls.clear();
    other->getAuthorizationCode();
    // This grant fits the request, so the sign-in page is asked for: the "should" call between the
    // two errors. The check below runs without settle(), so all three calls must be made before
    // the methods return.
    other->getDeviceToken();
    client->getDeviceToken();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{
                  "error Cannot get auth code with grant type TVEXDeviceTokenGrant.  Can only get auth code with "
                  "TVEXAuthorizationCodeGrant",
                  "should " + other->grant()->getAuthURLForEnvironmentWithState(identity.environment(),
                                                                                 other->signInState()),
                  "error Cannot get device token with grant type TVEXAuthorizationCodeGrant.  Can only get device token "
                  "with TVEXDeviceTokenGrant"}));
}

TEST_F(IdentityNavigationTest, NewWindowLinksOpenHttpsPagesOnly) {
    auto client = makeClient(codeGrant());
    const std::string folder = "https://auth.example.com/sorrel-idprovider/pages/";
    struct Case {
        const char* name;
        std::string url;
        std::vector<std::string> opened;
    };
    // A relative target is put after the link's folder: help.html opens as the folder plus
    // help.html. An https target is decoded and opened as it is, and one with plain http opens
    // nothing. The script and file targets are treated as relative names too, so what opens is an
    // https address under the folder, with no script run and no file read.
    const std::vector<Case> cases = {
        {"relative name", folder + "newwindow?new_url=help.html", {folder + "help.html"}},
        {"escaped relative name", folder + "newwindow?new_url=terms%20of+use.html%3Fa%3D1", {}},
        {"https target", folder + "newwindow?new_url=https%3A%2F%2Fwww.example.com%2Fprivacy",
         {"https://www.example.com/privacy"}},
        {"second host", "https://auth-qa.example.com/sorrel-idprovider/pages/newwindow?new_url=https://x.example/",
         {"https://x.example/"}},
        {"plain http target", folder + "newwindow?new_url=http%3A%2F%2Fwww.example.com%2F", {}},
        {"script target", folder + "newwindow?new_url=javascript%3Aalert(1)", {folder + "javascript:alert(1)"}},
        {"file target", folder + "newwindow?new_url=file%3A%2F%2F%2Fetc%2Fpasswd", {folder + "file:///etc/passwd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = browser.openedURLs().size();
        delegate->calls.clear();
        EXPECT_FALSE(navigate(*client, c.url));
        // A new-window link is used up before the delegate is asked, even where nothing opens.
        EXPECT_TRUE(delegate->calls.empty());
        EXPECT_EQ(std::vector<std::string>(browser.openedURLs().begin() + before, browser.openedURLs().end()), c.opened);
    }
    // A host that is not a sign-in host is an ordinary navigation, put to the delegate.
    delegate->calls.clear();
    // The pattern wants "/sorrel-idprovider" right after the host, so a longer name that only
    // begins with auth.example.com does not match.
    EXPECT_TRUE(navigate(*client, "https://auth.example.com.evil.example/sorrel-idprovider/pages/newwindow?new_url=x"));
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(IdentityNavigationTest, LoadFailuresAreReportedUnlessCancelledOrAtTheRedirect) {
    auto client = makeClient(codeGrant());
    // Opens the listener directly: this test needs a redirect address but no sign-in.
    const std::string redirect = webView->openRedirectListener();
    auto redirectURL = *net::URL::URLWithString(redirect + "?code=x");
    auto page = *net::URL::URLWithString("https://auth.example.com/page");
    // Three failures in turn: a cancelled load, one at the redirect address and one at an ordinary
    // page. Each reaches the delegate as "fail" with its code, and only the last adds an "error"
    // with the text.
    client->webViewDidFailLoadWithError(webView, net::makeURLError(net::NSURLErrorCancelled, &page));
    client->webViewDidFailLoadWithError(webView, net::makeURLError(net::NSURLErrorCannotConnectToHost, &redirectURL));
    EXPECT_FALSE(webView->isListening());
    client->webViewDidFailLoadWithError(webView, net::makeURLError(net::NSURLErrorCannotConnectToHost, &page));
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"fail -999", "fail -1004", "fail -1004",
                                        "error UIWebView encountered an error while processing your request.  "
                                        "NSURLErrorDomain (-1004): Could not connect to the server."}));
}

}  // namespace
