/*
 * Runs whole sign-ins between the client, the service double and the scripted browser, and reads
 * the result from all sides: the delegate's calls, the forms the service got and the pages the
 * browser visited. A sign-in starts with getAccessToken(), which sends the browser to the
 * authorize page. The redirect brings a code or device token back to the listener, and the client
 * exchanges it for an access token. Other tests break one link of that chain: the returned state,
 * the random source or the browser. The last one reads the log written along the way.
 */
#include "identity/tests/identity_test_support.h"

#include <set>

#include "platform/foundation/json.h"
#include "platform/foundation/random_bytes.h"
#include "platform/foundation/system_log.h"
#include "platform/net/url_error.h"

namespace {

using identity_test::IdentityClientTest;
using test_services::IdentityService;

// Over real sockets: the browser fetches the service's sign-in page, submits its form and follows the redirect
// to the web view's listener, where the client catches the code (or device token) and exchanges it.
TEST_F(IdentityClientTest, WebSignInEndsAtTheListenerAndExchangesWhatItCaught) {
    struct Case {
        const char* name;
        bool device;
        std::string caught;
        std::string grantType;
        std::string sentField;
    };
    const std::vector<Case> cases = {
        {"authorization code", false, std::string("code ") + IdentityService::kCode, "authorization_code", "code"},
        {"device token", true, std::string("device ") + IdentityService::kDeviceToken, "device", "device_token"},
    };
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts its token numbering afresh, so both cases can expect
        // accessToken(1), and lastForm() can't return a form from the case before.
        IdentityService fresh;
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        recorder->shouldStartAnswer = true;
        auto client = TVEXQISClient::makeWithGrant(c.device ? TVEXGrantPtr(deviceGrant()) : TVEXGrantPtr(codeGrant()),
                                                   fresh.environment());
        client->setDelegate(recorder);
        // The browser is shared by both cases and its list of visits keeps growing, so this case's
        // pages are found by their offset from the old length.
        const std::size_t visits = browser.visits().size();
        client->getAccessToken();
        ASSERT_TRUE(settle());
        // Still readable after the sign-in has ended, although the listener is closed by then.
        const std::string redirect = webView->redirectURL();
        ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u);

        // The page was handed to the browser, which ended on the listener's own page.
        ASSERT_EQ(browser.visits().size() - visits, 2u);
        const auto& signIn = browser.visits()[visits];
        EXPECT_EQ(signIn.status, 200);
        EXPECT_NE(signIn.body.find("<form"), std::string::npos);
        const auto& end = browser.visits()[visits + 1];
        EXPECT_EQ(end.finalURL.rfind(redirect + "?", 0), 0u) << end.finalURL;
        EXPECT_EQ(end.status, 200);
        EXPECT_NE(end.body.find("return to Dorvo"), std::string::npos);

        // The client heard the start and finish of the page, caught the redirect without loading it, and
        // exchanged what it caught with the sign-in's own address.
        // The sign-in page was put to the delegate as the view loaded it; the redirect never was.
        ASSERT_FALSE(recorder->calls.empty());
        // Only the beginning is compared, because the rest of the address carries a random state
        // and the listener's port. The remaining calls are fixed and are compared in full.
        EXPECT_EQ(recorder->calls[0].rfind("should " + fresh.environment() + "/authorize?", 0), 0u);
        EXPECT_EQ(std::vector<std::string>(recorder->calls.begin() + 1, recorder->calls.end()),
                  (std::vector<std::string>{"start", "finish", c.caught, "token " + IdentityService::accessToken(1)}));
        const auto form = fresh.lastForm("/qis/token");
        EXPECT_EQ(form.at("grant_type"), c.grantType);
        // The expected value is the text after the first space of the recorded line: "code X"
        // gives "X", which must arrive in the form as code or device_token.
        EXPECT_EQ(form.at(c.sentField), c.caught.substr(c.caught.find(' ') + 1));
        EXPECT_EQ(form.at("redirect_uri"), redirect);
        // The state that went round is this sign-in's own: the grant's with a random value after it.
        const std::string state = client->signInState();
        EXPECT_EQ(fresh.lastForm("/qis/authorize/submit").at("state"), state);
        // For this grant the state starts with "st-42." and the random part follows.
        EXPECT_EQ(state.rfind(std::string(kState) + ".", 0), 0u) << state;

