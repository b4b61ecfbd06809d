/*
 * Turns the loader's callbacks into response state, stream writes and notifications for one
 * exchange. An arriving answer creates the response and opens the caller's stream, body pieces go
 * to that stream, and progress reports become counts passed on through the request. Complete comes
 * last, after the load has returned.
 */
#include "assetkit/core/network/detail/http/tavex_assetra_http_delegate.h"

namespace assetra::network {

TavexAssetraHttpDelegate::TavexAssetraHttpDelegate(const std::shared_ptr<HttpRequestImpl>& request,
                                                   const ReferenceHandler<OutputStream>& responseStream)
    : mRequest(request), mResponseStream(responseStream) {}

net::SynchronousRequestOptions TavexAssetraHttpDelegate::LoadOptions() {
    net::SynchronousRequestOptions options;
    std::shared_ptr<HttpRequestImpl> request = mRequest;
    options.isCancelled = [request] { return request->IsCancelled(); };
    options.didReceiveResponse = [this](const net::HTTPURLResponsePtr& answer) { DidReceiveResponse(answer); };
    options.downloadProgress = [this](std::int64_t received, std::int64_t) { DidReceiveData(received); };
    options.uploadProgress = [this](std::int64_t sent, std::int64_t expected) { DidSendBodyData(sent, expected); };
    // Installed only for a caller's stream; otherwise the loader itself delivers the body to a
    // file or to memory.
    if (mResponseStream) {
        options.receiveBodyPiece = [this](const std::uint8_t* bytes, std::size_t length) {
            return DidReceivePiece(bytes, length);
        };
    }
    return options;
}

void TavexAssetraHttpDelegate::DidReceiveResponse(const net::HTTPURLResponsePtr& answer) {
    std::int64_t expected = answer->expectedContentLength();
    // A negative length means none was announced and is reported as 0; the cast alone would make
    // it a huge number.
    mDownloadInfo.mBytesTotal = expected >= 0 ? static_cast<std::uint64_t>(expected) : 0;
    mReceivedOfThisAnswer = 0;
    auto headers = std::make_shared<HeaderMap>();
    for (const auto& [name, value] : answer->headerFields()) headers->emplace(name, value);
    mResponse = std::make_shared<IosxHttpResponseImpl>(answer->statusCode(), answer->url().absoluteString(), headers);
    // The caller's stream starts afresh with every answer, also one without a body: what an earlier answer
    // of the same request left there (a refusal's text before a resend) is never taken for this one.
    if (mResponseStream) {
        // A failure to open is not final here: DidReceivePiece tries again at the first piece, and
        // a second failure refuses that piece.
        try {
            mResponseStream->Open();
        } catch (...) {
        }
    }
    // Comes after the stream is open and the response filled in, so the observer sees both ready.
    mRequest->NotifyResponseReceived(mResponse);
}

bool TavexAssetraHttpDelegate::DidReceivePiece(const std::uint8_t* bytes, std::size_t length) {
    try {
        if (!mResponseStream->IsOpen()) mResponseStream->Open();
        return mResponseStream->Write(bytes, length);
    } catch (...) {
        return false;  // a stream that throws took nothing
    }
}

void TavexAssetraHttpDelegate::DidReceiveData(std::int64_t totalReceived) {
    // The loader reports 0 when the answer arrives; only pieces of the body count here.
    if (totalReceived <= mReceivedOfThisAnswer) return;
    // The loader reports running totals, so only the growth is added: reports of 100 and then 250
    // add 100 and 150. A repeated total was already dropped above.
    mDownloadInfo.mBytesElapsed += static_cast<std::uint64_t>(totalReceived - mReceivedOfThisAnswer);
    mReceivedOfThisAnswer = totalReceived;
    mRequest->NotifyDataReceived(mDownloadInfo);
}

void TavexAssetraHttpDelegate::DidSendBodyData(std::int64_t totalSent, std::int64_t totalExpected) {
    // Upload totals are passed on as reported, so no count is kept between calls.
    HttpRequestObserver::ProgressInfo progress;
    progress.mBytesTotal = static_cast<std::uint64_t>(totalExpected);
    progress.mBytesElapsed = static_cast<std::uint64_t>(totalSent);
    mRequest->NotifyDataSent(progress);
}

void TavexAssetraHttpDelegate::Complete() {
    // Closed before the end is announced, so an observer told of the end finds the stream already
    // finished.
    if (mResponseStream && mResponseStream->IsOpen()) mResponseStream->Close();
    mRequest->NotifyEnd();
}

}  // namespace assetra::network
