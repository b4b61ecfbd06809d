// The synchronous form of URLConnection: the request runs on the calling thread, over its own multi handle,
// so a slow answer or a slow progress callback holds up no other load.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/run_loop.h"
#include "platform/net/transfer_set.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

// Receives the events of one transfer on the calling thread and keeps its outcome: the latest
// response, the error and, if nobody else takes the bytes, the body. The send loop polls ended()
// to learn when to stop and reads the results afterwards.
class SynchronousLoad : public detail::TransferObserver {
public:
    SynchronousLoad(const URLRequest& request, const SynchronousRequestOptions& options, int fd)
        : request_(request), options_(options), fd_(fd) {}

    void transferDidReceiveResponse(const HTTPURLResponsePtr& response) override {
        response_ = response;
        // A redirect's body is never seen, so the body starts here.
        received_ = 0;
        if (options_.didReceiveResponse) options_.didReceiveResponse(response);
        if (options_.downloadProgress) options_.downloadProgress(0, response->expectedContentLength());
    }

    ns::ErrorPtr transferDidReceiveData(const std::uint8_t* bytes, std::size_t length) override {
        // The body has one destination: the file if one is open, else the caller's piece receiver,
        // else memory. With a file open the piece receiver is not called. A piece that fails is
        // not counted and reports no progress.
        if (fd_ >= 0) {
            std::size_t done = 0;
            while (done < length) {
                // write() may take only part of a piece. If it takes 600 of 1000 bytes, done
                // becomes 600 and the next call offers the remaining 400. An interrupted call is
                // repeated from the same place.
                ssize_t written = ::write(fd_, bytes + done, length - done);
                if (written < 0 && errno == EINTR) continue;
                if (written < 0) {
                    return makeURLError(NSURLErrorCannotWriteToFile, &request_.url(), {},
                                        ns::Error::posix(errno, *options_.destinationPath));
                }
                done += static_cast<std::size_t>(written);
            }
        } else if (options_.receiveBodyPiece) {
            if (!options_.receiveBodyPiece(bytes, length)) return makeURLError(NSURLErrorCannotWriteToFile, &request_.url());
        } else {
            body_.insert(body_.end(), bytes, bytes + length);
        }
        received_ += static_cast<std::int64_t>(length);
        if (options_.downloadProgress) {
            options_.downloadProgress(received_, response_ ? response_->expectedContentLength() : NSURLResponseUnknownLength);
        }
        return nullptr;
    }

    void transferDidSendBodyData(std::int64_t, std::int64_t total, std::int64_t expected) override {
        if (options_.uploadProgress) options_.uploadProgress(total, expected);
    }

    void transferDidEnd(const ns::ErrorPtr& error) override {
        ended_ = true;
        error_ = error;
    }

    bool ended() const { return ended_; }
    const ns::ErrorPtr& error() const { return error_; }
    const HTTPURLResponsePtr& response() const { return response_; }
    ns::Data takeBody() { return std::move(body_); }

private:
    // Both are references to the caller's objects, which is enough because sendSynchronousRequest
    // does not return before the load is over.
    const URLRequest& request_;
    const SynchronousRequestOptions& options_;
    int fd_;
    HTTPURLResponsePtr response_;
    ns::Data body_;
    std::int64_t received_ = 0;
    bool ended_ = false;
    ns::ErrorPtr error_;
};

}  // namespace

std::optional<ns::Data> URLConnection::sendSynchronousRequest(const URLRequest& request, HTTPURLResponsePtr* response,
                                                              ns::ErrorPtr* error,
                                                              const SynchronousRequestOptions& options) {
    // Cleared first, so that an early failure does not leave the caller with an older response.
    if (response) *response = nullptr;
    auto fail = [&](ns::ErrorPtr reason) -> std::optional<ns::Data> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Checked before the destination is opened, so a refused call leaves an existing file
    // untouched.
    if (ns::RunLoop::isMainThread()) {
        return fail(makeURLError(NSURLErrorUnknown, &request.url(),
                                 "A synchronous request may not run on the main thread; it would stall the run loop."));
    }

    int fd = -1;
    if (options.destinationPath) {
        // O_TRUNC empties an existing file before the transfer is even made, so its old content is
        // gone whatever the outcome of the request.
        fd = ::open(options.destinationPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return fail(makeURLError(NSURLErrorCannotCreateFile, &request.url(), {},
                                     ns::Error::posix(errno, *options.destinationPath)));
        }
    }
    // Closes the file on each way out of the function. It is declared before the load and the
    // transfer set, so it is destroyed after them and the descriptor stays open while they exist.
    struct CloseFile {
        int fd;
        ~CloseFile() {
            if (fd >= 0) ::close(fd);
        }
    } closeFile{fd};

    auto load = std::make_shared<SynchronousLoad>(request, options, fd);
    ns::ErrorPtr refusal;
    auto transfer = detail::CurlTransfer::make(request, load, &refusal);
    if (!transfer) return fail(refusal);

    detail::TransferSet transfers;
    constexpr std::uint64_t kId = 1;
    transfers.add(kId, std::move(transfer));
    while (!load->ended()) {
        // Cancellation is asked about once per round, before any further work on the transfer.
        if (options.isCancelled && options.isCancelled()) {
            transfers.endWithError(kId, makeURLError(NSURLErrorCancelled, &request.url()));
            break;
        }
        transfers.perform();
        // The load may have ended inside perform(); skipping the wait then returns the result
        // without delay.
        if (!load->ended()) transfers.wait(50);
    }
    // Set before the error is looked at, so a load that fails after its headers came still gives
    // the caller the response.
    if (response) *response = load->response();
    if (load->error()) return fail(load->error());
    if (error) *error = nullptr;
    // When the body went to a file or to the piece receiver, this is an empty value rather than
    // nothing: success is told by the optional, not by its size.
    return load->takeBody();
}

}  // namespace net
