#pragma once
// A listener on 127.0.0.1 at an ephemeral port for the navigations a desktop browser sends back to the
// application (the end of a web sign-in). Each GET that arrives is handed, as a full URL, to the handler on
// the main thread, whose page is sent back before the connection closes. Nothing but GET and HEAD is taken;
// a request head over 8 KB or one that does not arrive within 10 seconds is dropped, so a stray or hostile
// local client cannot hold the listener.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/url.h"

namespace net {

class LoopbackListener : public std::enable_shared_from_this<LoopbackListener> {
public:
    struct Page {
        int status = 200;
        std::string html;
    };
    // Main thread. Called for each navigation, in the order they arrive.
    using Handler = std::function<Page(const URL& url)>;

    // Listening at once; nothing when no socket could be opened.
    static std::shared_ptr<LoopbackListener> open(Handler handler);
    // Closes and waits for the listener's thread. Main thread, outside the handler.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;

    // Stops taking connections: a new one is refused from now on; a navigation being answered still gets
    // its page. Safe from inside the handler and more than once.
    void close();
    bool isOpen() const { return !closed_.load(); }

    LoopbackListener(int listenFd, int port, Handler handler);

private:
    struct Waiting;
    void run();
    void serve(int fd, const std::string& head);
    Page askMainThread(const URL& url);

    int listenFd_;
    int port_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    Handler handler_;
    std::atomic<bool> closed_{false};
    std::shared_ptr<Waiting> waiting_;
    std::thread thread_;
};

}  // namespace net
