#pragma once
// Follows one exchange as the URL loader reports it, on the sending thread: makes the response when the
// answer arrives, hands body pieces to a caller's stream, keeps the progress counts and tells the request,
// which tells its observer.

#include <cstdint>
#include <memory>

#include "assetkit/core/common/reference_handler.h"
#include "assetkit/core/network/detail/http/http_request_impl.h"
#include "assetkit/core/network/detail/http/iosx_http_response_impl.h"
#include "platform/net/url_connection.h"

namespace assetra::network {

class TavexAssetraHttpDelegate {
public:
    TavexAssetraHttpDelegate(const std::shared_ptr<HttpRequestImpl>& request,
                             const ReferenceHandler<OutputStream>& responseStream);

    // The loader's callbacks, bound to this delegate (which must outlive the load).
    net::SynchronousRequestOptions LoadOptions();

    // The exchange is over (not cancelled): the caller's stream is closed and the request told.
    void Complete();

    const std::shared_ptr<IosxHttpResponseImpl>& Response() const { return mResponse; }

private:
    void DidReceiveResponse(const net::HTTPURLResponsePtr& answer);
    bool DidReceivePiece(const std::uint8_t* bytes, std::size_t length);
    void DidReceiveData(std::int64_t totalReceived);
    void DidSendBodyData(std::int64_t totalSent, std::int64_t totalExpected);

    std::shared_ptr<HttpRequestImpl> mRequest;
    ReferenceHandler<OutputStream> mResponseStream;
    HttpRequestObserver::ProgressInfo mDownloadInfo;
    std::int64_t mReceivedOfThisAnswer = 0;
    std::shared_ptr<IosxHttpResponseImpl> mResponse;
};

}  // namespace assetra::network
