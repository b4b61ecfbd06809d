#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests. It serves scripted answers (status,
// header fields, a body in pieces, delays, a connection cut in the middle of the body, or silence) and
// records every request it reads (method, target, header fields, body). Each connection has its own thread,
// so a slow answer holds up no other; persistent connections are kept open between requests.
//
//   test_http::LoopbackServer server;
//   server.route("/pack.plist", test_http::Answer::text(200, "<plist/>"));
//   ... load server.url("/pack.plist") ...
//   EXPECT_EQ(server.requests().at(0).method, "GET");

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_http {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query, as sent
    HeaderFields headers{};
    // The whole body, unless the server was told to keep only smaller ones (then empty; see bodyKept).
    std::string body;
    // The body's length and SHA-256 (lower-case hex), kept or not.
    std::size_t bodyLength = 0;
    std::string bodySha256;
    bool bodyKept = true;

    // The path without the query.
    std::string path() const { return target.substr(0, target.find('?')); }
    // Looked up without case.
    std::optional<std::string> header(std::string_view name) const;
};

struct Answer {
    int status = 200;
    HeaderFields headers;
    // Sent one after another, each with its own write.
    std::vector<std::string> bodyPieces{};
    // Sent after the pieces, a megabyte a write, unless the answer is cut after some pieces. Shared, so a
    // service can send a large body it keeps without copying it for each answer.
    std::shared_ptr<const std::string> sharedBody{};
    double delayBeforeHeaders = 0;  // seconds
    double delayBetweenPieces = 0;
    // The connection is closed after this many pieces (the announced length then never arrives).
    std::optional<std::size_t> cutAfterPieces{};
    // Nothing is sent and the connection stays open until the server stops.
    bool silent = false;
    // The request is read whole, then the connection is closed without a word.
    bool closeWithoutAnswer = false;
    // A "Content-Length" of the whole body is added unless the status has no body (1xx, 204, 304), the
    // headers already name one, or the body is chunked or endless.
    bool addContentLength = true;
    // The pieces go as chunks ("Transfer-Encoding: chunked"), ended by the last chunk unless cut or endless.
    bool chunked = false;
    // After the pieces the last one is sent again and again (with delayBetweenPieces between) until the
    // client hangs up or the server stops. Without chunks the body is delimited by the closed connection.
    bool endless = false;

    static Answer text(int status, std::string body, HeaderFields headers = {});
    static Answer redirect(int status, std::string location);
};

class SelfSignedTLS;

enum class Transport {
    PlainHTTP,
    // HTTPS with a self-signed certificate for 127.0.0.1 that no trust store knows: every verifying client
    // must refuse the connection.
    UntrustedTLS,
    // HTTPS with the process's test certificate for 127.0.0.1 (trustedCertificatePEM), which a client
    // trusts once the test has put it in place of the system's store (net::setTrustedCertificatesForTesting).
    TrustedTLS,
};

class LoopbackServer {
public:
    explicit LoopbackServer(Transport transport = Transport::PlainHTTP);
    // Stops: silent answers end, connections close, every thread is joined.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https with TLS) followed by the path.
    std::string url(std::string_view path) const;

    // Every request for this path (the target without its query) gets the answer.
    void route(const std::string& path, Answer answer);
    // Requests for this path get the answers in turn; the last one repeats.
    void routeSequence(const std::string& path, std::vector<Answer> answers);
    // Answers requests for paths without a route (404 without a handler).
    void setHandler(std::function<Answer(const RecordedRequest&)> handler);
    // Asked first, before the routes and the handler: an answer it gives is sent instead of theirs. For a
    // mode that takes over a double's server for a while (a hostile one, say); empty removes it.
    void setInterceptor(std::function<std::optional<Answer>(const RecordedRequest&)> interceptor);
    // Request bodies longer than this are read, counted and digested as they arrive, but never held: the
    // request carries only their length and digest. Every body is kept whole unless this is set.
    void keepBodiesUpTo(std::size_t bytes);

    std::vector<RecordedRequest> requests() const;
    // Every TCP connection made to the server so far, answered or not (those still waiting to be accepted
    // included): what a test counts to prove that nothing was sent at all.
    std::size_t connectionCount() const;
    // Waits until at least `count` requests have been read; false after `seconds`.
    bool waitForRequests(std::size_t count, double seconds) const;

    // A port on 127.0.0.1 where, as a rule, nothing listens (one just released by the system).
    static int unusedPort();
    // The certificate of every TrustedTLS server of this process, in PEM form.
    static std::string trustedCertificatePEM();

private:
    void acceptLoop();
    void serve(int fd);
    Answer answerFor(const RecordedRequest& request);
    std::size_t keptBodyLimit() const;
    // Sleeps unless the server stops first; false when it stopped.
    bool pause(double seconds);

    std::shared_ptr<SelfSignedTLS> tls_;
    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, std::vector<Answer>> routes_;
    std::map<std::string, std::size_t> served_;
    std::function<Answer(const RecordedRequest&)> handler_;
    std::function<std::optional<Answer>(const RecordedRequest&)> interceptor_;
    std::size_t keptBodyLimit_ = static_cast<std::size_t>(-1);
    std::vector<RecordedRequest> requests_;
    std::vector<int> connections_;
    std::size_t acceptedConnections_ = 0;
    std::vector<std::thread> threads_;
    std::thread acceptThread_;
};

}  // namespace test_http
