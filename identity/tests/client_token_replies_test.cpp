/*
 * Checks what the delegate hears for the replies and failures of the token, logout and jump
 * requests. The tests are mostly tables in which each row has its own service, delegate and
 * client, so that requests and calls cannot mix between rows; the browser is shared, so its pages
 * are counted by difference. A request ends after the method that started it has returned, so
 * settle() comes before the results are read. Comparing the whole list of calls also catches a
 * report that comes twice.
 */
#include "identity/tests/identity_test_support.h"

#include "platform/net/url_error.h"

namespace {

using identity_test::IdentityClientTest;
using test_http::Answer;
using test_services::IdentityService;

TEST_F(IdentityClientTest, FirstAndRefreshedTokensReachTheirOwnCalls) {
    auto client = makeClient(codeGrant());
    client->getAccessTokenWithAuthorizationCode(IdentityService::kCode);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(client->session());
    EXPECT_EQ(client->session()->refreshToken(), IdentityService::refreshToken(1));
    // Uses the refresh token of the first reply, as a caller would. The result comes as
    // "refreshed" and not as "token", so a delegate can tell a renewed token from a first one.
    client->refreshAccessTokenWithRefreshToken(client->session()->refreshToken(), kClientID, kSecret);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"token " + IdentityService::accessToken(1),
                                                         "refreshed " + IdentityService::accessToken(2)}));
    const auto form = identity.lastForm("/qis/token");
    EXPECT_EQ(form.at("grant_type"), "refresh_token");
    // The refresh above was given no scope, yet the form carries one.
    EXPECT_EQ(form.at("scope"), "openid");
    EXPECT_EQ(form.at("client_secret"), kSecret);
    // The session is the one object, updated; the user's details are in its reply.
    EXPECT_EQ(client->session()->data().at("email"), ns::Value(IdentityService::kUserEmail));

    identity.setOmitsRefreshToken(true);
    client->refreshAccessTokenWithRefreshToken(IdentityService::refreshToken(2), kClientID, kSecret, "openid");
    ASSERT_TRUE(settle());
    // A reply without a refresh token leaves the session with an empty one; the token that was
    // just sent is not kept. Code that refreshes again has to expect an empty value here.
    EXPECT_EQ(client->session()->refreshToken(), "");
}

