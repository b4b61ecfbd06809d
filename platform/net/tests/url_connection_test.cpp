#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/http_date.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"
#include "platform/net/tests/recording_delegate.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using net_test::LoadLog;
using net_test::RecordingDelegate;
using test_http::Answer;
using test_http::LoopbackServer;

class URLConnectionTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    net::URLRequest request(const std::string& text, double timeout = 10) {
        auto url = net::URL::URLWithString(text);
        EXPECT_TRUE(url) << text;
        return net::URLRequest(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, timeout);
    }

    // Starts the load and runs the main loop until it has ended.
    std::shared_ptr<LoadLog> load(const net::URLRequest& request) {
        auto log = std::make_shared<LoadLog>();
        auto delegate = std::make_shared<RecordingDelegate>(log);
        auto connection = net::URLConnection::connectionWithRequest(request, delegate);
        EXPECT_TRUE(net_test::runMainLoopUntil([&] { return log->ended; }));
        // Nothing may follow the end.
        net_test::runMainLoopFor(0.05);
        return log;
    }

    // Three pieces far enough apart for a test to act between them.
    static Answer slowPieces() {
        Answer pieces;
        pieces.bodyPieces = {"first", "second", "third"};
        pieces.delayBetweenPieces = 0.1;
        return pieces;
    }

    LoopbackServer server;
};

TEST_F(URLConnectionTest, CallsBackInThePlatformsOrder) {
    Answer pieces = Answer::text(200, "");
    pieces.bodyPieces = {"abc", "def", "ghi"};
    pieces.delayBetweenPieces = 0.05;
    pieces.headers = {{"X-Thing", "one"}, {"x-thing", "two"}};
    server.route("/pieces", pieces);
    server.route("/not-modified", Answer::text(304, ""));
    server.route("/broken", Answer::text(500, "oops"));
    server.route("/moved", Answer::redirect(302, "/final"));
    server.route("/final", Answer::text(200, "done"));
    Answer cut = Answer::text(200, "");
    cut.bodyPieces = {"12345", "67890"};
    cut.delayBetweenPieces = 0.05;
    cut.cutAfterPieces = 1;
    server.route("/cut", cut);
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    Answer stalls = Answer::text(200, "");
    stalls.bodyPieces = {"early", "late"};
    stalls.delayBetweenPieces = 3.0;
    server.route("/stalls", stalls);
    Answer trickles = Answer::text(200, "");
    trickles.bodyPieces = {"a", "b", "c", "d", "e"};
    trickles.delayBetweenPieces = 0.15;
    server.route("/trickles", trickles);
    server.route("/to-ftp", Answer::redirect(302, "ftp://127.0.0.1/file"));
    server.route("/loop", Answer::redirect(302, "/loop"));

    struct Case {
        std::string url;
        double timeout;
        std::vector<std::string> events;
        std::string body;
    };
    std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/";
    const Case cases[] = {
        {server.url("/pieces"), 10, {"response 200", "data", "finish"}, "abcdefghi"},
        {server.url("/not-modified"), 10, {"response 304", "finish"}, ""},
        {server.url("/broken"), 10, {"response 500", "data", "finish"}, "oops"},
        {server.url("/moved"), 10, {"response 200", "data", "finish"}, "done"},
        {server.url("/cut"), 10, {"response 200", "data", "fail -1005"}, "12345"},
        {server.url("/silent"), 0.3, {"fail -1001"}, ""},
        // The timeout is for silence, not for the whole load.
        // A second of silence allowed: the first piece must come in time even on a busy machine.
        {server.url("/stalls"), 1.0, {"response 200", "data", "fail -1001"}, "early"},
        {server.url("/trickles"), 0.6, {"response 200", "data", "finish"}, "abcde"},
        {refused, 10, {"fail -1004"}, ""},
        {"ftp://127.0.0.1/file", 10, {"fail -1002"}, ""},
        {"file:///etc/hostname", 10, {"fail -1002"}, ""},
        {server.url("/to-ftp"), 10, {"fail -1002"}, ""},
        {server.url("/loop"), 10, {"fail -1007"}, ""},
        // TLS spoken to a plain HTTP server.
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/pieces", 10, {"fail -1200"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto log = load(request(c.url, c.timeout));
        EXPECT_EQ(log->events, c.events);
        EXPECT_EQ(log->body, c.body);
        EXPECT_FALSE(log->offMainThread);
        if (log->error) {
            EXPECT_EQ(log->error->domain(), ns::NSURLErrorDomain);
            EXPECT_FALSE(log->error->localizedDescription().empty());
        }
    }
}

