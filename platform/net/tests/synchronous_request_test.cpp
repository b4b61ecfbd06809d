#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using test_http::Answer;
using test_http::LoopbackServer;

struct Outcome {
    std::optional<ns::Data> data;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    double seconds = 0;
};

// Sends the request on a worker thread, as the callers of the synchronous form do.
Outcome sendOnWorker(const net::URLRequest& request, const net::SynchronousRequestOptions& options = {}) {
    Outcome outcome;
    std::thread worker([&] {
        auto start = std::chrono::steady_clock::now();
        outcome.data = net::URLConnection::sendSynchronousRequest(request, &outcome.response, &outcome.error, options);
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    worker.join();
    return outcome;
}

net::URLRequest request(const std::string& text) {
    return net::URLRequest(*net::URL::URLWithString(text));
}

ns::Data randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    ns::Data data(size);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    return data;
}

std::string asString(const ns::Data& data) { return std::string(data.begin(), data.end()); }

TEST(SynchronousRequest, ReturnsTheBodyAndResponse) {
    LoopbackServer server;
    server.route("/x", Answer::text(200, "hello", {{"Content-Type", "text/plain"}}));
    auto outcome = sendOnWorker(request(server.url("/x")));
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(asString(*outcome.data), "hello");
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("content-type"), "text/plain");
    EXPECT_FALSE(outcome.error);
}

TEST(SynchronousRequest, UploadsAFileBodyWholeWithProgress) {
    LoopbackServer server;
    server.route("/temp/ABC", Answer::text(201, ""));
    ns::Data file = randomBytes(3 * 1024 * 1024 + 17, 1);
    std::string path = ns::paths::temporaryDirectory() + "/upload.bin";
    ASSERT_TRUE(ns::writeFileAtomically(path, file));

    auto req = request(server.url("/temp/ABC"));
    req.setHTTPMethod("PUT");
    req.setHTTPBodyFilePath(path);
    req.setValueForHTTPHeaderField("application/octet-stream", "Content-type");
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    net::SynchronousRequestOptions options;
    options.uploadProgress = [&](std::int64_t sent, std::int64_t expected) { progress.emplace_back(sent, expected); };
    auto outcome = sendOnWorker(req, options);

    ASSERT_TRUE(outcome.data) << outcome.error->localizedDescription();
    EXPECT_EQ(outcome.response->statusCode(), 201);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.requests()[0].body, asString(file));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t(file.size()), std::int64_t(file.size())));
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1].first, progress[i].first);
}

TEST(SynchronousRequest, MissingBodyFileFailsBeforeSending) {
    LoopbackServer server;
    auto req = request(server.url("/x"));
    req.setHTTPMethod("PUT");
    req.setHTTPBodyFilePath(ns::paths::temporaryDirectory() + "/absent.bin");
    auto outcome = sendOnWorker(req);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), net::NSURLErrorFileDoesNotExist);
    EXPECT_TRUE(server.requests().empty());
}

TEST(SynchronousRequest, StreamsTheBodyIntoAFileWithProgress) {
    LoopbackServer server;
    Answer pieces;
    for (unsigned i = 0; i < 4; ++i) pieces.bodyPieces.push_back(asString(randomBytes(100'000, 10 + i)));
    pieces.delayBetweenPieces = 0.01;
    server.route("/asset", pieces);
    std::string path = ns::paths::temporaryDirectory() + "/asset.bin";

    net::SynchronousRequestOptions options;
    options.destinationPath = path;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    options.downloadProgress = [&](std::int64_t got, std::int64_t expected) { progress.emplace_back(got, expected); };
    auto outcome = sendOnWorker(request(server.url("/asset")), options);

    ASSERT_TRUE(outcome.data);
    EXPECT_TRUE(outcome.data->empty());
    auto written = ns::readFile(path);
    ASSERT_TRUE(written);
    std::string expected;
    for (const auto& piece : pieces.bodyPieces) expected += piece;
    EXPECT_EQ(asString(*written), expected);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), std::make_pair(std::int64_t(0), std::int64_t(400'000)));
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t(400'000), std::int64_t(400'000)));
}

TEST(SynchronousRequest, AnotherThreadCancels) {
    LoopbackServer server;
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    std::atomic<bool> cancelled = false;
    net::SynchronousRequestOptions options;
    options.isCancelled = [&] { return cancelled.load(); };
    std::thread canceller([&] {
        server.waitForRequests(1, 5);
        cancelled = true;
    });
    auto outcome = sendOnWorker(request(server.url("/silent")), options);
    canceller.join();
    EXPECT_FALSE(outcome.data);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), net::NSURLErrorCancelled);
    EXPECT_LT(outcome.seconds, 4);
}

