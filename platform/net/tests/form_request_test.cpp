/*
 * Runs form requests against a real HTTP server on the loopback interface and checks what the
 * completion receives and what the server was sent. Completions arrive through the main run loop,
 * so each test starts a request and then drives that loop until the recorded call count rises. The
 * run loop and the request timeout are shared by the whole process, which is why the fixture
 * resets them around the tests.
 */
#include <gtest/gtest.h>

#include "platform/net/form_request.h"
#include "platform/net/tests/recording_delegate.h"
#include "platform/net/url_error.h"
#include "testing/http_server/key_value_service.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using test_http::Answer;

// What a completion was given. The call count tells "not called yet" from "called with nothing"
// and exposes a second call; a status of -1 means that none has been recorded.
struct Result {
    int calls = 0;
    ns::Value reply;
    int status = -1;
    ns::ErrorPtr error;
};

class FormRequestTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    // Restores the timeout here as well, because a failed ASSERT leaves a test before its own line
    // that does so.
    void TearDown() override {
        net::FormRequest::setTimeoutInterval(net::FormRequest::kDefaultTimeoutInterval);
        ns::RunLoop::main().resetForTesting();
    }
    // The completion shares ownership of the result, so a call that comes after the test has
    // returned still writes to live memory.
    net::FormRequest::Completion record(std::shared_ptr<Result> result) {
        return [result](const ns::Value& reply, int status, const ns::ErrorPtr& error) {
            ++result->calls;
            result->reply = reply;
            result->status = status;
            result->error = error;
        };
    }
    // The path has to form a valid URL, since the parsed value is dereferenced unchecked.
    net::URL url(const std::string& path) { return *net::URL::URLWithString(server.url(path)); }

    test_http::LoopbackServer server;
};

TEST_F(FormRequestTest, RepliesArriveParsedOrRaw) {
    server.route("/json", Answer::text(201, "{\"a\": [1, 2]}"));
    server.route("/html", Answer::text(500, "<p>no</p>"));
    server.route("/empty", Answer::text(200, ""));
    server.route("/moved", Answer::redirect(302, "/json"));
    struct Case {
        const char* path;
        int status;
        ns::Value reply;
    };
    const std::string html = "<p>no</p>";
    // The status does not decide the form of the reply: JSON arrives parsed, other text as its raw
    // bytes even with status 500, and an empty body as a null value. For "/moved" the 302 itself
    // is expected, not the 201 of "/json" that it points to.
    const std::vector<Case> cases = {
        {"/json", 201, ns::Value(ns::Dictionary{{"a", ns::Array{1, 2}}})},
        {"/html", 500, ns::Value(ns::Data(html.begin(), html.end()))},
        {"/empty", 200, ns::Value()},
        // A redirect is an answer of its own.
        {"/moved", 302, ns::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = std::make_shared<Result>();
        net::FormRequest::GET(url(c.path), {{"USER_AGENT", "Dorvo/1"}}, record(result));
        ASSERT_TRUE(net_test::runMainLoopUntil([&] { return result->calls > 0; }));
        // Keeps the loop running a little longer, so that a wrong second call would be counted.
        net_test::runMainLoopFor(0.05);
        EXPECT_EQ(result->calls, 1);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->reply, c.reply);
        EXPECT_FALSE(result->error);
        EXPECT_EQ(server.requests().back().header("USER_AGENT"), "Dorvo/1");
    }
}

TEST_F(FormRequestTest, PostSendsTheParametersFormEncoded) {
    server.route("/token", Answer::text(200, "{}"));
    auto result = std::make_shared<Result>();
    // The code holds a space, both separators and a non-ASCII letter. If "&" and "=" went out
    // unescaped, "a b&c=d/é" would split into "code" and a fourth field "c", which the count below
    // would catch.
    const ns::Dictionary parameters{{"grant_type", "authorization_code"}, {"code", "a b&c=d/é"}, {"redirect_uri", "http://127.0.0.1:9/x?y"}};
    net::FormRequest::POST(url("/token"), parameters, {}, record(result));
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return result->calls > 0; }));
    const auto sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    // rfind with position 0 is a prefix test, so a charset after the media type is allowed; a
    // missing header gives npos and fails.
    EXPECT_EQ(sent.header("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
    const auto fields = test_http::KeyValueService::formFields(sent.body);
    EXPECT_EQ(fields.size(), 3u);
    for (const auto& [name, value] : parameters) EXPECT_EQ(fields.at(name), value.stringValue());
    EXPECT_EQ(sent.body.find(' '), std::string::npos);
}

TEST_F(FormRequestTest, TransferFailuresAndCancel) {
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    // One byte over the limit, the smallest body that has to be refused.
    server.route("/huge", Answer::text(200, std::string(net::FormRequest::kMaximumReplySize + 1, 'x')));

    net::FormRequest::setTimeoutInterval(0.3);
    auto timedOut = std::make_shared<Result>();
    net::FormRequest::GET(url("/silent"), {}, record(timedOut));
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return timedOut->calls > 0; }));
    ASSERT_TRUE(timedOut->error);
    EXPECT_EQ(timedOut->error->code(), net::NSURLErrorTimedOut);
    // Puts the normal timeout back before the later requests, among them the one whose headers are
    // delayed by 0.2.
    net::FormRequest::setTimeoutInterval(net::FormRequest::kDefaultTimeoutInterval);

    auto huge = std::make_shared<Result>();
    net::FormRequest::GET(url("/huge"), {}, record(huge));
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return huge->calls > 0; }));
    ASSERT_TRUE(huge->error);
    EXPECT_EQ(huge->error->code(), net::NSURLErrorDataLengthExceedsMaximum);

    // A cancelled request never calls back, even once its answer has been sent.
    server.route("/slow", [] {
        Answer a = Answer::text(200, "{}");
        a.delayBeforeHeaders = 0.2;
        return a;
    }());
    auto cancelled = std::make_shared<Result>();
    auto request = net::FormRequest::GET(url("/slow"), {}, record(cancelled));
    // "/silent" and "/huge" were the first two requests, so the third is "/slow": the cancel comes
    // only after the server has received it.
    ASSERT_TRUE(server.waitForRequests(3, 10));
    request->cancel();
    // A second request to the same delayed route serves as the clock. It was sent later with the
    // same delay, so once it completes, the cancelled one has had its time to call back too.
    auto after = std::make_shared<Result>();
    net::FormRequest::GET(url("/slow"), {}, record(after));
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return after->calls > 0; }));
    EXPECT_EQ(cancelled->calls, 0);
    // Cancelling counts as finishing, although the completion was not called.
    EXPECT_TRUE(request->isFinished());
}

}  // namespace
