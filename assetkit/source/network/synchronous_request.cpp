/*
 * Blocks the calling thread for one URL load and hands out what a delegate collected on the way.
 * Both entry points build a delegate, one gathering the body in memory and one writing it to a
 * file, and share a single routine that wires the connection's callbacks to it. That routine
 * reports exactly one ending to the delegate, after which the outputs are copied from it.
 */
#include "assetkit/source/network/synchronous_request.h"

#include "assetkit/source/network/network_data_delegate.h"
#include "platform/net/url_connection.h"

namespace assetra::mui {

namespace {

void run(const net::URLRequest& request, TavexAssetraMuiNetworkDataDelegate& delegate) {
    // A task cancelled while it waited sends nothing, yet its delegate still hears of the end.
    if (delegate.isCancelled()) {
        delegate.didCancel();
        return;
    }
    net::SynchronousRequestOptions options;
    // The callbacks borrow the delegate by reference, which holds because the send returns only
    // once the load is over.
    options.isCancelled = [&delegate] { return delegate.isCancelled(); };
    options.didReceiveResponse = [&delegate](const net::HTTPURLResponsePtr& response) {
        delegate.didReceiveResponse(response);
    };
    options.receiveBodyPiece = [&delegate](const std::uint8_t* bytes, std::size_t length) {
        return delegate.didReceiveData(bytes, length);
    };
    options.uploadProgress = [&delegate](std::int64_t sent, std::int64_t expected) {
        delegate.didSendBodyData(sent, expected);
    };
    ns::ErrorPtr error;
    net::HTTPURLResponsePtr response;
    (void)net::URLConnection::sendSynchronousRequest(request, &response, &error, options);
    // Cancellation is asked about first, since a load stopped on request may come back with an
    // error too, and that must not be reported as a failure.
    if (delegate.isCancelled())
        delegate.didCancel();
    else if (error)
        delegate.didFailWithError(error);
    else
        delegate.didFinishLoading();
}

}  // namespace

void SendSynchronousRequestForData(const net::URLRequest& request, TavexAssetraNetworkTaskProxy* proxy,
                                   std::optional<ns::Data>* data, net::HTTPURLResponsePtr* response,
                                   ns::ErrorPtr* error, bool enableProgressInfo) {
    auto delegate = TavexAssetraMuiNetworkDataDelegate::initWithRequest(request, proxy, enableProgressInfo);
    run(request, *delegate);
    if (data) *data = std::move(delegate->mReceiveData());
    if (response) *response = delegate->mURLResponse();
    if (error) *error = delegate->mError();
}

void SendSynchronousRequestForFile(const net::URLRequest& request, TavexAssetraNetworkTaskProxy* proxy,
                                   const std::string& filePath, net::HTTPURLResponsePtr* response,
                                   ns::ErrorPtr* error, bool enableProgressInfo) {
    // Cleared up front, because the early return for a file that cannot be prepared skips the
    // assignments below.
    if (response) *response = nullptr;
    if (error) *error = nullptr;
    auto delegate = TavexAssetraMuiNetworkDataDelegate::initWithFile(filePath, proxy, enableProgressInfo);
    if (!delegate) return;
    run(request, *delegate);
    if (response) *response = delegate->mURLResponse();
    if (error) *error = delegate->mError();
}

}  // namespace assetra::mui
