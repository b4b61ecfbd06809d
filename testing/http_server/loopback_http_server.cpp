#include "testing/http_server/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "testing/http_server/body_digest.h"
#include "testing/http_server/self_signed_tls.h"

namespace test_http {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // may have.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

std::string reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        // Clients go by the number, so other statuses can share one phrase.
        default: return "Status";
    }
}

// One connection's bytes, in the clear or through TLS.
struct Channel {
    int fd;
    std::unique_ptr<TLSStream> tls;

    // Gives the number of bytes read; callers take zero (the peer closed) and negative values (an
    // error) alike as the end of the connection.
    long read(char* buffer, std::size_t size) {
        if (tls) return tls->read(buffer, size);
        for (;;) {
            ssize_t got = ::recv(fd, buffer, size, 0);
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }
    long write(std::string_view bytes) {
        if (tls) return tls->write(bytes);
        for (;;) {
            // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of
            // raising SIGPIPE, which would end the test process.
            ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            return sent;
        }
    }
};

bool sendAll(Channel& channel, std::string_view bytes) {
    while (!bytes.empty()) {
        // One write may take just part of the bytes, so the rest is offered again.
        long sent = channel.write(bytes);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads until `buffer` holds `terminator` or at least `count` bytes; false when the peer closed first.
bool readUntil(Channel& channel, std::string& buffer, std::string_view terminator, std::size_t count = 0) {
    for (;;) {
        // The buffer is searched before anything is read: a head that arrived together with the
        // previous request is already there, and reading first could wait for bytes that never
        // come.
        if (!terminator.empty() && buffer.find(terminator) != std::string::npos) return true;
        if (terminator.empty() && buffer.size() >= count) return true;
        char chunk[16384];
        long got = channel.read(chunk, sizeof chunk);
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// Reads a body of `length` bytes, some of which may have arrived with the head (at the front of `buffer`),
// counting and digesting it piece by piece and keeping it only when it is at most `keepLimit` long. Never
// reads past the body: the next request's bytes stay on the connection. False when the peer closed first.
bool readBody(Channel& channel, std::string& buffer, std::size_t length, std::size_t keepLimit,
              RecordedRequest& request) {
    BodyDigest digest;
    // Decided from the announced length before the first byte, so a large body is not held in
    // memory even for a while.
    request.bodyKept = length <= keepLimit;
    if (request.bodyKept) request.body.reserve(length);
    auto take = [&](std::string_view piece) {
        digest.add(piece);
        if (request.bodyKept) request.body.append(piece);
    };
    // With 10 bytes in the buffer and a body of 6, six are taken and four stay as the start of the
    // next request.
    const std::size_t early = std::min(buffer.size(), length);
    take(std::string_view(buffer).substr(0, early));
    buffer.erase(0, early);
    // At most 256 KiB at a time, and empty when the whole body came with the head, in which case
    // the loop below does not run.
    std::string chunk(std::min<std::size_t>(length - early, 256 * 1024), '\0');
    for (std::size_t left = length - early; left > 0;) {
        const long got = channel.read(chunk.data(), std::min(chunk.size(), left));
        if (got <= 0) return false;
        take(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        left -= static_cast<std::size_t>(got);
    }
    request.bodyLength = length;
    request.bodySha256 = digest.hex();
    return true;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

Answer Answer::text(int status, std::string body, HeaderFields headers) {
    Answer answer;
    answer.status = status;
    answer.headers = std::move(headers);
    // An empty body adds no piece; the server then announces a length of 0 where the status allows
    // a body.
    if (!body.empty()) answer.bodyPieces.push_back(std::move(body));
    return answer;
}

Answer Answer::redirect(int status, std::string location) {
    Answer answer;
    answer.status = status;
    answer.headers = {{"Location", std::move(location)}};
    return answer;
}

namespace {

// One key and certificate for every trusted server of the process, so that a test trusts them all at once.
const std::shared_ptr<SelfSignedTLS>& trustedTLS() {
    // Made at first use; the language guarantees that it is built once even if several threads get
    // here together.
    static const auto shared = std::make_shared<SelfSignedTLS>();
    return shared;
}

}  // namespace

std::string LoopbackServer::trustedCertificatePEM() { return trustedTLS()->certificatePEM(); }

LoopbackServer::LoopbackServer(Transport transport) {
    if (transport == Transport::UntrustedTLS) tls_ = std::make_shared<SelfSignedTLS>();
    if (transport == Transport::TrustedTLS) tls_ = trustedTLS();
    // Non-blocking, so that the accept loop accepts only under the lock once a connection is there.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) throw std::runtime_error("loopback server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back below, so servers
    // running side by side do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the socket listens and the port is known. The throws above therefore
    // leave no running thread behind.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

// Stops in an order that lets every thread finish. The flag and the shutdown of open connections
// end reads, writes and pauses; the accept thread is joined next, so that no connection thread can
// be added; the connection threads are joined last.
LoopbackServer::~LoopbackServer() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    {
        std::lock_guard lock(mutex_);
        // Moved out so that the joins happen without the lock, which each connection thread still
        // needs to take its socket off the list.
        threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
}

std::string LoopbackServer::url(std::string_view path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

void LoopbackServer::route(const std::string& path, Answer answer) { routeSequence(path, {std::move(answer)}); }

void LoopbackServer::routeSequence(const std::string& path, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answers);
    // Setting a path again starts its sequence from the first answer.
    served_[path] = 0;
}

void LoopbackServer::setHandler(std::function<Answer(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void LoopbackServer::setInterceptor(std::function<std::optional<Answer>(const RecordedRequest&)> interceptor) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(interceptor);
}

void LoopbackServer::keepBodiesUpTo(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    keptBodyLimit_ = bytes;
}

std::size_t LoopbackServer::keptBodyLimit() const {
    std::lock_guard lock(mutex_);
    return keptBodyLimit_;
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::waitForRequests(std::size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    // True as soon as enough requests are recorded, even if they were before the call; false when
    // the time runs out first.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

std::size_t LoopbackServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    // For a listening socket the kernel reports the length of its accept queue as the unacknowledged count.
    tcp_info info{};
    socklen_t length = sizeof info;
    std::size_t waiting = 0;
    // If the system gives no figure, just the accepted connections are counted.
    if (::getsockopt(listenFd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0) waiting = info.tcpi_unacked;
    return acceptedConnections_ + waiting;
}

// Binds a socket to a port the system picks and closes it without listening, so a connection to
// that port is normally refused. Nothing reserves the number afterwards.
int LoopbackServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // Waits without the lock. An interrupted wait goes on to the checks below, where the
        // non-blocking accept finds nothing and the loop starts over.
        if (::poll(&waiting, 1, -1) < 0 && errno != EINTR) return;
        // Accepted under the lock, a connection is at every moment either waiting in the backlog or counted,
        // so connectionCount misses none.
        std::lock_guard lock(mutex_);
        // Looked at under the same lock the destructor sets it under: a connection is either
        // listed in time to be shut down or not accepted at all.
        if (stopping_) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // These mean that there is no connection to take this time, for instance because the
            // client gave up while queued; other errors end the loop.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return;
        }
        ++acceptedConnections_;
        // Turns off the delay that gathers small writes, so that each piece leaves when it is sent
        // and the scripted pauses show at the client.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connections_.push_back(fd);
        // The new thread may start at once, but it needs the lock to remove its socket, so it
        // cannot do that before the socket is listed.
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

bool LoopbackServer::pause(double seconds) {
    std::unique_lock lock(mutex_);
    // True when the full time went by, false when the server is stopping. A wake-up for a new
    // request does not shorten the pause.
    return !changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
}

// Asks the interceptor first, then the route for the path without its query, then the handler, and
// falls back to 404. A route with an empty list counts as no route.
Answer LoopbackServer::answerFor(const RecordedRequest& request) {
    std::function<Answer(const RecordedRequest&)> handler;
    std::function<std::optional<Answer>(const RecordedRequest&)> interceptor;
    {
        std::lock_guard lock(mutex_);
        interceptor = interceptor_;
    }
    if (interceptor) {
        if (auto answer = interceptor(request)) return std::move(*answer);
    }
    {
        std::lock_guard lock(mutex_);
        if (auto it = routes_.find(request.path()); it != routes_.end() && !it->second.empty()) {
            std::size_t& served = served_[request.path()];
            // The last answer repeats: with two answers, the first three requests get numbers 0, 1
            // and 1.
            Answer answer = it->second[std::min(served, it->second.size() - 1)];
            ++served;
            return answer;
        }
        handler = handler_;
    }
    // Called without the lock, so that a handler may look at the server.
    return handler ? handler(request) : Answer::text(404, "not found");
}

// Handles one connection until it is cut, closed or the server stops. `buffer` lives across
// requests, because a read may bring in bytes of the next one.
void LoopbackServer::serve(int fd) {
    // TLS writes through plain write(2) (a session ticket after the client has gone, say): the broken pipe
    // must be this connection's end, not the test process's.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask belongs to this thread alone; the rest of the process keeps its own handling of the
    // signal.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    Channel channel{fd, nullptr};
    std::string buffer;
    if (tls_) channel.tls = tls_->accept(fd);
    for (;;) {
        if (tls_ && !channel.tls) break;
        // Anything but a request line (a TLS handshake, say) gets a plain refusal, as a real server gives.
        if (!readUntil(channel, buffer, {}, 1)) break;
        if (buffer[0] < 'A' || buffer[0] > 'Z') {
            sendAll(channel, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
        if (!readUntil(channel, buffer, "\r\n\r\n")) break;
        std::size_t headEnd = buffer.find("\r\n\r\n");
        std::string head = buffer.substr(0, headEnd);
        // Drops the head and its four closing bytes; what remains is the beginning of the body or
        // of the next request.
        buffer.erase(0, headEnd + 4);

        RecordedRequest request;
        std::size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        std::size_t firstSpace = requestLine.find(' ');
        std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so six characters from position 4
        // give "/a?b=1".
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos) {
            std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            // The last header line has no line end, as the head was cut before it, so it runs to
            // the end of the text.
            std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        if (auto expect = request.header("Expect"); expect && sameName(*expect, "100-continue")) {
            // A client that sends this header may hold its body back until it is told to continue,
            // so this has to go out before the body is read.
            if (!sendAll(channel, "HTTP/1.1 100 Continue\r\n\r\n")) break;
        }
        std::size_t length = 0;
        if (auto value = request.header("Content-Length")) {
            try {
                length = std::stoul(*value);
            } catch (const std::exception&) {
                // A length that is not a number closes the connection, with no answer and no
                // record of the request.
                break;
            }
        }
        if (!readBody(channel, buffer, length, keptBodyLimit(), request)) break;
        bool closeAfter = request.header("Connection") && sameName(*request.header("Connection"), "close");
        {
            // Recorded before the answer is chosen, so a client that has its answer can count on
            // the record being there, and requests that get silence or a closed connection are
            // recorded too.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();

        Answer answer = answerFor(request);
        if (answer.silent) {
            // A billion seconds is over thirty years, so in practice this waits for the server to
            // stop.
            pause(1e9);
            break;
        }
        if (answer.closeWithoutAnswer) break;
        if (answer.delayBeforeHeaders > 0 && !pause(answer.delayBeforeHeaders)) break;
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
        bool hasLength = std::ranges::any_of(answer.headers, [](const auto& f) { return sameName(f.first, "Content-Length"); });
        // HTTP gives these statuses no body, so no length is worked out for them.
        bool bodyless = answer.status / 100 == 1 || answer.status == 204 || answer.status == 304;
        if (answer.addContentLength && !hasLength && !bodyless && !answer.chunked && !answer.endless) {
            // Counts all pieces, even those a cut will hold back; that is how a client can notice
            // that bytes are missing. A Content-Length among the answer's own headers is sent as
            // given instead.
            std::size_t total = 0;
            for (const auto& piece : answer.bodyPieces) total += piece.size();
            if (answer.sharedBody) total += answer.sharedBody->size();
            response += "Content-Length: " + std::to_string(total) + "\r\n";
        }
        if (answer.chunked) response += "Transfer-Encoding: chunked\r\n";
        // Without chunks or a length, only the closed connection tells where an endless body would end.
        bool closeToEnd = answer.endless && !answer.chunked;
        if (closeToEnd) response += "Connection: close\r\n";
        for (const auto& [name, value] : answer.headers) response += name + ": " + value + "\r\n";
        response += "\r\n";
        if (!sendAll(channel, response)) break;
        auto sendPiece = [&](std::string_view piece) {
            // An empty chunk would read as the end of the body, so an empty piece sends nothing.
            if (!answer.chunked || piece.empty()) return sendAll(channel, piece);
            char size[32];
            // The chunk size is hexadecimal: 65536 bytes are announced as "10000".
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            return sendAll(channel, size) && sendAll(channel, piece) && sendAll(channel, "\r\n");
        };
        bool cut = false;
        for (std::size_t i = 0; i < answer.bodyPieces.size(); ++i) {
            // Zero is a valid value: the headers go out and the connection closes before any body.
            if (answer.cutAfterPieces && i >= *answer.cutAfterPieces) {
                cut = true;
                break;
            }
            if (i > 0 && answer.delayBetweenPieces > 0 && !pause(answer.delayBetweenPieces)) {
                cut = true;
                break;
            }
            if (!sendPiece(answer.bodyPieces[i])) {
                cut = true;
                break;
            }
        }
        // Sent through a view in slices of 1 MiB, so a large body shared between answers is not
        // copied; 2.5 MiB go out as three slices.
        if (!cut && answer.sharedBody && !answer.cutAfterPieces) {
            constexpr std::size_t kSlice = 1 << 20;
            const std::string_view shared(*answer.sharedBody);
            for (std::size_t at = 0; at < shared.size() && !cut; at += kSlice) {
                cut = !sendPiece(shared.substr(at, kSlice));
            }
        }
        // The loop above notices a cut just when a further piece follows. With two pieces and a
        // cut after two, it sends both, and the cut is set here.
        if (answer.cutAfterPieces && *answer.cutAfterPieces >= answer.bodyPieces.size()) cut = true;
        if (!cut && answer.endless) {
            // Repeats the last piece, so the pieces before it are sent once as an opening.
            const std::string piece = answer.bodyPieces.empty() ? std::string(4096, ' ') : answer.bodyPieces.back();
            // Ends when the client hangs up (the write fails) or the server stops.
            while (!cut) {
                if (answer.delayBetweenPieces > 0) {
                    cut = !pause(answer.delayBetweenPieces);
                } else {
                    // The lock is held for this look alone. Holding it while sending would keep
                    // the destructor from shutting down a connection whose client has stopped
                    // reading.
                    std::lock_guard lock(mutex_);
                    cut = stopping_;
                }
                if (!cut) cut = !sendPiece(piece);
            }
        }
        // The closing chunk is left out after a cut, which is how a client can tell a broken
        // chunked body from a whole one.
        if (!cut && answer.chunked && !sendAll(channel, "0\r\n\r\n")) cut = true;
        if (cut || closeAfter) break;
    }
    // The TLS stream goes first, while its socket is still open.
    channel.tls.reset();
    std::lock_guard lock(mutex_);
    // Taken off the list and closed under one lock: the system may give the number to another
    // socket right after the close, and the destructor must not shut that one down.
    std::erase(connections_, fd);
    ::close(fd);
}

}  // namespace test_http
