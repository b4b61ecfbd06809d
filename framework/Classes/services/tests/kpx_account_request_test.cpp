/*
 * Sends GET requests through KPXAccountRequest to a test HTTP service and checks what reaches the
 * completion block. The fixture's get queues one request, turns the main run loop until the block
 * has run and returns what it recorded. One test walks a table of canned replies and expects
 * either parsed JSON or an error of the account service domain. The other covers requests that
 * fail to connect, are refused before sending or bring back too much data. Both rely on the main
 * run loop, which is reset around each test so that no work carries over.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "framework/Classes/services/kpx_account_request.h"
#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url_error.h"
#include "testing/services/cloud_storage_profile.h"

namespace {

using test_http::Answer;
using test_services::CloudStorageProfileService;

// What the completion block delivered. The called flag ends the wait in get, while calls also
// reveals a block that runs more than once.
struct Outcome {
    bool called = false;
    int calls = 0;
    ns::Value result;
    int status = 0;
    ns::ErrorPtr error;
};

class KPXAccountRequestTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    // Turns the asynchronous request into a blocking call. The outcome is shared with the block,
    // so a reply that arrives after the wait has given up still writes to a live object.
    std::shared_ptr<Outcome> get(const std::string& path, const std::string& token, const std::string& base) {
        auto outcome = std::make_shared<Outcome>();
        KPXAccountRequest::queueGetRequestWithPath(
            path, token, base, "dorvo-client",
            [outcome](const ns::Value& result, const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error) {
                outcome->called = true;
                ++outcome->calls;
                outcome->result = result;
                outcome->status = response ? response->statusCode() : 0;
                outcome->error = error;
            });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline is part of the condition, so a lost callback ends as a failed check on
        // calls after 20 seconds instead of a hanging test.
        ns::RunLoop::main().runUntil([&] { return outcome->called || std::chrono::steady_clock::now() >= deadline; });
        // Runs what is still queued, so that a second call of the block would be counted before
        // the caller checks for exactly one.
        ns::RunLoop::main().runUntilIdle();
        return outcome;
    }

    // The service is built with the token and client key it accepts; a request with another token,
    // such as AT-wrong below, gets its 401 page.
    CloudStorageProfileService service{"AT-1", "dorvo-client"};
};

// Success needs both a good status and a JSON body. A JSON body with status 401 or 500 is still an
// error, and so is a 200 whose body does not parse. In each error case the description is the
// reply's body, unchanged.
TEST_F(KPXAccountRequestTest, RepliesBecomeJSONOrAccountServiceErrors) {
    const std::string unauthorizedJSON = "{\"error\": \"invalid_token\"}";
    service.setAnswer("/html404", Answer::text(404, "<html>no such user</html>"));
    service.setAnswer("/html500", Answer::text(500, "<html>oops</html>"));
    service.setAnswer("/json401", Answer::text(401, unauthorizedJSON, {{"Content-Type", "application/json"}}));
    service.setAnswer("/json500", Answer::text(500, "{\"quota\": 0}", {{"Content-Type", "application/json"}}));
    service.setAnswer("/text200", Answer::text(200, "plain words"));
    struct Case {
        const char* name;
        std::string path, token;
        std::optional<std::string> json;  // the result's JSON, when a success
        // In this table 401 and 404 give code 1, while 500 and an unreadable 200 give code 0. For
        // example, json500 answers with valid JSON but ends as code 0 with that JSON text as its
        // message.
        long code;                        // the error's code otherwise
        std::string message;
    };
    const std::vector<Case> cases = {
        {"profile", "profile", "AT-1", CloudStorageProfileService::kProfileJSON, 0, ""},
        {"quota", "profile/quota", "AT-1", CloudStorageProfileService::kQuotaJSON, 0, ""},
        {"401 with HTML", "profile", "AT-wrong", std::nullopt, 1, CloudStorageProfileService::kUnauthorizedHTML},
        {"404 with HTML", "html404", "AT-1", std::nullopt, 1, "<html>no such user</html>"},
        {"500 with HTML", "html500", "AT-1", std::nullopt, 0, "<html>oops</html>"},
        {"401 with JSON is an error too", "json401", "AT-1", std::nullopt, 1, unauthorizedJSON},
        {"500 with JSON is an error too", "json500", "AT-1", std::nullopt, 0, "{\"quota\": 0}"},
        {"200 that is not JSON", "text200", "AT-1", std::nullopt, 0, "plain words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = get(c.path, c.token, service.baseURL());
        EXPECT_EQ(outcome->calls, 1);
        if (c.json) {
            EXPECT_FALSE(outcome->error);
            EXPECT_EQ(outcome->result, *ns::jsonFromData(*c.json));
        } else {
            // The assertion leaves the test here when there is no error, because the lines below
            // dereference it.
            ASSERT_TRUE(outcome->error);
            EXPECT_TRUE(outcome->result.isNull());
            EXPECT_EQ(outcome->error->domain(), kKPXAccountServiceErrorDomain);
            EXPECT_EQ(outcome->error->code(), c.code);
            EXPECT_EQ(outcome->error->localizedDescription(), c.message);
        }
        // The requests run one after another and get waits for each, so the last one the server
        // recorded belongs to this case.
        const auto sent = service.server().requests().back();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, "/" + c.path);
        EXPECT_EQ(sent.header("Authorization"), "Bearer " + c.token);
        EXPECT_EQ(sent.header("X-Api-Key"), "dorvo-client");
    }
    EXPECT_EQ(KPXAccountRequest::pendingRequestCount(), 0u);
}

// Three ways to fail without a usable reply: no connection, an address refused before sending, and
// a body that is too long. The first and last carry the loading system's codes, the second the
// account service's own code 8.
TEST_F(KPXAccountRequestTest, ConnectionFailuresAndRefusedAddresses) {
    // A refused port: the loading system's own error, unchanged.
    auto refused = get("profile", "AT-1", "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/");
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(refused->error->code(), net::NSURLErrorCannotConnectToHost);

    // Addresses a token may not go to: the block is called at once with code 8.
    for (const std::string base : {"http://cloud.example.com/", "ftp://127.0.0.1/", "not a url", "https://u:p@cloud.example.com/"}) {
        SCOPED_TRACE(base);
        auto outcome = std::make_shared<Outcome>();
        KPXAccountRequest::queueGetRequestWithPath("profile", "AT-1", base, "key",
                                                   [outcome](const ns::Value&, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& error) {
                                                       ++outcome->calls;
                                                       outcome->error = error;
                                                   });
        // The run loop has not been turned since the request was queued, so a count of 1 proves
        // that the block ran inside the call itself.
        ASSERT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->error->domain(), kKPXAccountServiceErrorDomain);
        EXPECT_EQ(outcome->error->code(), 8);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(outcome->error->localizedDescription().rfind("Failed to make the connection to ", 0), 0u);
        // The message must not repeat the user name and password of an address; the last address
        // in the list is the one that carries them.
        EXPECT_EQ(outcome->error->localizedDescription().find("u:p"), std::string::npos);
    }
    EXPECT_EQ(KPXAccountRequest::pendingRequestCount(), 0u);

    // An answer over the cap fails as the loading system says.
    service.setAnswer("/huge", Answer::text(200, "\"" + std::string(KPXAccountRequest::kMaximumReplySize + 10, 'x') + "\""));
    // The body is valid JSON, a quoted string of the maximum size plus 10 characters, so it is 12
    // bytes over the cap with its quotes. Only its length can make it fail.
    auto huge = get("huge", "AT-1", service.baseURL());
    ASSERT_TRUE(huge->error);
    EXPECT_EQ(huge->error->code(), net::NSURLErrorDataLengthExceedsMaximum);
}

}  // namespace
