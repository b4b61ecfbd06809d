// Exchanges that end without an answer, or whose answer cannot be kept, and the results they give.
#include <gtest/gtest.h>

#include "assetkit/core/network/detail/http/iosx_http_request_impl.h"
#include "assetkit/core/network/detail/http/url_error_result.h"
#include "assetkit/core/network/tests/http_test_support.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/system_log.h"
#include "platform/net/url_error.h"
#include "testing/http_server/loopback_http_server.h"
#include "testing/thread_gate.h"

namespace {

using assetra::network::HttpRequest;
using assetra::network::HttpResult;
using assetra::network::HttpResultForURLError;
using assetra::network::kHttpResultCancelled;
using assetra::network::kHttpResultCannotReachHost;
using assetra::network::kHttpResultConnectionLost;
using assetra::network::kHttpResultFailed;
using assetra::network::kMaximumInMemoryBodySize;
using http_test::RecordingObserver;
using http_test::MakeRequest;
using http_test::SendOnWorker;
using test_http::Answer;
using test_http::LoopbackServer;

// The token contains the word "secret", which the log checks below search for: a line that quoted
// this header would be found by it.
std::shared_ptr<HttpRequest> AuthorizedRequest(const std::string& url, std::shared_ptr<RecordingObserver> observer) {
    auto request = MakeRequest(url, observer);
    request->SetHeaderField("Authorization", "Bearer secret-token");
    return request;
}

// Collects the system log's lines for the life of the capture.
class LogCapture {
public:
    // The sink holds a pointer to this object. The mutex member makes the class impossible to copy
    // or move, so that pointer stays right until the destructor takes the sink away.
    LogCapture() {
        ns::setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mMutex);
            mLines.push_back(line);
        });
    }
    // Runs before the members are destroyed, so the sink is removed while the mutex and the lines
    // it uses still exist.
    ~LogCapture() { ns::setSystemLogSinkForTesting(nullptr); }
    std::vector<std::string> Lines() {
        // Requests are sent on a worker thread, so a line may be logged while the test reads. The
        // copy is made under the lock and can then be walked without it.
        std::lock_guard lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// The codes from -1200 to -1206 all give 1003, and their neighbours -1199 and -1207 give 1000,
// which pins both ends of the range. The loader's own cancelled code gives 1000 and not 1001: this
// mapping alone does not report a cancel.
TEST(HttpFailure, TransportResultsFollowTheLoadersErrorCodes) {
    const std::pair<long, HttpResult> cases[] = {
        {net::NSURLErrorNotConnectedToInternet, 1002},
        {net::NSURLErrorNetworkConnectionLost, 1003},
        {-1200, 1003}, {-1201, 1003}, {-1202, 1003}, {-1203, 1003}, {-1204, 1003}, {-1205, 1003}, {-1206, 1003},
        {-1207, 1000}, {-1199, 1000},
        {net::NSURLErrorTimedOut, 1004},
        {net::NSURLErrorCannotFindHost, 1004},
        {net::NSURLErrorCannotConnectToHost, 1004},
        {-1018, 1005},
        {net::NSURLErrorUserCancelledAuthentication, 1006},
        {net::NSURLErrorCancelled, 1000},
        {net::NSURLErrorBadURL, 1000},
        {net::NSURLErrorUnsupportedURL, 1000},
        {net::NSURLErrorHTTPTooManyRedirects, 1000},
        {net::NSURLErrorDataLengthExceedsMaximum, 1000},
        {net::NSURLErrorCannotCreateFile, 1000},
        {net::NSURLErrorUnknown, 1000},
        {0, 1000},
    };
    for (const auto& [code, result] : cases) EXPECT_EQ(HttpResultForURLError(code), result) << code;
}

// Each case fails at a different point, from an address whose scheme is not HTTP to a body that
// breaks off. The result, the response and the notifications must agree on how far the exchange
// came.
TEST(HttpFailure, ExchangesWithoutAnAnswerGiveTransportResults) {
    LoopbackServer server;
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    Answer cut = Answer::text(200, "");
    cut.bodyPieces = {"first half", "second half"};
    // The server stops after the first piece, 10 of the 21 bytes. The answer has been received by
    // then, so this is the one case that has a response although the exchange failed.
    cut.cutAfterPieces = 1;
    server.route("/cut", cut);
    Answer huge = Answer::text(200, "x");
    // Turned off so that the header written by hand below is the one length the answer states. It
    // claims one byte more than the cap while the body is a single "x": the answer is refused for
    // the length it announces, before the observer hears of it.
    huge.addContentLength = false;
    huge.headers = {{"Content-Length", std::to_string(kMaximumInMemoryBodySize + 1)}};
    server.route("/huge", huge);
    LoopbackServer tls(test_http::Transport::UntrustedTLS);
    tls.route("/x", Answer::text(200, "x"));
    std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/x";

    struct Case {
        std::string url;
        // In seconds. The silent route is the one that has to run into it, so it gets 0.3 and the
        // others a minute.
        double timeout;
        HttpResult result;
        bool answered;  // an answer came before the failure
    };
    const Case cases[] = {
        {server.url("/silent"), 0.3, kHttpResultCannotReachHost, false},
        {refused, 60, kHttpResultCannotReachHost, false},
        {server.url("/cut"), 60, kHttpResultConnectionLost, true},
        {tls.url("/x"), 60, kHttpResultConnectionLost, false},
        {server.url("/huge"), 60, kHttpResultFailed, false},
        {"ftp://127.0.0.1/x", 60, kHttpResultFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto observer = std::make_shared<RecordingObserver>();
        auto request = AuthorizedRequest(c.url, observer);
        request->GetOptions()->SetTimeout(c.timeout);
        EXPECT_EQ(SendOnWorker(request), c.result);
        auto response = request->GetResponse();
        EXPECT_EQ(static_cast<bool>(response), c.answered);
        // The response takes over the final result: for /cut it first carried 200 and ends with
        // 1003, the same value that Send returned.
        if (response) { EXPECT_EQ(response->GetHttpResult(), c.result); }
        // The end is notified even when no answer came, so an observer hears "begin" and "end" for
        // a refused connection.
        std::vector<std::string> expected{"begin"};
        if (c.answered) expected.push_back("response 200");
        expected.push_back("end");
        EXPECT_EQ(observer->Milestones(), expected);
    }
    // The connection is given up while it is being secured, so the request and its token do not
    // reach the server.
    EXPECT_TRUE(tls.requests().empty());
}

// Cancels while the body is arriving, which needs a second thread because Send blocks its caller
// until the exchange is over.
TEST(HttpFailure, ACancelFromAnotherThreadEndsATricklingAnswer) {
    LoopbackServer server;
    Answer trickle = Answer::text(200, "");
    trickle.bodyPieces = {"first", "never"};
    trickle.delayBetweenPieces = 600;  // the server's stop ends the wait
    server.route("/trickle", trickle);

    ThreadGate firstPiece;
    class GateObserver : public RecordingObserver {
    public:
        explicit GateObserver(ThreadGate& gate) : mGate(gate) {}
        void OnDataReceived(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress, double t) override {
            RecordingObserver::OnDataReceived(request, progress, t);
            // Opened at the first piece of the body, after the event is recorded. Whoever waits on
            // the gate then knows that the answer has been received.
            mGate.open();
        }
        ThreadGate& mGate;
    };
    auto observer = std::make_shared<GateObserver>(firstPiece);
    auto request = AuthorizedRequest(server.url("/trickle"), observer);
    HttpResult result = 0;
    // The worker writes result and the test reads it after join, which orders the two, so a plain
    // variable is enough.
    std::thread worker([&] { result = request->Send(); });
    // Without this wait the cancel could come before the answer, and the response checked below
    // might not exist.
    ASSERT_TRUE(firstPiece.wait());
    request->Cancel();
    worker.join();

    EXPECT_EQ(result, kHttpResultCancelled);
    EXPECT_TRUE(request->IsCancelled());
    ASSERT_TRUE(request->GetResponse());
    EXPECT_EQ(request->GetResponse()->GetHttpResult(), kHttpResultCancelled);
    // A cancelled exchange has no "end", unlike the failures above. An observer that frees
    // something at the end has to do so after a cancel by other means.
    EXPECT_EQ(observer->Milestones(), (std::vector<std::string>{"begin", "response 200"}));
}

TEST(HttpFailure, AnAnswerThatCannotBeKeptFailsAndSaysSoWithoutTheToken) {
    LoopbackServer server;
    server.route("/found", Answer::text(200, "the content"));
    LogCapture log;
    auto observer = std::make_shared<RecordingObserver>();
    auto request = AuthorizedRequest(server.url("/found"), observer);
    // The folder does not exist, so the file cannot be created and the 200 turns into a failure.
    std::string file = ns::paths::temporaryDirectory() + "/no-such-folder/answer.bin";
    request->SetResponseBodyFile(file);
    EXPECT_EQ(SendOnWorker(request), kHttpResultFailed);

    // A caller's stream that refuses the bytes fails the same way.
    class RefusingStream : public http_test::MemoryOutputStream {
        // Overridden as a private member, which does no harm: the layer calls it through
        // OutputStream, where it is public.
        bool Write(const std::uint8_t*, std::size_t) override { return false; }
    };
    // Setting a stream drops the file set before, so the same request can be used again and the
    // second failure comes from the stream alone.
    request->SetResponseBodyStream(std::make_shared<RefusingStream>());
    EXPECT_EQ(SendOnWorker(request), kHttpResultFailed);
    ASSERT_TRUE(request->GetResponse());
    EXPECT_EQ(request->GetResponse()->GetHttpResult(), kHttpResultFailed);

    auto lines = log.Lines();
    // Exactly one line for each failed exchange, in the order they were sent: the first names the
    // file's path, the second the stream.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(file), std::string::npos);
    EXPECT_NE(lines[1].find("stream"), std::string::npos);
    for (const auto& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// The body has to be complete before anything goes out, because its length is stated in the
// headers. Each case breaks that in its own way, such as a stream that promises 10 bytes and ends
// after 3.
TEST(HttpFailure, ABodyThatCannotBeReadSendsNothing) {
    LoopbackServer server;
    server.route("/asset", Answer::text(200, "replaced"));
    LogCapture log;
    struct Case {
        const char* name;
        std::function<void(HttpRequest&)> setBody;
    };
    const Case cases[] = {
        {"vanished file", [](HttpRequest& r) { r.SetRequestBodyFile(ns::paths::temporaryDirectory() + "/gone.bin"); }},
        {"folder", [](HttpRequest& r) { r.SetRequestBodyFile(ns::paths::temporaryDirectory()); }},
        {"short stream",
         [](HttpRequest& r) { r.SetRequestBodyStream(std::make_shared<http_test::MemoryInputStream>("abc"), 10); }},
        {"stream past the cap",
         [](HttpRequest& r) {
             // One byte over the cap. The stream itself holds just 3 bytes, so the case costs the
             // test no memory.
             r.SetRequestBodyStream(std::make_shared<http_test::MemoryInputStream>("abc"), kMaximumInMemoryBodySize + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto observer = std::make_shared<RecordingObserver>();
        auto request = AuthorizedRequest(server.url("/asset"), observer);
        request->SetMethod("PUT");
        c.setBody(*request);
        EXPECT_EQ(SendOnWorker(request), kHttpResultFailed);
        EXPECT_FALSE(request->GetResponse());
        // Begun, but never under way: no end.
        EXPECT_EQ(observer->Events(), (std::vector<std::string>{"begin"}));
    }
    // Looked at after all the cases: the route would have answered any request that got through
    // with 200, and the server would have recorded it.
    EXPECT_TRUE(server.requests().empty());
    // The number of lines is left open here; what counts is that none of them quotes the header.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace
