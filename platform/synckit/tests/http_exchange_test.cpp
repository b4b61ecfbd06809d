// The kit's HTTP exchange against the loopback server: what goes out, where the answer goes, and how
// time-outs, aborts, stops, refusals and rate caps end up.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/synckit/http_socket.h"
#include "testing/http_server/loopback_http_server.h"

namespace synckit {
namespace {

// Drives the kit's HTTP client against servers on the loopback interface and checks both ends of
// each exchange. A test connects a SibSocketProxyHttp with ConnectHttp, then passes one SibHttpTxn
// per request to Send, all inside onWorker. The outcome comes back in three places: the return
// value, the transaction (status, headers, body, send count) and the SibTermErr with its code and
// text. Time-outs and rate caps are set on the socket before the Send they apply to.
// ClosingListener takes the server's place where a connection has to drop unanswered.
std::string base(const test_http::LoopbackServer& server) { return server.url(""); }

// Exchanges block their thread, so the kit refuses them on the main thread: the tests run them on a worker.
void onWorker(const std::function<void()>& body) { std::thread(body).join(); }

TEST(HttpExchange, SendsHeaderLinesAndReadsTheAnswer) {
    onWorker([] {
        test_http::LoopbackServer server;
        server.route("/api/sync/files/7", test_http::Answer::text(200, "{\"ok\":true}", {{"X-Driftcell-Tid", "tid-9"}}));
        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error)) << error.text;
        SibHttpTxn txn;
        // Header lines are passed with their CRLF, one or several to a call, and calls add up: the
        // server sees Authorization next to the two headers added below.
        txn.AddRequestHeaders("Authorization: Bearer secret-token\r\n");
        txn.AddRequestHeaders("Accept: */*\r\nX-Driftcell-No-Events: true\r\n");
        // The target goes out exactly as given. A %3A stays %3A in the recorded request; escaping
        // it again would make %253A and change the timestamp the server reads.
        ASSERT_TRUE(socket.Send(txn, "GET", "/api/sync/files/7?created=2013-05-01T10%3A20%3A30%2B00%3A00", nullptr, &error))
            << error.text;
        EXPECT_EQ(txn.GetStatus(), 200);
        EXPECT_EQ(txn.GetResponseText(), "{\"ok\":true}");
        // Header names match whatever their case, here against X-Driftcell-Tid as the server sent
        // it.
        EXPECT_EQ(txn.GetReceivedHeader("x-driftcell-tid"), "tid-9");
        EXPECT_EQ(txn.GetReceivedHeader("X-DRIFTCELL-TID"), "tid-9");
        EXPECT_FALSE(txn.GetReceivedHeader("location"));
        auto request = server.requests().at(0);
        EXPECT_EQ(request.target, "/api/sync/files/7?created=2013-05-01T10%3A20%3A30%2B00%3A00");
        EXPECT_EQ(request.header("Authorization"), "Bearer secret-token");
        EXPECT_EQ(request.header("X-Driftcell-No-Events"), "true");
        EXPECT_EQ(request.header("Accept"), "*/*");
    });
}

TEST(HttpExchange, StreamsAFileBodyAndWritesTheAnswerToAFile) {
    onWorker([] {
        test_http::LoopbackServer server;
        std::string folder = ns::paths::makeUniqueDirectory("http");
        std::string upload(300 * 1024, 'u');
        ns::writeFileAtomically(folder + "/up.bin", ns::Data(upload.begin(), upload.end()));
        server.route("/put", test_http::Answer::text(201, "", {{"Location", "/api/sync/files/abc"}}));
        std::string download(200 * 1024, 'd');
        server.route("/get", test_http::Answer::text(200, download));

        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));
        SibHttpTxn put;
        put.AddRequestHeaders("Content-type: application/octet-stream\r\n");
        put.SetRequestBodyFile(folder + "/up.bin");
        ASSERT_TRUE(socket.Send(put, "PUT", "/put", nullptr, &error)) << error.text;
        EXPECT_EQ(server.requests().at(0).body, upload);
        EXPECT_EQ(put.GetReceivedHeader("location"), "/api/sync/files/abc");

        SibHttpTxn get;
        // With a response file set, the body goes to disk alone: GetBytesReceived still counts its
        // 204,800 bytes, while GetResponseText stays empty.
        get.SetResponseFile(folder + "/down.bin");
        ASSERT_TRUE(socket.Send(get, "GET", "/get", nullptr, &error)) << error.text;
        auto written = ns::readFile(folder + "/down.bin");
        ASSERT_TRUE(written);
        EXPECT_EQ(std::string(written->begin(), written->end()), download);
        EXPECT_EQ(get.GetBytesReceived(), static_cast<std::int64_t>(download.size()));
        EXPECT_TRUE(get.GetResponseText().empty());
    });
}

