#pragma once
// Loading a URL (the platform's URL connection).
//
// Asynchronously: a connection tells its weakly held delegate, on the main run loop and in this order, of
// the response (once, for the final answer; redirects are followed), the body in pieces, and then either
// that it finished or that it failed, never both. cancel() ends it with no further callback, and so does the
// delegate going away. One worker thread carries every asynchronous connection of the process.
//
// Synchronously, from a worker thread: sendSynchronousRequest carries the request on the calling thread and
// returns when it has ended, with progress, cancellation from another thread and the body optionally written
// to a file. It refuses to run on the main thread, whose run loop it would stall.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

namespace net {

class URLConnection;
using URLConnectionPtr = std::shared_ptr<URLConnection>;

// Every method has a default that does nothing, as when the delegate does not implement it.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(const URLConnectionPtr& connection, const HTTPURLResponsePtr& response) {}
    virtual void connectionDidReceiveData(const URLConnectionPtr& connection, const ns::Data& data) {}
    virtual void connectionDidSendBodyData(const URLConnectionPtr& connection, std::int64_t bytesWritten,
                                           std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite) {}
    virtual void connectionDidFinishLoading(const URLConnectionPtr& connection) {}
    virtual void connectionDidFailWithError(const URLConnectionPtr& connection, const ns::ErrorPtr& error) {}
};

// How a synchronous load is watched and where its body goes.
struct SynchronousRequestOptions {
    // Asked at least every 50 ms, also while the server is silent; true cancels the load
    // (NSURLErrorCancelled). It may read a flag that any other thread sets.
    std::function<bool()> isCancelled;
    // On the calling thread, as the body goes out: bytes sent so far of the bytes to send.
    std::function<void(std::int64_t totalBytesSent, std::int64_t totalBytesExpectedToSend)> uploadProgress;
    // On the calling thread, at the response (0 so far) and for each piece of the body: bytes received so far
    // of the announced length (NSURLResponseUnknownLength when none was announced).
    std::function<void(std::int64_t totalBytesReceived, std::int64_t totalBytesExpected)> downloadProgress;
    // When set, the body is written to this file (created or emptied when the load starts) and the returned
    // data is empty. What was written stays when the load fails or is cancelled.
    std::optional<std::string> destinationPath;
    // On the calling thread, once, when the final answer's status and header fields have arrived (before any
    // piece of its body).
    std::function<void(const HTTPURLResponsePtr& response)> didReceiveResponse;
    // When set (and no destination file is), each piece of the body goes here as it arrives and the returned
    // data is empty: a caller that streams the body on keeps none of it in memory. Answering false (the
    // caller could not take the piece) stops the load with NSURLErrorCannotWriteToFile.
    std::function<bool(const std::uint8_t* bytes, std::size_t length)> receiveBodyPiece;
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // A connection that starts at once (the platform's connectionWithRequest:delegate:). A request that cannot
    // be sent fails on a later pass of the main run loop, as every other failure does.
    static URLConnectionPtr connectionWithRequest(const URLRequest& request,
                                                  const std::shared_ptr<URLConnectionDelegate>& delegate);
    // Made but not started (the platform's startImmediately NO).
    static URLConnectionPtr make(const URLRequest& request, const std::shared_ptr<URLConnectionDelegate>& delegate);

    // Main thread. Starting twice, or after cancel, does nothing.
    void start();
    // Ends the load; the delegate hears nothing more. Safe to call at any time and more than once.
    void cancel();

    const URLRequest& originalRequest() const { return request_; }

    // The body as data, or nothing with `error` set. See SynchronousRequestOptions.
    static std::optional<ns::Data> sendSynchronousRequest(const URLRequest& request, HTTPURLResponsePtr* response,
                                                          ns::ErrorPtr* error,
                                                          const SynchronousRequestOptions& options = {});

    URLConnection(const URLRequest& request, const std::shared_ptr<URLConnectionDelegate>& delegate);

private:
    friend class ConnectionEvents;
    enum class State { Idle, Running, Ended };

    // Main thread: hand one event to the delegate unless the connection has ended meanwhile.
    void deliver(const std::function<void(URLConnectionDelegate&, const URLConnectionPtr&)>& event, bool last);

    URLRequest request_;
    std::weak_ptr<URLConnectionDelegate> delegate_;
    std::atomic<State> state_{State::Idle};
    std::uint64_t id_ = 0;
};

}  // namespace net