TEST_F(URLConnectionTest, ResponseCarriesStatusHeadersAndFinalURL) {
    Answer pieces = Answer::text(200, "");
    pieces.bodyPieces = {"abc", "def", "ghi"};
    pieces.delayBetweenPieces = 0.05;
    pieces.headers = {{"X-Thing", "one"}, {"x-thing", "two"}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}};
    server.route("/final", pieces);
    server.route("/start", Answer::redirect(301, server.url("/final")));

    auto log = load(request(server.url("/start")));
    ASSERT_TRUE(log->response);
    EXPECT_EQ(log->response->statusCode(), 200);
    EXPECT_EQ(log->response->url().absoluteString(), server.url("/final"));
    EXPECT_EQ(log->response->valueForHTTPHeaderField("X-THING"), "one, two");
    EXPECT_EQ(log->response->expectedContentLength(), 9);
    EXPECT_EQ(net::dateFromHTTPDateString(*log->response->valueForHTTPHeaderField("last-modified")),
              ns::Date::fromUnixTime(784111777));
    EXPECT_GE(log->dataCallbacks, 2);  // the pieces came apart
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].target, "/final");
}

TEST_F(URLConnectionTest, SendsTheRequestAsMade) {
    server.route("/post", Answer::text(201, "made"));
    auto req = request(server.url("/post?x=1"));
    req.setHTTPMethod("POST");
    req.setValueForHTTPHeaderField("application/json", "Content-Type");
    req.setValueForHTTPHeaderField(net::httpDateString(ns::Date::fromUnixTime(784111777)), "If-Modified-Since");
    req.addValueForHTTPHeaderField("a", "X-List");
    req.addValueForHTTPHeaderField("b", "x-list");
    req.setHTTPBody(ns::Data{'{', '}'});
    req.setValueForHTTPHeaderField("1", "Content-length");  // wrong: the body's own length is sent

    auto log = load(req);
    // Upload progress may be reported before or after the response; it is there, and the rest is in order.
    auto sent = std::ranges::find(log->events, "sent");
    ASSERT_NE(sent, log->events.end());
    log->events.erase(sent);
    EXPECT_EQ(log->events, (std::vector<std::string>{"response 201", "data", "finish"}));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/post?x=1");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.header("If-Modified-Since"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(seen.header("X-List"), "a, b");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_EQ(seen.header("Content-Length"), "2");
}

TEST_F(URLConnectionTest, RefusesAServerCertificateNoTrustStoreKnows) {
    LoopbackServer tlsServer(test_http::Transport::UntrustedTLS);
    tlsServer.route("/x", Answer::text(200, "x"));
    auto log = load(request(tlsServer.url("/x")));
    EXPECT_EQ(log->events, (std::vector<std::string>{"fail -1202"}));
    EXPECT_TRUE(tlsServer.requests().empty());
}