TEST(HttpExchange, FailuresCarryTheKitsCodes) {
    onWorker([] {
        test_http::LoopbackServer server;
        server.route("/missing", test_http::Answer::text(404, "{\"error\":\"no such file\"}"));
        test_http::Answer silent;
        silent.silent = true;
        server.route("/silent", silent);
        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));

        // An HTTP error status makes Send return false, yet the transaction is still filled in, so
        // a caller can read the 404 and the server's JSON explanation afterwards.
        SibHttpTxn missing;
        missing.AddRequestHeaders("Authorization: Bearer secret-token\r\n");
        EXPECT_FALSE(socket.Send(missing, "GET", "/missing?token=abc", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrRefused);
        EXPECT_EQ(missing.GetStatus(), 404);
        EXPECT_EQ(missing.GetResponseText(), "{\"error\":\"no such file\"}");
        // Error text must carry no credentials: neither the bearer header's value nor the token in
        // the query may turn up in it.
        EXPECT_EQ(error.text.find("secret-token"), std::string::npos);
        EXPECT_EQ(error.text.find("token=abc"), std::string::npos);

        // Seconds without data moving end the exchange as a lost connection.
        socket.SetTimeout(1);
        SibHttpTxn quiet;
        EXPECT_FALSE(socket.Send(quiet, "GET", "/silent", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrLostConnection);

        // Nothing listening.
        SibSocketProxyHttp nowhere;
        // ConnectHttp succeeds with nobody on the port, so an unreachable server shows up first in
        // Send, with the same code as a time-out.
        ASSERT_TRUE(nowhere.ConnectHttp("http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()), nullptr, &error));
        SibHttpTxn refused;
        EXPECT_FALSE(nowhere.Send(refused, "GET", "/", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrLostConnection);
    });
}

TEST(HttpExchange, AnAbortFromAnotherThreadEndsAWaitingRequestAtOnce) {
    onWorker([] {
        test_http::LoopbackServer server;
        test_http::Answer silent;
        silent.silent = true;
        server.route("/poll", silent);
        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));
        // The send/receive time-out stays far away: only the abort can end this request.
        socket.SetTimeout(600);
        // Waiting for the recorded request makes sure Send is under way when the abort lands.
        // ASSERT_TRUE leaves only this lambda: if the request never arrives, Abort is skipped and
        // Send is left to its 600-second time-out.
        std::thread aborter([&] {
            ASSERT_TRUE(server.waitForRequests(1, 20));
            socket.Abort();
        });
        SibHttpTxn poll;
        EXPECT_FALSE(socket.Send(poll, "GET", "/poll", nullptr, &error));
        aborter.join();
        // An abort shares its code with a dropped connection and a time-out; the word in the text
        // is what tells them apart.
        EXPECT_EQ(error.code, kSibErrLostConnection);
        EXPECT_NE(error.text.find("aborted"), std::string::npos);

        // A new connection clears the abort.
        server.route("/ok", test_http::Answer::text(200, "fine"));
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));
        SibHttpTxn next;
        EXPECT_TRUE(socket.Send(next, "GET", "/ok", nullptr, &error)) << error.text;
    });
}

TEST(HttpExchange, AStopRequestOfTheProgressEndsATransferWithCodeTen) {
    onWorker([] {
        test_http::LoopbackServer server;
        test_http::Answer slow;
        slow.bodyPieces = {std::string(1000, 'a')};
        slow.silent = false;
        test_http::Answer silent;
        silent.silent = true;
        server.route("/wait", silent);
        ICopyProgress progress;
        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));
        socket.SetTimeout(600);
        // The stop is set from another thread once the request has reached the server. Since /wait
        // sends nothing, no arriving bytes can prompt Send to look at the progress; it has to
        // notice the stop while idle.
        std::thread stopper([&] {
            ASSERT_TRUE(server.waitForRequests(1, 20));
            progress.cbSetStop();
        });
        SibHttpTxn txn;
        EXPECT_FALSE(socket.Send(txn, "GET", "/wait", &progress, &error));
        stopper.join();
        EXPECT_EQ(error.code, kSibErrStopped);
    });
}