TEST_F(IdentityClientTest, AReplyWithoutTokenFallsBackOnlyAsItsFlagsSay) {
    browser.followsPages = false;
    struct Case {
        const char* name;
        IdentityService::TokenReply reply;
        bool shouldRefresh, shouldRetry;
        std::vector<std::string> requests;
        std::size_t webSignIns;
        std::vector<std::string> calls;
    };
    // With shouldRefresh set, the error leads to a refresh and is not reported itself. With only
    // shouldRetry set, the sign-in page opens at once and no second request is sent. With neither,
    // the error goes to the delegate, and its text tells a refusal from a reply that holds nothing
    // usable.
    const std::vector<Case> cases = {
        // The refresh that follows always has shouldRetry set: its failure opens the sign-in page.
        {"error, refresh", IdentityService::TokenReply::Error, true, false, {"authorization_code", "refresh_token"}, 1,
         {}},
        {"error, retry only", IdentityService::TokenReply::Error, false, true, {"authorization_code"}, 1, {}},
        {"error, neither", IdentityService::TokenReply::Error, false, false, {"authorization_code"}, 0,
         {"error Error retrieving access token: invalid_grant"}},
        {"neither token nor error", IdentityService::TokenReply::Neither, false, false, {"authorization_code"}, 0,
         {"error Error retrieving access token from response!  Access token not found!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        fresh.setTokenReplies({c.reply});
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        // Stored in every row, so that a missing refresh request is the work of the flag and not
        // of a missing token.
        recorder->storedRefreshToken = IdentityService::refreshToken(5);
        auto client = TVEXQISClient::makeWithGrant(codeGrant(), fresh.environment());
        client->setDelegate(recorder);
        const std::size_t opened = browser.openedURLs().size();
        client->getAccessTokenWithAuthorizationCode(IdentityService::kCode, c.shouldRefresh, c.shouldRetry);
        ASSERT_TRUE(settle());
        std::vector<std::string> types;
        for (const auto& request : fresh.requests("/qis/token")) types.push_back(test_services::formFieldsOf(request)["grant_type"]);
        EXPECT_EQ(types, c.requests);
        EXPECT_EQ(browser.openedURLs().size() - opened, c.webSignIns);
        std::vector<std::string> outcome;
        for (const auto& call : recorder->calls) {
            // Keeps the calls that report a result. The sign-in page is already covered by the
            // count above.
            if (call.rfind("should", 0) != 0 && call != "start" && call != "finish") outcome.push_back(call);
        }
        EXPECT_EQ(outcome, c.calls);
        if (!c.requests.empty() && c.requests.back() == "refresh_token") {
            EXPECT_EQ(fresh.lastForm("/qis/token").at("refresh_token"), IdentityService::refreshToken(5));
        }
    }
}

// Transfer failures, each reaching the delegate once with its text.
TEST_F(IdentityClientTest, FailedRequestsAreReportedOnceWithTheirText) {
    // The service takes the request but sends no answer, so only the client's time-out can end it.
    Answer hung;
    hung.silent = true;
    Answer cut = Answer::text(200, "");
    // The body is cut inside a JSON name: the first of two pieces is sent, then the connection
    // ends. The client has a status of 200 and part of a body, and must still report the lost
    // connection and not bad JSON.
    cut.bodyPieces = {"{\"access_tok", "en\": \"x\"}"};
    cut.cutAfterPieces = 1;
    // 1100 * 1024 makes 1126400 letters in otherwise valid JSON, so the size alone is what makes
    // this reply fail.
    Answer huge = Answer::text(200, "{\"access_token\": \"" + std::string(1100 * 1024, 'a') + "\"}");
    struct Case {
        const char* name;
        std::optional<Answer> answer;
        bool refusedPort;
        double timeout;
        std::string message;
    };
    // The first four rows fail in the transfer and carry the transfer error's text. In the others
    // a reply arrives, and its body decides: a 503 with HTML reads the same as broken JSON with a
    // 200, and an empty body has a message of its own. In the last row the error wins over the
    // token beside it, so no session is made.
    const std::vector<Case> cases = {
        {"refused port", std::nullopt, true, 20, "error Request failed with error: Could not connect to the server."},
        {"hung reply, shortened time-out", hung, false, 0.5, "error Request failed with error: The request timed out."},
        {"cut connection", cut, false, 20, "error Request failed with error: The network connection was lost."},
        {"reply over the cap", huge, false, 20,
         "error Request failed with error: The answer is larger than the request allows."},
        {"malformed JSON", Answer::text(200, "{\"access_token\": "), false, 20,
         "error Error retrieving access token from response!  Access token not found!"},
        {"5xx with HTML", Answer::text(503, "<html>busy</html>"), false, 20,
         "error Error retrieving access token from response!  Access token not found!"},
        {"empty reply", Answer::text(200, ""), false, 20, "error Unknown error encountered while making POST request"},
        {"reply with error and token", Answer::text(200, "{\"access_token\": \"a\", \"error\": \"denied\"}"), false, 20,
         "error Error creating QIS session: denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        if (c.answer) fresh.server().route("/qis/token", *c.answer);
        // The time-out is static and holds for later form requests too. Each row sets it again, or
        // the half second of the hung row would carry over to the rows after it.
        net::FormRequest::setTimeoutInterval(c.timeout);
        // A port nobody listens on stands in for a service that is down; the row's own service is
        // then not used.
        const std::string environment =
            c.refusedPort ? "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/qis"
                          : fresh.environment();
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        auto client = TVEXQISClient::makeWithGrant(codeGrant(), environment);
        client->setDelegate(recorder);
        client->getAccessTokenWithAuthorizationCode(IdentityService::kCode);
        ASSERT_TRUE(settle());
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{c.message}));
        EXPECT_FALSE(client->session());
    }
}

TEST_F(IdentityClientTest, ANewRequestCancelsTheOneInFlightSilently) {
    Answer hung;
    hung.silent = true;
    // The sign-out is left unanswered so that it is still in flight when the token request starts.
    identity.server().route("/qis/logout/v1", hung);
    auto client = makeClient(codeGrant());
    client->invalidateAccessToken("AT-old");
    // Waits until the server has the request. Without this the token request could start before
    // the sign-out was sent, and the test would not show a running request being replaced.
    ASSERT_TRUE(identity.server().waitForRequests(1, 10));
    client->getAccessTokenWithAuthorizationCode(IdentityService::kCode);
    ASSERT_TRUE(settle());
    // The replaced sign-out leaves no trace: neither an error nor "cancelled" is in the list.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"token " + IdentityService::accessToken(1)}));

    // Two token requests: only the second is answered.
    identity.server().route("/qis/token", hung);
    client->getAccessTokenWithAuthorizationCode(IdentityService::kCode);
    // The count runs from the start of the test: the sign-out, the token request that was
    // answered, and this one make three.
    ASSERT_TRUE(identity.server().waitForRequests(3, 10));
    // A cancel that is asked for is reported as "cancelled", unlike the silent one of a request
    // that a new request replaces.
    client->cancelRequest();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->calls.back(), "cancelled");
    EXPECT_FALSE(TVEXQISClient::hasRequestInFlight());
}