TEST(SynchronousRequest, SizeCapStopsAnOversizedAnswer) {
    LoopbackServer server;
    std::string big(5000, 'x');
    server.route("/announced", Answer::text(200, big));
    Answer unannounced = Answer::text(200, big);
    unannounced.addContentLength = false;
    unannounced.cutAfterPieces = 1;  // the end of the body is the end of the connection
    server.route("/unannounced", unannounced);
    server.route("/small", Answer::text(200, std::string(1000, 'y')));

    struct Case {
        const char* path;
        bool toFile;
        long error;  // 0: loads
    };
    const Case cases[] = {
        {"/announced", false, net::NSURLErrorDataLengthExceedsMaximum},
        {"/unannounced", false, net::NSURLErrorDataLengthExceedsMaximum},
        {"/announced", true, net::NSURLErrorDataLengthExceedsMaximum},
        {"/unannounced", true, net::NSURLErrorDataLengthExceedsMaximum},
        {"/small", false, 0},
        {"/small", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.toFile ? " to file" : ""));
        auto req = request(server.url(c.path));
        req.setMaximumResponseBodySize(1000);
        net::SynchronousRequestOptions options;
        std::string path = ns::paths::temporaryDirectory() + "/capped.bin";
        if (c.toFile) options.destinationPath = path;
        auto outcome = sendOnWorker(req, options);
        if (c.error) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code(), c.error);
            if (c.toFile) {
                EXPECT_LE(ns::readFile(path).value_or(ns::Data{}).size(), 1000u);
            }
        } else {
            ASSERT_TRUE(outcome.data);
            EXPECT_EQ(c.toFile ? ns::readFile(path)->size() : outcome.data->size(), 1000u);
        }
    }
}

TEST(SynchronousRequest, RefusesTheMainThread) {
    LoopbackServer server;
    server.route("/x", Answer::text(200, "x"));
    ns::ErrorPtr error;
    net::HTTPURLResponsePtr response;
    auto data = net::URLConnection::sendSynchronousRequest(request(server.url("/x")), &response, &error);
    EXPECT_FALSE(data);
    EXPECT_FALSE(response);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSURLErrorDomain);
    EXPECT_TRUE(server.requests().empty());
}

TEST(SynchronousRequest, TimesOutOnASilentServer) {
    LoopbackServer server;
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    auto req = request(server.url("/silent"));
    req.setTimeoutInterval(0.3);
    auto outcome = sendOnWorker(req);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), net::NSURLErrorTimedOut);
    EXPECT_LT(outcome.seconds, 3);
}

