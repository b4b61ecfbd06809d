/*
 * Sends real requests to a loopback server and checks which headers go out, how statuses and
 * transport failures become results, and when a refused token is renewed. The first fixture calls
 * Send with a scripted provider and a proxy that logs its calls, so the order of events can be
 * compared exactly. The second runs the same path on a real connection with two workers, where the
 * refresh goes over to the main thread and back. Send blocks and therefore runs off the main
 * thread in both. The helpers for entity tags and JSON are tested without a network.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/nimbo/connection_impl.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/tests/scripted_network_task.h"
#include "assetkit/core/nimbo/tests/scripted_token_provider.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using namespace assetra::nimbo;
using assetra::network::HttpRequest;
using nimbo_test::ScriptedNetworkTask;
using nimbo_test::ScriptedTokenProvider;
using test_http::Answer;

// A provider whose refreshes answer as scripted; a successful one hands out the next token.
class ScriptedResourceProvider : public ResourceProvider {
public:
    std::string GetAccessToken() const override { return mToken; }
    // An empty script counts as a failed refresh, and the call is counted either way. The token
    // changes only on success, so after a failure GetAccessToken still returns the old one.
    bool CreateAccessToken() override {
        ++mRefreshes;
        if (mRefreshAnswers.empty() || !mRefreshAnswers.front()) {
            if (!mRefreshAnswers.empty()) mRefreshAnswers.pop_front();
            return false;
        }
        mRefreshAnswers.pop_front();
        mToken = mNextToken;
        return true;
    }
    std::string GetUserAgentString() const override { return mUserAgent; }
    std::string GetBaseUrl() const override { return mBaseUrl; }
    std::string GetApiKey() const override { return "key-42"; }

    std::string mToken = "old-token";
    std::string mNextToken = "new-token";
    std::string mUserAgent = "Dorvo-Test/1";
    std::string mBaseUrl;
    std::deque<bool> mRefreshAnswers;
    int mRefreshes = 0;
};

// What a blocking request tells its proxy, in order.
class RecordingProxy : public TaskProxy {
public:
    void ChangeHttpRequest(const std::shared_ptr<HttpRequest>& request) override {
        // A null request gets its own entry, so clearing the request this way cannot pass for the
        // reset that the tests expect.
        events.push_back(request ? "request" : "no request");
    }
    void ResetHttpRequest() override { events.push_back("reset"); }
    void ChangeResponseHeaders(const assetra::network::HeaderMap& headers) override {
        events.push_back("headers");
        last = headers;
    }
    void ChangeHTTPStatus(int status) override { events.push_back("status " + std::to_string(status)); }

    // Needs no lock: the thread started by SendOnWorker fills it, and the test reads it after that
    // thread has been joined.
    std::vector<std::string> events;
    assetra::network::HeaderMap last;
};

// The HTTP loader refuses the main thread.
Result SendOnWorker(const std::shared_ptr<HttpRequest>& request, TaskProxy& proxy, ResourceProvider& provider) {
    // The thread is joined before the function returns, so the captured references stay valid and
    // everything Send wrote is visible to the caller.
    Result result = kResultNotFinished;
    std::thread([&] { result = Send(request, proxy, provider); }).join();
    return result;
}

// Sets nothing but the URL, so the client's own headers that a test finds later were added by
// Send.
std::shared_ptr<HttpRequest> Get(const std::string& url) {
    auto request = HttpRequest::Create();
    request->SetUrl(url);
    return request;
}

class RequestProtocolTest : public testing::Test {
protected:
    void SetUp() override { provider.mBaseUrl = server.url(""); }

    test_http::LoopbackServer server;
    ScriptedResourceProvider provider;
    // Events pile up over the sends of one test. Where a case needs its own sequence, the test
    // makes a separate proxy.
    RecordingProxy proxy;
};

TEST_F(RequestProtocolTest, EveryRequestCarriesTheClientsHeaders) {
    server.route("/files", Answer::text(200, "{}", {{"X-Children-Next-Start", "b"}}));
    EXPECT_EQ(SendOnWorker(Get(server.url("/files")), proxy, provider), kResultSuccess);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto sent = server.requests()[0];
    EXPECT_EQ(sent.header("User-Agent"), "Dorvo-Test/1");
    EXPECT_EQ(sent.header("Authorization"), "Bearer old-token");
    EXPECT_EQ(sent.header("X-Api-Key"), "key-42");
    // The request is announced before the status and the headers, and the reset comes last, when
    // the proxy must let go of the request.
    EXPECT_EQ(proxy.events, (std::vector<std::string>{"request", "status 200", "headers", "reset"}));
    EXPECT_EQ(proxy.last.at("x-children-next-start"), "b");

    // No user agent: no header of that name. No token: still the scheme, with nothing after it.
    provider.mUserAgent.clear();
    provider.mToken.clear();
    auto request = Get(server.url("/files"));
    EXPECT_EQ(SendOnWorker(request, proxy, provider), kResultSuccess);
    EXPECT_EQ(request->GetHeaderField("Authorization"), "Bearer ");
    const auto bare = server.requests().at(1);
    EXPECT_FALSE(bare.header("User-Agent"));
    ASSERT_TRUE(bare.header("Authorization"));
    // Only the scheme is compared at the server. HTTP gives no meaning to whitespace around a
    // field value, so the trailing blank checked on the request above need not arrive.
    EXPECT_EQ(bare.header("Authorization")->rfind("Bearer", 0), 0u);
}

TEST_F(RequestProtocolTest, StatusesAndTransportFailuresMapToTheClientsResults) {
    // The results are written as numbers, so renumbering a constant fails the test too. 401 is not
    // in this table because it starts a refresh, which has its own test below.
    const struct {
        int status;
        Result result;
    } cases[] = {{200, 0},   {201, 0},   {204, 0},   {202, 111}, {304, 100}, {400, 102}, {403, 103},
                 {404, 104}, {406, 105}, {409, 110}, {412, 107}, {500, 106}, {408, 3},   {413, 3},
                 {503, 3},   {507, 3}};
    for (const auto& c : cases) {
        const std::string path = "/s" + std::to_string(c.status);
        // HTTP allows no body in a 204 or 304 reply, so these two are sent empty.
        server.route(path, Answer::text(c.status, c.status == 304 || c.status == 204 ? "" : "body"));
        RecordingProxy statusProxy;
        EXPECT_EQ(SendOnWorker(Get(server.url(path)), statusProxy, provider), c.result) << c.status;
        // Entry 0 is the request itself, so the status stands at index 1.
        EXPECT_EQ(statusProxy.events.at(1), "status " + std::to_string(c.status));
    }
    EXPECT_EQ(provider.mRefreshes, 0);

    // Nobody listens: the raw transport result goes to the proxy, its mapping comes back.
    const std::string refused = "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/x";
    EXPECT_EQ(SendOnWorker(Get(refused), proxy, provider), kResultCannotReachHost);
    EXPECT_EQ(proxy.events, (std::vector<std::string>{"request", "status 1004", "reset"}));

    // Calls the mapping directly, without a transfer. 1004 gives 52, the result of the refused
    // connection above; 1006 and 401 share 101, while 302 and 0 end as 3, like 408 or 503 in the
    // first table.
    const struct {
        assetra::network::HttpResult answer;
        Result result;
    } transport[] = {{1000, 3}, {1001, 2}, {1002, 50}, {1003, 51}, {1004, 52}, {1005, 53}, {1006, 101}, {401, 101},
                     {302, 3},  {0, 3}};
    for (const auto& c : transport) EXPECT_EQ(ResultFromHttpResult(c.answer), c.result) << c.answer;
}

TEST_F(RequestProtocolTest, ARefusedTokenIsRefreshedOnceAndTheRequestSentOnceMore) {
    // At most two sends are made. With 401 twice, the second refusal asks for another refresh but
    // sends nothing more: two sends, two refresh calls. When the refresh fails, the scripted 200
    // is never fetched and the old token stays. After a successful refresh the second answer is
    // final, so a 404 is reported as not found.
    const struct {
        std::vector<int> statuses;
        std::deque<bool> refreshes;
        Result result;
        std::size_t sends;
        int refreshCalls;
        const char* lastToken;
    } cases[] = {
        {{401, 200}, {true}, kResultSuccess, 2, 1, "Bearer new-token"},
        {{401, 401}, {true, true}, kResultNotAuthorized, 2, 2, "Bearer new-token"},
        {{401, 200}, {false}, kResultNotAuthorized, 1, 1, "Bearer old-token"},
        {{401, 404}, {true}, kResultNotFound, 2, 1, "Bearer new-token"},
    };
    int round = 0;
    for (const auto& c : cases) {
        // A path for each case keeps answers that were not used, such as the 200 after a failed
        // refresh, away from the next case.
        const std::string path = "/r" + std::to_string(round++);
        std::vector<Answer> answers;
        for (int status : c.statuses) answers.push_back(Answer::text(status, "x"));
        server.routeSequence(path, answers);
        ScriptedResourceProvider scripted;
        scripted.mRefreshAnswers = c.refreshes;
        RecordingProxy caseProxy;
        // The server's record runs on through all cases, so the sends of one case are counted from
        // here.
        const std::size_t before = server.requests().size();
        EXPECT_EQ(SendOnWorker(Get(server.url(path)), caseProxy, scripted), c.result) << path;
        const auto requests = server.requests();
        EXPECT_EQ(requests.size() - before, c.sends) << path;
        EXPECT_EQ(scripted.mRefreshes, c.refreshCalls) << path;
        EXPECT_EQ(requests.back().header("Authorization"), c.lastToken) << path;
        EXPECT_EQ(caseProxy.events.front(), "request");
        EXPECT_EQ(caseProxy.events.back(), "reset");
    }
}

TEST_F(RequestProtocolTest, EntityTagsAreQuotedOnce) {
    // A bare tag gains quotes and a quoted one is not quoted again: abc goes out as "abc", while
    // "q" stays as it is.
    const struct {
        ETagKind kind;
        const char* tag;
        const char* header;
        const char* value;
    } cases[] = {
        {kETagMatch, "abc", "If-Match", "\"abc\""},
        {kETagNoneMatch, "abc", "If-None-Match", "\"abc\""},
        {kETagMatch, "\"q\"", "If-Match", "\"q\""},
        {kETagMatch, "W/\"w\"", "If-Match", "\"W/\"w\"\""},
    };
    for (const auto& c : cases) {
        auto request = HttpRequest::Create();
        AddEtag(request, c.kind, c.tag);
        EXPECT_EQ(request->GetHeaderField(c.header), c.value) << c.tag;
    }
    auto request = HttpRequest::Create();
    // An empty tag adds no header at all, which leaves the request unconditional.
    AddEtag(request, kETagMatch, "");
    AddEtag(request, kETagNoneMatch, "");
    EXPECT_TRUE(request->GetHeaderFields()->empty());
    AddEtag(nullptr, kETagMatch, "abc");  // nothing to stamp
}

TEST_F(RequestProtocolTest, RepliesParseAsJsonOrFail) {
    // Starts out non-null, so the check after the empty reply proves that ParseValue clears the
    // value.
    std::shared_ptr<const assetra::serialize::JsonValue> value = std::make_shared<assetra::serialize::JsonValue>();
    // Empty text is a success without a value, so a caller has to test the pointer even when the
    // result is kResultSuccess.
    EXPECT_EQ(ParseValue("", value), kResultSuccess);
    EXPECT_FALSE(value);
    EXPECT_EQ(ParseValue(R"({"children": [{"name": "a"}]})", value), kResultSuccess);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetMap().at("children").GetList().size(), 1u);
    // Three ways to fail: text cut off in the middle, text that is no JSON, and a complete value
    // with something after it. The value from the good reply above must be gone after the first of
    // them.
    for (const char* bad : {R"({"children": [{"name": )", "not json", "{} trailing"}) {
        EXPECT_EQ(ParseValue(bad, value), kResultFailed) << bad;
        EXPECT_FALSE(value) << bad;
    }
    // Nesting is allowed to 500 levels below the root, no further; lists have no length limit.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 501 brackets are the root list and 500 levels below it, the deepest that is accepted; 502 is
    // one level too many.
    EXPECT_EQ(ParseValue(nested(501), value), kResultSuccess);
    EXPECT_EQ(ParseValue(nested(502), value), kResultFailed);
    std::string longList = "[0";
    // Makes 100001 elements, the leading 0 and 100000 more, all on one level.
    for (int i = 0; i < 100000; ++i) longList += ",0";
    EXPECT_EQ(ParseValue(longList + "]", value), kResultSuccess);
}

TEST_F(RequestProtocolTest, OnlyTheExactVirusSentenceMarksAnInfectedUpload) {
    // Status and body must both match. The same sentence with status 400 does not count, nor does
    // a 403 whose body has a trailing newline or a capital letter.
    const struct {
        int status;
        const char* body;
        bool infected;
    } cases[] = {
        {403, "upload content is infected", true},
        {403, "upload content is infected\n", false},
        {403, "Upload content is infected", false},
        {400, "upload content is infected", false},
        {403, "", false},
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string path = "/v" + std::to_string(round++);
        server.route(path, Answer::text(c.status, c.body));
        // The request is kept in a variable because the response is read from it after Send has
        // returned.
        auto request = Get(server.url(path));
        SendOnWorker(request, proxy, provider);
        EXPECT_EQ(VirusDetected(request->GetResponse()), c.infected) << c.body;
    }
    EXPECT_FALSE(VirusDetected(nullptr));
}

TEST_F(RequestProtocolTest, TheDummyProxyKeepsOnlyTheLastHeaders) {
    DummyTaskProxy dummy;
    EXPECT_FALSE(dummy.GetResponseHeaders());
    server.route("/h", Answer::text(200, "", {{"ETag", "\"1\""}}));
    EXPECT_EQ(SendOnWorker(Get(server.url("/h")), dummy, provider), kResultSuccess);
    // Send ends by resetting the request on its proxy; the headers have to survive that, since
    // they are read only afterwards.
    ASSERT_TRUE(dummy.GetResponseHeaders());
    EXPECT_EQ(dummy.GetResponseHeaders()->at("etag"), "\"1\"");
}

// The whole road on a real connection: workers refused with the old token wait while the main thread
// asks the account layer once.
class TokenRefreshRoadTest : public testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        tokens = std::make_shared<ScriptedTokenProvider>("old-token");
        // Both refusals are held back until both requests are in, so the two workers are refused together.
        server.setHandler([this](const test_http::RecordedRequest& request) {
            // A request with the renewed token is answered at once and never enters the wait
            // below.
            if (request.header("Authorization") != "Bearer old-token") return Answer::text(200, "{}");
            std::unique_lock lock(mutex);
            ++refused;
            changed.notify_all();
            // The first refusal raises the count to 1 and waits; the second makes it 2 and wakes
            // it, and both get their 401. The time limit keeps a missing second request from
            // blocking the server for good.
            changed.wait_for(lock, std::chrono::seconds(20), [this] { return refused >= 2; });
            return Answer::text(401, "");
        });
        connection = Connection::Create(tokens, server.url(""), "key-42", nullptr, nullptr, nullptr);
        // Two workers are needed because each is blocked inside its own request. With one, the
        // second request could not arrive while the first is held back.
        connection->GetQueue()->SetMaximumPoolSize(2);
    }
    void TearDown() override {
        // A test may have terminated the connection already, so Terminate has to accept a second
        // call.
        connection->Terminate();
        loop.resetForTesting();
    }

    std::shared_ptr<ScriptedNetworkTask> Fetch(const std::string& path) {
        // The path is captured by value because the body runs on a worker, possibly after Fetch
        // has returned.
        auto task = ScriptedNetworkTask::Make([path](ScriptedNetworkTask& self, ResourceProvider& provider) {
            auto request = provider.CreateRequest();
            request->SetUrl(provider.GetBaseUrl() + path);
            return Send(request, self, provider);
        });
        EXPECT_TRUE(task->ScheduleTask(connection));
        return task;
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    test_http::LoopbackServer server;
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex and not reset within a test: from the second refusal on, a request with the
    // old token is refused without waiting.
    int refused = 0;
    std::shared_ptr<ScriptedTokenProvider> tokens;
    // Declared last and so destroyed first, while the token source and the server still exist.
    std::shared_ptr<Connection> connection;
};

TEST_F(TokenRefreshRoadTest, TwoWorkersRefusedTogetherShareOneRefreshAndBothSucceed) {
    std::vector<std::string> lines;
    ns::SystemLogSink previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    auto first = Fetch("/files/a");
    auto second = Fetch("/files/b");
    // The refresh is asked for on the main thread, so the loop must run before a pending request
    // can appear.
    loop.runUntil([&] { return tokens->HasPending(); });
    // Answer stores the new token before it calls the completion, so workers released by it
    // already read the new one.
    tokens->Answer(true, "new-token");
    loop.runUntil([&] { return first->Finalisations() == 1 && second->Finalisations() == 1; });
    // Restored before the checks, because a failing ASSERT leaves the test early and the sink
    // would then point to a destroyed vector.
    ns::setSystemLogSinkForTesting(previous);

    EXPECT_EQ(tokens->Requests(), 1);
    EXPECT_EQ(first->GetResult(), kResultSuccess);
    EXPECT_EQ(second->GetResult(), kResultSuccess);
    const auto requests = server.requests();
    // Two requests refused with the old token and two sent again with the new one.
    ASSERT_EQ(requests.size(), 4u);
    int renewed = 0;
    for (const auto& request : requests) renewed += request.header("Authorization") == "Bearer new-token";
    EXPECT_EQ(renewed, 2);
    // Neither secret reached the log.
    for (const std::string& line : lines) {
        // The word token is part of both the old and the new secret, so one search covers the two.
        EXPECT_EQ(line.find("token"), std::string::npos) << line;
        EXPECT_EQ(line.find("key-42"), std::string::npos) << line;
    }
}

TEST_F(TokenRefreshRoadTest, TerminatingDuringTheRefreshReleasesBothWorkers) {
    auto first = Fetch("/files/a");
    auto second = Fetch("/files/b");
    loop.runUntil([&] { return tokens->HasPending(); });
    // At this point both workers have been refused and the token source still holds the unanswered
    // request. Nothing but the termination can release them.
    connection->Terminate();
    loop.runUntil([&] { return first->Performed() && second->Performed(); });
    loop.runUntilIdle();
    for (const auto& task : {first, second}) {
        // Either result is right: the worker may see the refresh fail first, or the cancel that
        // comes with the termination.
        EXPECT_TRUE(task->GetResult() == kResultNotAuthorized || task->GetResult() == kResultCancelled)
            << task->GetResult();
        EXPECT_LE(task->Finalisations(), 1);
    }
    // The token source still holds the completion, so calling it after the termination must be
    // harmless.
    tokens->Answer(true, "new-token");  // the late answer changes nothing
    loop.runUntilIdle();
    // Only the two refused requests were sent; a third would mean that a worker tried again after
    // the termination.
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
