/*
 * Checks which token requests getAccessToken sends, and in which order, for each kind of grant and
 * set of stored values. The table test gives every row its own service, delegate and client, makes
 * each token request fail, and reads the outcome from three places: the service's requests, the
 * browser's opened URLs and the delegate's calls. The second test lets the request succeed and
 * looks at the form that was sent.
 */
#include "identity/tests/identity_test_support.h"

namespace {

using identity_test::IdentityClientTest;
using test_services::IdentityService;

// Which requests getAccessToken sends and whether it ends in the web sign-in, when every token request fails:
// the failures show the flags (shouldRefresh sends a refresh next, shouldRetry opens the sign-in page).
TEST_F(IdentityClientTest, GetAccessTokenFollowsTheDecisionTable) {
    enum Kind { Code, Device, Implicit, Owner };
    struct Case {
        const char* name;
        Kind kind;
        // Unset and empty are kept apart, so that a row can hand over an empty string and show
        // that it acts like no value.
        std::optional<std::string> code, device, refresh;
        // Unset stands for a delegate that does not answer. The rows expect that to count as a no:
        // the stored device token is then not sent.
        std::optional<bool> supports;
        std::vector<std::string> requests;
        bool webSignIn;
        std::vector<std::string> errors;
    };
    const std::string refresh = IdentityService::refreshToken(9);
    const std::string invalid = "error Error retrieving access token: invalid_grant";
    // In the first row the code is tried and fails, the refresh token is tried and fails, and then
    // the sign-in page opens. The owner rows open no page: the failure of their one request is
    // reported as an error instead.
    const std::vector<Case> cases = {
        {"code and refresh", Code, "c", {}, refresh, {}, {"authorization_code", "refresh_token"}, true, {}},
        {"code only", Code, "c", {}, {}, {}, {"authorization_code"}, true, {}},
        {"refresh only", Code, {}, {}, refresh, {}, {"refresh_token"}, true, {}},
        {"neither", Code, {}, {}, {}, {}, {}, true, {}},
        {"empty values count as none", Code, "", {}, "", {}, {}, true, {}},
        {"device, refresh, supported", Device, {}, "d", refresh, true, {"device", "refresh_token"}, true, {}},
        {"device, supported", Device, {}, "d", {}, true, {"device"}, true, {}},
        {"empty device token", Device, {}, "", refresh, true, {"refresh_token"}, true, {}},
        {"device support not answered", Device, {}, "d", refresh, {}, {"refresh_token"}, true, {}},
        {"device support denied, no refresh", Device, {}, "d", {}, false, {}, true, {}},
        {"implicit always signs in on the web", Implicit, "c", "d", refresh, true, {}, true, {}},
        {"owner with refresh", Owner, {}, {}, refresh, {}, {"refresh_token"}, false, {invalid}},
        {"owner without refresh", Owner, {}, {}, {}, {}, {"password"}, false, {invalid}},
    };
    browser.followsPages = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_services::IdentityService fresh;
        TVEXGrantPtr grant = c.kind == Code ? TVEXGrantPtr(codeGrant())
                             : c.kind == Device ? TVEXGrantPtr(deviceGrant())
                             : c.kind == Implicit ? TVEXGrantPtr(implicitGrant())
                                                  : TVEXGrantPtr(ownerGrant());
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        recorder->storedCode = c.code;
        recorder->storedDeviceToken = c.device;
        recorder->storedRefreshToken = c.refresh;
        recorder->supportsDeviceTokens = c.supports;
        auto client = TVEXQISClient::makeWithGrant(grant, fresh.environment());
        // The same refusal for every grant type, so that each row runs through all its fallbacks
        // to the end.
        fresh.server().route("/qis/token", test_http::Answer::text(400, "{\"error\": \"invalid_grant\"}",
                                                                  {{"Content-Type", "application/json"}}));
        client->setDelegate(recorder);
        // The browser is shared by the rows and its list keeps growing, so a row counts only what
        // was opened after this point.
        const std::size_t opened = browser.openedURLs().size();
        client->getAccessToken();
        ASSERT_TRUE(settle());
        std::vector<std::string> types;
        for (const auto& request : fresh.requests("/qis/token")) {
            types.push_back(test_services::formFieldsOf(request)["grant_type"]);
        }
        EXPECT_EQ(types, c.requests);
        EXPECT_EQ(browser.openedURLs().size() - opened, c.webSignIn ? 1u : 0u);
        std::vector<std::string> errors;
        for (const auto& call : recorder->calls) {
            // A prefix test: rfind from position 0 can match only at the start. Calls of other
            // kinds are not compared here.
            if (call.rfind("error", 0) == 0) errors.push_back(call);
        }
        EXPECT_EQ(errors, c.errors);
        if (c.webSignIn) {
            // The page must be the one of this row's own service, not of an earlier row's.
            EXPECT_EQ(browser.openedURLs().back().rfind(fresh.environment() + "/authorize?", 0), 0u);
        }
    }
}

// Here the service gives its normal reply, so the single "token" call at the end shows that the
// first request was enough.
TEST_F(IdentityClientTest, StoredValuesReachTheTokenRequest) {
    delegate->storedDeviceToken = IdentityService::kDeviceToken;
    delegate->supportsDeviceTokens = true;
    auto client = makeClient(deviceGrant());
    client->getAccessToken();
    ASSERT_TRUE(settle());
    const auto form = identity.lastForm("/qis/token");
    EXPECT_EQ(form.at("grant_type"), "device");
    EXPECT_EQ(form.at("device_token"), IdentityService::kDeviceToken);
    EXPECT_EQ(form.at("device_id"), "dev-id");
    EXPECT_EQ(form.at("client_secret"), kSecret);
    EXPECT_EQ(form.at("scope"), "openid");
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"token " + IdentityService::accessToken(1)}));
    const auto request = identity.requests("/qis/token").at(0);
    // This name has an underscore, so it is a header apart from the standard User-Agent. A missing
    // header becomes an empty string and fails the check.
    EXPECT_EQ(request.header("USER_AGENT").value_or("").find(" iOS/") != std::string::npos, true);
}

}  // namespace
