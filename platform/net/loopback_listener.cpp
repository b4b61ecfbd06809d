#include "platform/net/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/foundation/run_loop.h"

namespace net {

namespace {

constexpr std::size_t kMaximumHeadSize = 8 * 1024;
constexpr auto kHeadDeadline = std::chrono::seconds(10);
// A main thread that never comes back (a stalled application) still lets the browser's page end.
constexpr auto kAnswerDeadline = std::chrono::seconds(30);

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL matters because a browser
// that has hung up would otherwise raise SIGPIPE, which ends the process by default. Other errors
// just stop the sending.
void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void reply(int fd, int status, const std::string& html, bool withBody) {
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 405 ? "Method Not Allowed"
                                                                                              : "Bad Request";
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                           "Connection: close\r\nContent-Length: " +
                           std::to_string(html.size()) + "\r\n\r\n";
    // An answer to HEAD leaves the page out but still announces its length.
    if (withBody) response += html;
    sendAll(fd, response);
}

struct Connection {
    int fd;
    std::string buffer;
    std::chrono::steady_clock::time_point deadline;
};

}  // namespace

// Lives in a block of its own because a posted task can run after the listener is gone.
struct LoopbackListener::Waiting {
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;
};

std::shared_ptr<LoopbackListener> LoopbackListener::open(Handler handler) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below; binding to
    // the loopback address keeps other machines out.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<LoopbackListener>(fd, ntohs(address.sin_port), std::move(handler));
}

LoopbackListener::LoopbackListener(int listenFd, int port, Handler handler)
    : listenFd_(listenFd), port_(port), handler_(std::move(handler)), waiting_(std::make_shared<Waiting>()) {
    int pipeFds[2];
    // Non-blocking, so the write in close() cannot hang.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = pipeFds[0];
        wakeWrite_ = pipeFds[1];
    }
    // Started last, because run uses the descriptors and members set up above.
    thread_ = std::thread([this] { run(); });
}

LoopbackListener::~LoopbackListener() {
    // The order matters: close() ends the loop, abandoned releases a thread still waiting for a
    // page, and only after the join are the descriptors closed, since run uses them until it
    // returns.
    close();
    {
        std::lock_guard lock(waiting_->mutex);
        // Set under the mutex, or the waiting thread could test the flag just before the change
        // and then sleep through the notification.
        waiting_->abandoned = true;
    }
    waiting_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

std::string LoopbackListener::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackListener::close() {
    // Only the first call acts, so the destructor may call this again after an explicit close.
    if (closed_.exchange(true)) return;
    // No new connection gets through from here on; the thread closes the socket itself.
    ::shutdown(listenFd_, SHUT_RDWR);
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        // Ends a poll in progress at once. The byte is left unread, because the loop stops on
        // closed_.
        [[maybe_unused]] auto written = ::write(wakeWrite_, &byte, 1);
    }
}

void LoopbackListener::run() {
    std::vector<Connection> connections;
    while (!closed_.load()) {
        std::vector<pollfd> fds;
        // Slots 0 and 1 are the listening socket and the wake pipe, so connection i is at fds[i +
        // 2] below. The list of connections must not change between here and that loop.
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({wakeRead_, POLLIN, 0});
        for (const auto& connection : connections) fds.push_back({connection.fd, POLLIN, 0});
        // The limit of one second lets the loop check deadlines and closed_ when nothing arrives.
        const int ready = ::poll(fds.data(), fds.size(), 1000);
        if (ready < 0 && errno != EINTR) break;
        // Checked again after the wait, so a request that arrives during closing is not served.
        if (closed_.load()) break;
        const auto now = std::chrono::steady_clock::now();
        std::vector<Connection> kept;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            bool done = false;
            // Hang-ups and errors go through recv as well, whose result of 0 or less ends the
            // connection.
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[4096];
                const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    done = true;
                } else {
                    connection.buffer.append(chunk, static_cast<std::size_t>(got));
                    // Searches the whole buffer, as the blank line may be split between two reads.
                    // Bytes after it are dropped.
                    const std::size_t end = connection.buffer.find("\r\n\r\n");
                    if (end != std::string::npos) {
                        serve(connection.fd, connection.buffer.substr(0, end));
                        done = true;
                    } else if (connection.buffer.size() > kMaximumHeadSize) {
                        reply(connection.fd, 400, "", true);
                        done = true;
                    }
                }
            } else if (now > connection.deadline) {
                done = true;
            }
            if (done) {
                ::close(connection.fd);
            } else {
                kept.push_back(std::move(connection));
            }
        }
        connections = std::move(kept);
        // Accepting comes after the loop over connections, because a new one has no slot in fds
        // until the next turn.
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // The deadline counts from the accept and is not extended by data that arrives.
            if (fd >= 0) connections.push_back({fd, {}, now + kHeadDeadline});
        }
    }
    for (const auto& connection : connections) ::close(connection.fd);
}

// Runs on the polling thread, so other connections wait until this one is answered. In "GET
// /done?x=1 HTTP/1.1" the two spaces mark off the method and the target; what follows the second
// is not examined.
void LoopbackListener::serve(int fd, const std::string& head) {
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string::npos) {
        reply(fd, 400, "", true);
        return;
    }
    const std::string method = line.substr(0, firstSpace);
    const std::string target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    if (method != "GET" && method != "HEAD") {
        reply(fd, 405, "", true);
        return;
    }
    // The slash must come first because the target is appended to the base URL: "@other/" would
    // turn the port into part of the user info and "other" into the host.
    auto url = target.starts_with("/") ? URL::URLWithString(baseURL() + target) : std::nullopt;
    if (!url) {
        reply(fd, 400, "", true);
        return;
    }
    const Page page = askMainThread(*url);
    reply(fd, page.status, page.html, method == "GET");
}

LoopbackListener::Page LoopbackListener::askMainThread(const URL& url) {
    // Each question has its own answer, so a page that comes after the deadline cannot be taken
    // for the reply to a later request. It is shared because the posted task may outlive this
    // call.
    struct Answer {
        bool ready = false;
        Page page;
    };
    auto answer = std::make_shared<Answer>();
    auto waiting = waiting_;
    ns::RunLoop::main().post([self = weak_from_this(), url, answer, waiting] {
        // Held strongly while the handler runs, so that a handler dropping the listener cannot end it under
        // its own call; it goes when this call ends, after the page is handed over.
        auto listener = self.lock();
        // Leaves the answer unready; the destructor's abandoned flag is what releases the waiting
        // thread.
        if (!listener) return;
        // Called without the mutex, so a slow handler does not block the destructor or the waiting
        // thread on it.
        Page page = listener->handler_(url);
        {
            std::lock_guard lock(waiting->mutex);
            answer->page = std::move(page);
            answer->ready = true;
        }
        waiting->changed.notify_all();
    });
    std::unique_lock lock(waiting->mutex);
    waiting->changed.wait_for(lock, kAnswerDeadline, [&] { return answer->ready || waiting->abandoned; });
    // The lock is still held here, so ready and page are read together; 503 covers both a passed
    // deadline and a listener being destroyed.
    return answer->ready ? answer->page : Page{503, ""};
}

}  // namespace net