TEST(HttpExchange, TheRateCapHoldsABodyBack) {
    onWorker([] {
        test_http::LoopbackServer server;
        std::string body(1024 * 1024, 'r');
        server.route("/big", test_http::Answer::text(200, body));
        SibSocketProxyHttp socket;
        SibTermErr error;
        ASSERT_TRUE(socket.ConnectHttp(base(server), nullptr, &error));
        // The first argument caps incoming data, the second outgoing. A zero does not block its
        // direction: the request still goes out here, and the upload below still gets its answer.
        socket.SetRateLimits(2048, 0);  // KiB/s
        std::string folder = ns::paths::makeUniqueDirectory("rate");
        SibHttpTxn txn;
        txn.SetResponseFile(folder + "/big.bin");
        auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(socket.Send(txn, "GET", "/big", nullptr, &error)) << error.text;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(txn.GetBytesReceived(), 1024 * 1024);
        // 1 MiB at 2 MiB/s takes about half a second; a slow machine only makes it longer, so only the lower
        // bound is checked.
        EXPECT_GE(seconds, 0.25);

        // The same for a body going out.
        server.route("/up", test_http::Answer::text(200, ""));
        socket.SetRateLimits(0, 2048);
        SibHttpTxn up;
        // Sends the file the download above has just written, so this half depends on the first.
        // Its 1024 KiB at 2048 KiB/s again come to 0.5 s, twice the bound checked.
        up.SetRequestBodyFile(folder + "/big.bin");
        started = std::chrono::steady_clock::now();
        ASSERT_TRUE(socket.Send(up, "PUT", "/up", nullptr, &error)) << error.text;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(server.requests().back().body.size(), 1024u * 1024u);
        EXPECT_GE(seconds, 0.25);
    });
}

TEST(HttpExchange, OnlyVerifiedHttpsOrLoopbackHttpIsUsed) {
    onWorker([] {
        SibTermErr error;
        SibSocketProxyHttp socket;
        // Refused before any name is looked up.
        EXPECT_FALSE(socket.ConnectHttp("http://sync.example.invalid", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrLocal);
        EXPECT_FALSE(socket.ConnectHttp("ftp://127.0.0.1", nullptr, &error));
        SibHttpTxn txn;
        EXPECT_FALSE(SibSocketProxyHttp::SendOneOff("http://10.0.0.1/qis/token", txn, "POST", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrLocal);
        EXPECT_EQ(txn.GetSendCount(), 0);
        // These go through the check alone, so nothing has to listen there. https passes with a
        // remote host, plain http with loopback as an IPv4 address, a name or a bracketed IPv6
        // address.
        for (const char* allowed : {"https://sync.example.invalid", "http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:80"}) {
            EXPECT_TRUE(GsCheckTransportAllowed(allowed, &error)) << allowed;
        }

        // Being on loopback does not excuse an https server from verification. The URL itself is
        // allowed, so ConnectHttp succeeds; Send then fails and the route's body never reaches the
        // transaction.
        test_http::LoopbackServer untrusted(test_http::Transport::UntrustedTLS);
        untrusted.route("/x", test_http::Answer::text(200, "should not be read"));
        ASSERT_TRUE(socket.ConnectHttp(untrusted.url(""), nullptr, &error)) << error.text;
        SibHttpTxn secure;
        EXPECT_FALSE(socket.Send(secure, "GET", "/x", nullptr, &error));
        EXPECT_EQ(error.code, kSibErrRefused);
        EXPECT_TRUE(secure.GetResponseText().empty());
    });
}

// A listener that closes every connection unanswered, counting them.
class ClosingListener {
public:
    // The zeroed sin_port asks the kernel for a free port, which getsockname reads back in network
    // byte order. The socket listens and port_ is set before the thread starts, so a test can
    // connect as soon as the constructor returns.
    ClosingListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (true) {
                int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                // Takes in some of the request first, so that the client has sent something by the
                // time its connection closes.
                char buffer[4096];
                (void)::recv(client, buffer, sizeof buffer, 0);
                ++accepted_;
                ::close(client);
            }
        });
    }
    // The order matters: on Linux the shutdown makes the blocked accept return a negative value,
    // which is the loop's only way out. A join before it would wait forever.
    ~ClosingListener() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    int accepted() const { return accepted_; }

private:
    int fd_;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

TEST(HttpExchange, TheNoResendOptionKeepsALostRequestFromGoingOutAgain) {
    onWorker([] {
        for (bool noResend : {true, false}) {
            SCOPED_TRACE(noResend);
            ClosingListener listener;
            SibSocketProxyHttp socket;
            SibTermErr error;
            ASSERT_TRUE(socket.ConnectHttp("http://127.0.0.1:" + std::to_string(listener.port()), nullptr, &error));
            SibHttpTxn txn;
            txn.SetNoResend(noResend);
            EXPECT_FALSE(socket.Send(txn, "DELETE", "/api/notification", nullptr, &error));
            EXPECT_EQ(error.code, kSibErrLostConnection);
            // With the option set the request goes out once. Without it the kit tries once more
            // after the first loss, which gives 2, and as the second connection is closed too,
            // Send still fails.
            EXPECT_EQ(txn.GetSendCount(), noResend ? 1 : 2);
        }
    });
}

}  // namespace
}  // namespace synckit
