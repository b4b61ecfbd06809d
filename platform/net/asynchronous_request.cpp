/*
 * Turns a delegate-driven connection into a single completion call: a load gathers the response
 * and body as the connection reports them, then hands over both, or the error alone. Work moves to
 * the main run loop before a load is created, so the set of running loads needs no lock. A load
 * joins that set before its connection starts, and success and failure both leave it through end.
 */
#include "platform/net/asynchronous_request.h"

#include <memory>
#include <set>

#include "platform/foundation/run_loop.h"
#include "platform/net/url_connection.h"

namespace net {

namespace {

class AsynchronousLoad;

// Loads under way, kept until they end (main thread only).
std::set<std::shared_ptr<AsynchronousLoad>>& loadsUnderWay() {
    static std::set<std::shared_ptr<AsynchronousLoad>> loads;
    return loads;
}

// Kept alive (with its connection) by the set above until the load has ended.
class AsynchronousLoad : public URLConnectionDelegate, public std::enable_shared_from_this<AsynchronousLoad> {
public:
    explicit AsynchronousLoad(AsynchronousRequestCompletion completion) : completion_(std::move(completion)) {}

    void start(const URLRequest& request) {
        // Needs a shared_ptr that already owns the object, so a load must be created with
        // make_shared before start is called.
        auto self = shared_from_this();
        loadsUnderWay().insert(self);
        connection_ = URLConnection::connectionWithRequest(request, self);
    }

    void connectionDidReceiveResponse(const URLConnectionPtr&, const HTTPURLResponsePtr& response) override {
        response_ = response;
        // A further response replaces the one before it, so bytes gathered for the earlier one
        // must not stay in the body.
        body_.clear();
    }
    void connectionDidReceiveData(const URLConnectionPtr&, const ns::Data& data) override {
        body_.insert(body_.end(), data.begin(), data.end());
    }
    void connectionDidFinishLoading(const URLConnectionPtr&) override { end(response_, body_, nullptr); }
    void connectionDidFailWithError(const URLConnectionPtr&, const ns::ErrorPtr& error) override {
        end(nullptr, {}, error);
    }

private:
    void end(const HTTPURLResponsePtr& response, const ns::Data& body, const ns::ErrorPtr& error) {
        // The set may hold the last other reference; without this one, erasing the entry could
        // destroy the object in the middle of the method.
        auto keep = shared_from_this();
        loadsUnderWay().erase(keep);
        connection_.reset();
        // Runs last, when the load has left the set and let go of its connection. An empty
        // completion is skipped.
        if (auto completion = std::move(completion_)) completion(response, body, error);
    }

    AsynchronousRequestCompletion completion_;
    URLConnectionPtr connection_;
    HTTPURLResponsePtr response_;
    ns::Data body_;
};

}  // namespace

void sendAsynchronousRequest(const URLRequest& request, AsynchronousRequestCompletion completion) {
    ns::RunLoop::main().performOnMainThread([request, completion = std::move(completion)]() mutable {
        std::make_shared<AsynchronousLoad>(std::move(completion))->start(request);
    });
}

}  // namespace net
