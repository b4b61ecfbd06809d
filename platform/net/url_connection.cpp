#include "platform/net/url_connection.h"

#include "platform/foundation/run_loop.h"
#include "platform/net/connection_engine.h"
#include "platform/net/curl_transfer.h"

namespace net {

// Carries the worker thread's events over to the main run loop, in the order they happened.
class ConnectionEvents : public detail::TransferObserver {
public:
    explicit ConnectionEvents(URLConnectionPtr connection) : connection_(std::move(connection)) {}

    void transferDidReceiveResponse(const HTTPURLResponsePtr& response) override {
        post([response](URLConnectionDelegate& d, const URLConnectionPtr& c) { d.connectionDidReceiveResponse(c, response); },
             false);
    }
    ns::ErrorPtr transferDidReceiveData(const std::uint8_t* bytes, std::size_t length) override {
        ns::Data data(bytes, bytes + length);
        post([data = std::move(data)](URLConnectionDelegate& d, const URLConnectionPtr& c) {
            d.connectionDidReceiveData(c, data);
        }, false);
        return nullptr;
    }
    void transferDidSendBodyData(std::int64_t written, std::int64_t total, std::int64_t expected) override {
        post([=](URLConnectionDelegate& d, const URLConnectionPtr& c) {
            d.connectionDidSendBodyData(c, written, total, expected);
        }, false);
    }
    void transferDidEnd(const ns::ErrorPtr& error) override {
        post([error](URLConnectionDelegate& d, const URLConnectionPtr& c) {
            if (error) {
                d.connectionDidFailWithError(c, error);
            } else {
                d.connectionDidFinishLoading(c);
            }
        }, true);
    }

private:
    void post(std::function<void(URLConnectionDelegate&, const URLConnectionPtr&)> event, bool last) {
        ns::RunLoop::main().post([connection = connection_, event = std::move(event), last] {
            connection->deliver(event, last);
        });
    }

    URLConnectionPtr connection_;
};

URLConnection::URLConnection(const URLRequest& request, const std::shared_ptr<URLConnectionDelegate>& delegate)
    : request_(request), delegate_(delegate) {}

URLConnectionPtr URLConnection::make(const URLRequest& request, const std::shared_ptr<URLConnectionDelegate>& delegate) {
    return std::make_shared<URLConnection>(request, delegate);
}

URLConnectionPtr URLConnection::connectionWithRequest(const URLRequest& request,
                                                      const std::shared_ptr<URLConnectionDelegate>& delegate) {
    auto connection = make(request, delegate);
    connection->start();
    return connection;
}

void URLConnection::start() {
    State expected = State::Idle;
    if (!state_.compare_exchange_strong(expected, State::Running)) return;
    auto& engine = detail::ConnectionEngine::shared();
    id_ = engine.nextId();
    auto events = std::make_shared<ConnectionEvents>(shared_from_this());
    ns::ErrorPtr error;
    auto transfer = detail::CurlTransfer::make(request_, events, &error);
    if (!transfer) {
        events->transferDidEnd(error);
        return;
    }
    engine.add(id_, std::move(transfer));
}

void URLConnection::cancel() {
    State previous = state_.exchange(State::Ended);
    if (previous == State::Running) detail::ConnectionEngine::shared().cancel(id_);
}

void URLConnection::deliver(const std::function<void(URLConnectionDelegate&, const URLConnectionPtr&)>& event,
                            bool last) {
    if (state_ != State::Running) return;
    auto delegate = delegate_.lock();
    if (!delegate) {
        // Nobody is listening any more: stop carrying bytes for no one.
        cancel();
        return;
    }
    if (last) state_ = State::Ended;
    event(*delegate, shared_from_this());
}

}  // namespace net