TEST(SynchronousRequest, AStatedLengthGivesWayToTheBodysOwn) {
    LoopbackServer server;
    server.setHandler([](const test_http::RecordedRequest&) { return Answer::text(200, "ok"); });
    struct Case {
        const char* method;
        std::string body;
        std::optional<std::string> stated;
        std::optional<std::string> sent;
    };
    const Case cases[] = {
        {"GET", "", "5", "0"},
        {"GET", "", std::nullopt, std::nullopt},
        {"PUT", "", "12", "0"},
        {"PUT", "abc", "99", "3"},
        {"DELETE", "", "7", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.stated.value_or("unstated"));
        auto req = request(server.url("/x"));
        req.setHTTPMethod(c.method);
        if (!c.body.empty()) req.setHTTPBody(ns::Data(c.body.begin(), c.body.end()));
        if (c.stated) req.setValueForHTTPHeaderField(*c.stated, "content-length");
        auto outcome = sendOnWorker(req);
        ASSERT_TRUE(outcome.data);
        const auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.header("Content-Length"), c.sent);
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST(SynchronousRequest, HandsTheResponseAndThenEachPieceToTheCaller) {
    LoopbackServer server;
    Answer pieces = Answer::text(201, "");
    pieces.bodyPieces = {"abc", "def", "ghi"};
    pieces.headers = {{"X-Thing", "one"}};
    server.route("/pieces", pieces);

    std::vector<std::string> events;
    net::SynchronousRequestOptions options;
    options.didReceiveResponse = [&](const net::HTTPURLResponsePtr& response) {
        events.push_back("response " + std::to_string(response->statusCode()) + " " +
                         response->valueForHTTPHeaderField("x-thing").value_or(""));
    };
    std::string streamed;
    options.receiveBodyPiece = [&](const std::uint8_t* bytes, std::size_t length) {
        events.push_back("piece");
        streamed.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    };
    auto outcome = sendOnWorker(request(server.url("/pieces")), options);
    ASSERT_TRUE(outcome.data);
    EXPECT_TRUE(outcome.data->empty());  // the caller has it all
    EXPECT_EQ(streamed, "abcdefghi");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "response 201 one");
    EXPECT_TRUE(std::all_of(events.begin() + 1, events.end(), [](const std::string& e) { return e == "piece"; }));

    // A caller that cannot take a piece stops the load.
    options.receiveBodyPiece = [](const std::uint8_t*, std::size_t) { return false; };
    outcome = sendOnWorker(request(server.url("/pieces")), options);
    EXPECT_FALSE(outcome.data);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), net::NSURLErrorCannotWriteToFile);
}

}  // namespace

namespace {

// The test server's own scripting, as later tests rely on it.
TEST(LoopbackServer, AnswersInTurnAndHandsTheRestToItsHandler) {
    LoopbackServer server;
    server.routeSequence("/turns", {Answer::text(503, "busy"), Answer::text(200, "ready")});
    server.setHandler([&server](const test_http::RecordedRequest& request) {
        // A handler may look at the server itself.
        return Answer::text(200, request.method + " " + request.target + " #" + std::to_string(server.requests().size()));
    });
    std::vector<std::pair<int, std::string>> answers;
    for (const char* path : {"/turns", "/turns", "/turns?again", "/other?q=1"}) {
        auto outcome = sendOnWorker(request(server.url(path)));
        ASSERT_TRUE(outcome.data);
        answers.emplace_back(outcome.response->statusCode(), asString(*outcome.data));
    }
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{
                           {503, "busy"}, {200, "ready"}, {200, "ready"}, {200, "GET /other?q=1 #4"}}));
    EXPECT_EQ(server.requests()[2].path(), "/turns");
}

}  // namespace

namespace {

TEST(SynchronousRequestProxy, AManualProxyCarriesOtherHostsAndLoopbackStaysDirect) {
    LoopbackServer proxy;
    proxy.setHandler([](const test_http::RecordedRequest&) { return Answer::text(200, "via proxy"); });
    // A host that is never resolved: the proxy is asked for it.
    auto viaProxy = request("http://files.example.invalid/doc?x=1");
    viaProxy.setProxy(proxy.url("").substr(std::string("http://").size()));
    Outcome outcome = sendOnWorker(viaProxy);
    ASSERT_TRUE(outcome.data) << (outcome.error ? outcome.error->localizedDescription() : "");
    EXPECT_EQ(std::string(outcome.data->begin(), outcome.data->end()), "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, "http://files.example.invalid/doc?x=1");

    LoopbackServer direct;
    direct.route("/here", Answer::text(200, "direct"));
    auto loopback = request(direct.url("/here"));
    loopback.setProxy("127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()));
    outcome = sendOnWorker(loopback);
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(std::string(outcome.data->begin(), outcome.data->end()), "direct");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(SynchronousRequestProxy, ARateCapSlowsTheAnswer) {
    LoopbackServer server;
    server.route("/big", Answer::text(200, std::string(512 * 1024, 'b')));
    auto capped = request(server.url("/big"));
    capped.setMaximumReceiveBytesPerSecond(1024 * 1024);
    Outcome outcome = sendOnWorker(capped);
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(outcome.data->size(), 512u * 1024u);
    // Half a second at the cap; only the lower bound is safe to check on a busy machine.
    EXPECT_GE(outcome.seconds, 0.25);
}

}  // namespace