        // The listener is closed: a second request to it is refused.
        EXPECT_FALSE(webView->isListening());
        // Carries the right state, so the refusal is due to the closed port and not to a state
        // mismatch.
        browser.navigate(redirect + "?code=again&state=" + state);
        ASSERT_TRUE(test_browser::runUntilBrowserIdle(browser));
        ASSERT_TRUE(browser.visits().back().error);
        EXPECT_EQ(browser.visits().back().error->code(), net::NSURLErrorCannotConnectToHost);
        // The late request must not produce another catch: the code case still counts one and the
        // device case none.
        EXPECT_EQ(recorder->count("code"), c.device ? 0u : 1u);
    }
}

TEST_F(IdentityClientTest, AForgedStateLeavesTheSignInWaiting) {
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    // The service sends the browser back with this value in place of the state it was given, as a
    // redirect that doesn't belong to this sign-in would.
    identity.setRedirectState("forged");
    auto client = makeClient(codeGrant());
    client->getAccessToken();
    // Waiting for a redirect doesn't count as a request in flight, so settle() succeeds even
    // though the sign-in is still open.
    ASSERT_TRUE(settle());
    // The page's own three calls and nothing more: the mismatch is reported neither as a code nor
    // as an error.
    ASSERT_EQ(delegate->calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(delegate->calls.begin() + 1, delegate->calls.end()),
              (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(identity.requests("/qis/token").empty());
    // The listener stays open, so a stray redirect can't end the sign-in.
    EXPECT_TRUE(webView->isListening());
}

TEST_F(IdentityClientTest, EachSignInSendsAFreshStateAroundThePayloadTheServiceExpects) {
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    // A JSON object must still be one when it reaches the service, so the random value goes in as
    // a member named nonce and not as a suffix, which would make the text unparsable.
    const std::string payload = R"({"ac":"Dorvo_app"})";
    std::set<std::string> nonces;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto client = makeClient(codeGrant(payload));
        client->getAccessToken();
        ASSERT_TRUE(settle());
        // What the page received and what came back with the code are this sign-in's state.
        const auto sent = ns::jsonFromData(identity.lastForm("/qis/authorize").at("state"));
        ASSERT_TRUE(sent && sent->isDictionary());
        EXPECT_EQ((*sent)["ac"].stringValue(), "Dorvo_app");
        const std::string nonce = (*sent)["nonce"].stringValue();
        // 32 hexadecimal digits, which is 16 bytes.
        EXPECT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
        nonces.insert(nonce);
        EXPECT_EQ(identity.lastForm("/qis/authorize/submit").at("state"), client->signInState());
        // The fixture's service lasts for all three rounds and numbers its tokens, so round 0
        // expects token 1 and round 2 expects token 3.
        EXPECT_EQ(delegate->calls.back(), "token " + IdentityService::accessToken(round + 1));
    }
    EXPECT_EQ(nonces.size(), 3u);
}

TEST_F(IdentityClientTest, WithoutRandomnessThereIsNoSignInAndTheDelegateHearsWhy) {
    // Makes each request for random bytes report failure. The replacement is global and is undone
    // right after getAccessToken(), which is enough because the state is made within that call.
    ns::setRandomSourceForTesting([](void*, std::size_t) { return false; });
    auto client = makeClient(codeGrant());
    client->getAccessToken();
    ns::setRandomSourceForTesting(nullptr);
    ASSERT_TRUE(settle());
    // There is no "should" or "start" line: the sign-in fails before the view is asked to load
    // anything.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"fail -1", "error UIWebView encountered an error while processing your request.  "
                                                   "NSURLErrorDomain (-1): The system gave no random numbers to protect "
                                                   "the sign-in with, so it was not started."}));
    // Nothing may be left half started: no page opened, no request sent, no listener and no state.
    EXPECT_TRUE(browser.openedURLs().empty());
    EXPECT_TRUE(identity.server().requests().empty());
    EXPECT_FALSE(webView->isListening());
    EXPECT_TRUE(client->signInState().empty());
}

TEST_F(IdentityClientTest, WithoutABrowserTheSignInPageFails) {
    browser.available = false;
    auto client = makeClient(codeGrant());
    client->getAccessToken();
    ASSERT_TRUE(settle());
    // The first call is the "should" line, as in a normal sign-in. Loading then begins and fails
    // with -1004, the code for a host that can't be connected to, and the client reports the same
    // failure as its own error.
    ASSERT_EQ(delegate->calls.size(), 4u);
    EXPECT_EQ(delegate->calls[1], "start");
    EXPECT_EQ(delegate->calls[2], "fail -1004");
    EXPECT_EQ(delegate->calls[3], "error UIWebView encountered an error while processing your request.  "
                                  "NSURLErrorDomain (-1004): The desktop's browser could not be opened.");
}

TEST_F(IdentityClientTest, NoLogLineHoldsASecret) {
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the previous one has to be put back before the test
    // returns.
    auto previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    {
        auto client = makeClient(codeGrant());
        client->setLogLevel(ns::LogLevelAll);
        client->getAccessToken();
        ASSERT_TRUE(settle());
        // Refresh, invalidation, the password grant and the device grant follow in turn, because
        // each sends different secrets and so logs different parameters.
        client->refreshAccessTokenWithRefreshToken(client->session()->refreshToken(), kClientID, kSecret);
        ASSERT_TRUE(settle());
        client->invalidateAccessToken(client->session()->accessToken());
        ASSERT_TRUE(settle());
        auto owner = makeClient(ownerGrant());
        owner->getAccessToken();
        ASSERT_TRUE(settle());
        // The exchange of the stored device token is made to fail, so that the lines logged on an
        // error are searched as well.
        identity.setTokenReplies({IdentityService::TokenReply::Error});
        delegate->storedDeviceToken = IdentityService::kDeviceToken;
        delegate->supportsDeviceTokens = true;
        auto device = makeClient(deviceGrant());
        // Should the failed exchange lead to a sign-in page, the browser won't go through it.
        browser.followsPages = false;
        device->getAccessToken();
        ASSERT_TRUE(settle());
        client->setLogLevel(0);
    }
    ns::setSystemLogSinkForTesting(previous);
    // An empty log would pass the search below without proving anything.
    ASSERT_GT(lines.size(), 10u);
    bool sawParameters = false, sawCaught = false;
    for (const auto& line : lines) {
        // Escaped fragments are listed beside the plain values, because a value logged as part of
        // a form body or an address would be percent-encoded and a plain search would miss it.
        // "s3cret" is only the start of the client secret, the part that reads the same in both
        // forms.
        for (const std::string& secret : {std::string(IdentityService::kCode), std::string("c0de%2F"),
                                         std::string(IdentityService::kDeviceToken), std::string("dev%26tok"),
                                         IdentityService::accessToken(1), IdentityService::accessToken(2),
                                         IdentityService::refreshToken(1), IdentityService::refreshToken(2),
                                         std::string("s3cret"), std::string("pa55word")}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
        }
        // Shows that the parameters and the caught code were logged in masked form, and weren't
        // absent only because nothing about them was written.
        sawParameters = sawParameters || line.find("client_secret=<masked") != std::string::npos;
        sawCaught = sawCaught || line.find("Authorization code caught: <masked") != std::string::npos;
    }
    EXPECT_TRUE(sawParameters);
    EXPECT_TRUE(sawCaught);
}

}  // namespace