TEST_F(IdentityClientTest, SignOutSucceedsOnTheStatusOfItsGrant) {
    struct Case {
        const char* name;
        bool implicit;
        int status;
        std::string outcome;
    };
    // The grant decides which status means success: 200 for the code grant, 302 for the implicit
    // grant, and each takes the other's status as an error. A 302 must therefore reach the client
    // as it is; if the redirect were followed, the status of the page behind it would be judged
    // instead.
    const std::vector<Case> cases = {
        {"code grant, 200", false, 200, "invalidated"},
        {"code grant, 302", false, 302,
         "error Unknown error encountered while making GET request.  HTTP response code: 302"},
        {"implicit grant, 302", true, 302, "invalidated"},
        {"implicit grant, 200", true, 200,
         "error Unknown error encountered while making GET request.  HTTP response code: 200"},
        {"code grant, 500", false, 500,
         "error Unknown error encountered while making GET request.  HTTP response code: 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        fresh.setLogoutStatus(c.status);
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        auto client = TVEXQISClient::makeWithGrant(
            c.implicit ? TVEXGrantPtr(implicitGrant()) : TVEXGrantPtr(codeGrant()), fresh.environment());
        client->setDelegate(recorder);
        // "&" and "#" would end the value early if they were sent unescaped; the form read back
        // below must hold the whole token.
        client->invalidateAccessToken("AT&x#y");
        ASSERT_TRUE(settle());
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{c.outcome}));
        EXPECT_EQ(fresh.lastForm("/qis/logout/v1").at("access_token"), "AT&x#y");
    }
    // A transfer failure names the status (none) and the error, never the URL with its secrets.
    auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
    auto client = TVEXQISClient::makeWithGrant(
        codeGrant(), "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/qis");
    client->setDelegate(recorder);
    client->invalidateAccessToken("AT-secret");
    ASSERT_TRUE(settle());
    // No answer came, so the status is 0. Since the whole text is compared, the token cannot be
    // part of it.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{
                                   "error Request failed with HTTP response code 0 and error: Could not connect to the server."}));
}

TEST_F(IdentityClientTest, JumpURLsOpenOnlyOverHttps) {
    browser.followsPages = false;
    struct Case {
        const char* name;
        std::optional<std::string> jump;
        std::vector<std::string> calls;
        std::vector<std::string> opened;
    };
    // The delegate hears "jump" as soon as the reply holds a URL, also in the two rows where the
    // browser opens nothing. The call is thus no proof that a page was opened. Only a reply
    // without a URL is an error.
    const std::vector<Case> cases = {
        {"https", "https://web.example.com/signed-in?t=1", {"jump"}, {"https://web.example.com/signed-in?t=1"}},
        {"plain http is refused", "http://web.example.com/x", {"jump"}, {}},
        {"a script is refused", "javascript:alert(1)", {"jump"}, {}},
        {"no jump", std::nullopt, {"error Error retrieving jump URL from response!  Jump URL not found!"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        fresh.setJumpURL(c.jump);
        auto recorder = std::make_shared<identity_test::RecordingClientDelegate>();
        auto client = TVEXQISClient::makeWithGrant(codeGrant(), fresh.environment());
        client->setDelegate(recorder);
        // Remembers how many pages earlier rows opened, so that the comparison below starts with
        // this row's first.
        const std::size_t before = browser.openedURLs().size();
        client->jumpToWebWithAccessToken("AT-1", "web-client", "https://web.example.com/cb", "openid", "token", "en_US");
        ASSERT_TRUE(settle());
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(std::vector<std::string>(browser.openedURLs().begin() + before, browser.openedURLs().end()), c.opened);
        const auto form = fresh.lastForm("/qis/jumptoken/v1");
        // The six arguments are all strings, so two swapped ones would still compile. Each has a
        // different value and is looked up under its own field name.
        EXPECT_EQ(form.at("bearer_token"), "AT-1");
        EXPECT_EQ(form.at("target_client_id"), "web-client");
        EXPECT_EQ(form.at("target_redirect_uri"), "https://web.example.com/cb");
        EXPECT_EQ(form.at("target_scope"), "openid");
        EXPECT_EQ(form.at("target_response_type"), "token");
        EXPECT_EQ(form.at("locale"), "en_US");
    }
}

}  // namespace