TEST_F(URLConnectionTest, CredentialsStayWithTheServerTheyWereMeantFor) {
    LoopbackServer other;
    other.route("/landing", Answer::text(200, "elsewhere"));
    server.route("/away", Answer::redirect(302, other.url("/landing")));
    server.route("/here", Answer::redirect(302, "/landing"));
    server.route("/landing", Answer::text(200, "home"));
    for (const char* path : {"/away", "/here"}) {
        auto req = request(server.url(path));
        req.setValueForHTTPHeaderField("Bearer secret-token", "Authorization");
        EXPECT_EQ(load(req)->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    }
    auto elsewhere = other.requests();
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_FALSE(elsewhere[0].header("Authorization"));
    auto home = server.requests();
    ASSERT_EQ(home.size(), 3u);
    EXPECT_EQ(home[2].target, "/landing");
    EXPECT_EQ(home[2].header("Authorization"), "Bearer secret-token");
}

TEST_F(URLConnectionTest, RefusesHeaderInjectionBeforeSendingAnything) {
    server.route("/x", Answer::text(200, "x"));
    const std::pair<std::string, std::string> fields[] = {
        {"X-Note", "a\nInjected: yes"},
        {"Authorization", "Bearer secret-token\r\nX-Other: 1"},
        {"X-Nul", std::string("a\0b", 3)},
        {"Bad Name", "value"},
        {"X-Bad:Name", "value"},
    };
    for (const auto& [name, value] : fields) {
        SCOPED_TRACE(name);
        auto req = request(server.url("/x"));
        req.setValueForHTTPHeaderField(value, name);
        auto log = load(req);
        EXPECT_EQ(log->events, (std::vector<std::string>{"fail -1000"}));
        ASSERT_TRUE(log->error);
        EXPECT_EQ(log->error->localizedDescription().find("secret"), std::string::npos);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLConnectionTest, ErrorsNameTheURLWithoutItsTokens) {
    std::string port = std::to_string(LoopbackServer::unusedPort());
    std::string refused = "http://user:pw-secret@127.0.0.1:" + port + "/path?access_token=q-secret";
    auto req = request(refused);
    req.setValueForHTTPHeaderField("Bearer h-secret", "Authorization");
    auto log = load(req);
    ASSERT_TRUE(log->error);
    EXPECT_EQ(log->error->code(), net::NSURLErrorCannotConnectToHost);
    const auto& info = log->error->userInfo();
    EXPECT_TRUE(info.count(net::kCurlErrorTextKey));
    EXPECT_TRUE(info.count(net::kCurlErrorCodeKey));
    EXPECT_EQ(info.at(net::NSURLErrorFailingURLStringErrorKey).stringValue(), "http://127.0.0.1:" + port + "/path");
    for (const auto& [key, value] : info) {
        EXPECT_EQ(value.stringValue().find("secret"), std::string::npos) << key;
    }
}

TEST_F(URLConnectionTest, CancelBeforeTheResponseSilencesTheConnection) {
    Answer slow = Answer::text(200, "late");
    slow.delayBeforeHeaders = 0.3;
    server.route("/slow", slow);
    auto log = std::make_shared<LoadLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    auto connection = net::URLConnection::connectionWithRequest(request(server.url("/slow")), delegate);
    ASSERT_TRUE(server.waitForRequests(1, 5));
    connection->cancel();
    connection->cancel();
    net_test::runMainLoopFor(0.6);
    EXPECT_TRUE(log->events.empty());
}

TEST_F(URLConnectionTest, CancelMidBodyStopsAllCallbacks) {
    server.route("/pieces", slowPieces());
    auto log = std::make_shared<LoadLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    delegate->onData = [](const net::URLConnectionPtr& connection) { connection->cancel(); };
    auto connection = net::URLConnection::connectionWithRequest(request(server.url("/pieces")), delegate);
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return log->dataCallbacks > 0; }));
    net_test::runMainLoopFor(0.5);
    EXPECT_EQ(log->events, (std::vector<std::string>{"response 200", "data"}));
    EXPECT_EQ(log->body, "first");
}

TEST_F(URLConnectionTest, ReleasedDelegateIsNeverCalled) {
    server.route("/pieces", slowPieces());
    auto log = std::make_shared<LoadLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    // The caller keeps no reference to the connection: it runs on its own until it ends.
    net::URLConnection::connectionWithRequest(request(server.url("/pieces")), delegate);
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return log->dataCallbacks > 0; }));
    delegate.reset();
    net_test::runMainLoopFor(0.5);
    EXPECT_EQ(log->events, (std::vector<std::string>{"response 200", "data"}));
}

TEST_F(URLConnectionTest, ConnectionsRunSideBySide) {
    Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    server.route("/fast", Answer::text(200, "fast"));
    auto silentLog = std::make_shared<LoadLog>();
    auto fastLog = std::make_shared<LoadLog>();
    auto silentDelegate = std::make_shared<RecordingDelegate>(silentLog);
    auto fastDelegate = std::make_shared<RecordingDelegate>(fastLog);
    auto silentConnection = net::URLConnection::connectionWithRequest(request(server.url("/silent")), silentDelegate);
    ASSERT_TRUE(server.waitForRequests(1, 5));
    auto fastConnection = net::URLConnection::connectionWithRequest(request(server.url("/fast")), fastDelegate);
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return fastLog->ended; }));
    EXPECT_EQ(fastLog->body, "fast");
    EXPECT_TRUE(silentLog->events.empty());
    silentConnection->cancel();
}

TEST_F(URLConnectionTest, StartsOnlyWhenAsked) {
    server.route("/x", Answer::text(200, "x"));
    auto log = std::make_shared<LoadLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    auto connection = net::URLConnection::make(request(server.url("/x")), delegate);
    net_test::runMainLoopFor(0.1);
    EXPECT_TRUE(server.requests().empty());
    connection->start();
    connection->start();
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return log->ended; }));
    EXPECT_EQ(log->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
