/*
 * Carries out one HTTP exchange from start to finish on the calling thread. Send copies the
 * request's fields into a snapshot, turns them into a platform URL request with at most one body,
 * and blocks in the loader while a delegate on the stack receives its callbacks. Afterwards it
 * settles the result from cancellation, loader error or HTTP status, in that order, and attaches a
 * body kept in memory to the response.
 */
#include "assetkit/core/network/detail/http/iosx_http_request_impl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "assetkit/core/network/detail/http/tavex_assetra_http_delegate.h"
#include "assetkit/core/network/detail/http/url_error_result.h"
#include "platform/foundation/system_log.h"
#include "platform/net/url_error.h"

namespace assetra::network {

namespace {

// The credentials of the kit's requests: a bearer token and the client's API key.
const std::vector<std::string> kOriginOnlyHeaderFields = {"Authorization", "X-Api-Key"};

// The size of a regular file that can be opened for reading.
std::optional<std::uint64_t> ReadableFileSize(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program started meanwhile on
    // another thread.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Asking the open descriptor, not the path, makes type and size describe the very file that
    // was opened. A directory can be opened for reading too, so the type check is what turns it
    // away.
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// Exactly `length` bytes of the stream, or nothing when it has fewer or fails.
std::optional<ns::Data> ReadWhole(InputStream& stream, unsigned long long length) {
    // The whole buffer is allocated before the first read, so the caller must cap the length
    // beforehand.
    ns::Data body(static_cast<std::size_t>(length));
    std::size_t filled = 0;
    try {
        stream.Open();
        // A read may deliver less than asked. With length 10, reads of 6 and 4 fill the body,
        // while 6 and then 0 leave it short and yield nothing. Length 0 reads nothing and gives an
        // empty body.
        while (filled < body.size()) {
            long long got = stream.Read(body.data() + filled, body.size() - filled);
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        stream.Close();
    } catch (...) {
        return std::nullopt;
    }
    if (filled != body.size()) return std::nullopt;
    return body;
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::Create() {
    auto request = std::make_shared<IosxHttpRequestImpl>();
    // Must come before the first Send, which fails at once when the snapshot holds no pointer to
    // the request itself.
    request->SetWeakSelf(request);
    return request;
}

HttpResult IosxHttpRequestImpl::Send() {
    ForgetResponse();
    // Setters called during the exchange do not alter it, since everything below reads the
    // snapshot. Its shared pointer also keeps the request alive until Send returns. Cancellation
    // is the exception and is read live.
    Snapshot snapshot = TakeSnapshot();
    if (!snapshot.self) return kHttpResultFailed;
    NotifyBegin();

    // Failures before anything could be sent: the exchange never began, so it never ends either.
    std::optional<net::URL> url = net::URL::URLWithString(snapshot.url);
    if (!url) return kHttpResultFailed;
    net::URLRequest request(*url);
    request.setHTTPMethod(snapshot.method);
    request.setTimeoutInterval(snapshot.options->GetTimeout());
    request.setCachePolicy(snapshot.options->GetCachePolicy() == 1 ? net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData
                                                                   : net::URLRequestCachePolicy::UseProtocolCachePolicy);
    for (const auto& [name, value] : snapshot.headers) request.setValueForHTTPHeaderField(value, name);
    request.setHTTPHeaderFieldsForOriginOnly(kOriginOnlyHeaderFields);

    // Stays 0 when no branch below applies, as with an empty string or bytes of size 0, and is
    // then sent as the length.
    std::uint64_t bodyLength = 0;
    if (snapshot.bodyStream) {
        // Checked before ReadWhole allocates: 67108864 bytes (64 MiB) still pass, one more fails.
        if (snapshot.bodyStreamLength > static_cast<std::uint64_t>(kMaximumInMemoryBodySize)) return kHttpResultFailed;
        std::optional<ns::Data> body = ReadWhole(*snapshot.bodyStream, snapshot.bodyStreamLength);
        if (!body) return kHttpResultFailed;
        bodyLength = body->size();
        request.setHTTPBody(std::move(*body));
    } else if (snapshot.bodyData && snapshot.bodyDataSize > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(snapshot.bodyData);
        request.setHTTPBody(ns::Data(bytes, bytes + snapshot.bodyDataSize));
        bodyLength = snapshot.bodyDataSize;
    } else if (!snapshot.bodyString.empty()) {
        request.setHTTPBody(ns::Data(snapshot.bodyString.begin(), snapshot.bodyString.end()));
        bodyLength = snapshot.bodyString.size();
    } else if (!snapshot.bodyFile.empty()) {
        // Sending nothing in place of a vanished file would replace the user's asset with an empty one.
        std::optional<std::uint64_t> size = ReadableFileSize(snapshot.bodyFile);
        if (!size) {
            ns::NSLog("TavexAssetra: the request body file %@ cannot be read; nothing was sent.", snapshot.bodyFile);
            return kHttpResultFailed;
        }
        request.setHTTPBodyFilePath(snapshot.bodyFile);
        bodyLength = *size;
    }
    // Set after the caller's header fields, so the measured length replaces any Content-Length
    // among them.
    request.setValueForHTTPHeaderField(std::to_string(bodyLength), header_field::kContentLength);

    TavexAssetraHttpDelegate delegate(snapshot.self, snapshot.responseStream);
    net::SynchronousRequestOptions options = delegate.LoadOptions();
    bool toMemory = false;
    // The larger cap suits a stream or a file; it is narrowed below once memory turns out to be
    // the destination.
    request.setMaximumResponseBodySize(kMaximumStreamedBodySize);
    if (!snapshot.responseStream) {
        if (!snapshot.responseFile.empty()) {
            options.destinationPath = snapshot.responseFile;
        } else {
            toMemory = true;
            request.setMaximumResponseBodySize(kMaximumInMemoryBodySize);
        }
    }

    net::HTTPURLResponsePtr answer;
    ns::ErrorPtr error;
    // Blocks until the load is over. The options hold callbacks into the local delegate, which
    // therefore has to stay in scope across this call.
    std::optional<ns::Data> body = net::URLConnection::sendSynchronousRequest(request, &answer, &error, options);

    bool cancelled = IsCancelled();
    // A cancelled exchange hears nothing more, as the platform's loader would tell nothing more.
    if (!cancelled) delegate.Complete();

    std::shared_ptr<IosxHttpResponseImpl> response = delegate.Response();
    HttpResult result;
    // Cancellation is tested first, so a cancelled exchange reports 1001 even if the loader
    // returned an error as well.
    if (cancelled) {
        result = kHttpResultCancelled;
    } else if (error) {
        // The code is only looked up for the URL error domain, as the same number in another
        // domain means something else.
        result = error->domain() == ns::NSURLErrorDomain ? HttpResultForURLError(error->code()) : kHttpResultFailed;
        long code = error->code();
        if (code == net::NSURLErrorCannotCreateFile || code == net::NSURLErrorCannotWriteToFile) {
            ns::NSLog("TavexAssetra: the answer could not be written to %@: %@",
                      snapshot.responseStream ? std::string("the caller's stream") : snapshot.responseFile,
                      error->localizedDescription());
        }
    } else {
        // An HTTP error status is no loader error: a 404 answer arrives here and 404 is returned.
        result = response ? response->GetHttpResult() : kHttpResultFailed;
    }
    // The response was created with the HTTP status. If a 200 answer breaks off with -1005, its
    // result becomes kHttpResultConnectionLost, so the response agrees with what Send returns.
    if ((cancelled || error) && response) response->SetHttpResult(result);
    if (toMemory && response && body) {
        response->SetData(ReferenceHandler<const BodyData>(std::make_shared<const BodyData>(std::move(*body))));
    }
    return result;
}

}  // namespace assetra::network
