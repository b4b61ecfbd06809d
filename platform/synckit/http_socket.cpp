/*
 * Runs HTTP exchanges through net::'s synchronous loader and turns their outcomes into the kit's
 * error codes. ConnectHttp only checks and stores a base URL; traffic starts with Send, which
 * joins that base with a path and calls exchange. SendOneOff calls exchange with a full URL on a
 * temporary object. The mutex guards the base URL alone, while the timeout, rate caps and abort
 * flag are atomics, so another thread can abort while an exchange runs.
 */
#include "platform/synckit/http_socket.h"

#include "platform/net/url.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"
#include "platform/synckit/connect_info.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_settings.h"

namespace synckit {

bool GsCheckTransportAllowed(const std::string& url, SibTermErr* error) {
    GsUrlParts parts;
    if (!GsBreakURL(url, "", 0, &parts, error)) return false;
    if (parts.scheme == "https") return true;
    if (parts.scheme == "http" && GsIsLoopbackHost(parts.host)) return true;
    if (error) {
        error->set(kSibErrLocal, parts.scheme == "http" ? "plain http is allowed to loopback addresses only"
                                                        : "unsupported scheme " + parts.scheme);
    }
    return false;
}

bool SibSocketProxyHttp::ConnectHttp(const std::string& baseUrl, ICopyProgress*, SibTermErr* error) {
    if (!GsCheckTransportAllowed(baseUrl, error)) return false;
    GsUrlParts parts;
    // The check above has already parsed this URL, so the result needs no test. The default port 0
    // stands for "none named" and is left out of the stored base.
    GsBreakURL(baseUrl, "", 0, &parts, nullptr);
    // GsBreakURL strips the brackets of an IPv6 host, and they must return before a port is added:
    // "::1" with port 8080 becomes "[::1]:8080".
    std::string host = parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host;
    std::lock_guard lock(mutex_);
    baseUrl_ = parts.scheme + "://" + host + (parts.port ? ":" + std::to_string(parts.port) : std::string());
    aborted_ = false;
    return true;
}

bool SibSocketProxyHttp::IsConnected() const {
    std::lock_guard lock(mutex_);
    return !baseUrl_.empty();
}

void SibSocketProxyHttp::Close() {
    std::lock_guard lock(mutex_);
    baseUrl_.clear();
}

std::string SibSocketProxyHttp::BaseUrl() const {
    std::lock_guard lock(mutex_);
    return baseUrl_;
}

bool SibSocketProxyHttp::Send(SibHttpTxn& txn, const std::string& method, const std::string& pathAndQuery,
                              ICopyProgress* progress, SibTermErr* error) {
    // Works on a copy, so the lock is not held during the exchange and a Close meanwhile does not
    // change its target.
    std::string base = BaseUrl();
    if (base.empty()) {
        if (error) error->set(kSibErrLocal, "not connected");
        return false;
    }
    std::string path = pathAndQuery.starts_with("/") ? pathAndQuery : "/" + pathAndQuery;
    return exchange(base + path, txn, method, progress, error);
}

bool SibSocketProxyHttp::SendOneOff(const std::string& url, SibHttpTxn& txn, const std::string& method,
                                    ICopyProgress* progress, SibTermErr* error) {
    // The temporary object has the default timeout and no rate caps, and no other thread can reach
    // it to abort; only `progress` can stop this exchange.
    SibSocketProxyHttp socket;
    if (!GsCheckTransportAllowed(url, error)) return false;
    return socket.exchange(url, txn, method, progress, error);
}

namespace {

// Error texts name the URL through this form rather than in full.
std::string redactedTarget(const std::string& url) {
    auto parsed = net::URL::URLWithString(url);
    return parsed ? parsed->redactedString() : std::string("(bad URL)");
}

// Codes not listed, timeouts among them, count as a lost connection.
int codeForLoadError(long code) {
    switch (code) {
        case net::NSURLErrorCannotCreateFile:
        case net::NSURLErrorCannotWriteToFile:
        case net::NSURLErrorFileDoesNotExist:
        case net::NSURLErrorNoPermissionsToReadFile:
        case net::NSURLErrorBadURL:
        case net::NSURLErrorUnsupportedURL: return kSibErrLocal;
        case net::NSURLErrorServerCertificateUntrusted:
        case net::NSURLErrorSecureConnectionFailed:
        case net::NSURLErrorBadServerResponse:
        case net::NSURLErrorDataLengthExceedsMaximum: return kSibErrRefused;
        default: return kSibErrLostConnection;
    }
}

}  // namespace

bool SibSocketProxyHttp::exchange(const std::string& url, SibHttpTxn& txn, const std::string& method,
                                  ICopyProgress* progress, SibTermErr* error) {
    auto target = net::URL::URLWithString(url);
    if (!target) {
        if (error) error->set(kSibErrLocal, "bad request URL");
        return false;
    }
    net::URLRequest request(*target);
    request.setHTTPMethod(method);
    request.setTimeoutInterval(timeout_);
    for (const auto& [name, value] : txn.requestHeaders_) request.addValueForHTTPHeaderField(value, name);
    // A body file takes precedence over body text; with neither, no body is set.
    if (txn.requestBodyFile_) {
        request.setHTTPBodyFilePath(*txn.requestBodyFile_);
    } else if (!txn.requestBody_.empty()) {
        request.setHTTPBody(ns::Data(txn.requestBody_.begin(), txn.requestBody_.end()));
    }
    // An explicit cap applies to both kinds of answer. Without one, text is held to kMaxJsonBytes
    // because it is collected in memory, while a file answer gets no cap here.
    if (txn.maxResponseBytes_ > 0) {
        request.setMaximumResponseBodySize(txn.maxResponseBytes_);
    } else if (!txn.responseFile_) {
        request.setMaximumResponseBodySize(static_cast<std::int64_t>(kMaxJsonBytes));
    }
    request.setMaximumReceiveBytesPerSecond(static_cast<std::int64_t>(downloadKiB_) * 1024);
    // Widening before the multiplication avoids int overflow for large caps; 500 KiB becomes
    // 512000 bytes, and 0 stays 0.
    request.setMaximumSendBytesPerSecond(static_cast<std::int64_t>(uploadKiB_) * 1024);
    if (std::string proxy = GsProxyUrl(GsGetProxy()); !proxy.empty()) request.setProxy(proxy);

    // The progress callbacks return nothing, so they record a refusal here and isCancelled passes
    // it on to the loader. The lambdas refer to locals of this call, which works because the load
    // ends before the call returns.
    bool stopped = false;
    net::SynchronousRequestOptions options;
    options.isCancelled = [&] {
        // An abort leaves `stopped` unset; the cancel branch below looks at aborted_ to tell the
        // two apart.
        if (aborted_) return true;
        if (progress && progress->cbShouldStop(nullptr, nullptr)) stopped = true;
        return stopped;
    };
    options.uploadProgress = [&](std::int64_t sent, std::int64_t total) {
        txn.bytesSent_ = sent;
        if (progress && !progress->cbCopyProgress(sent, total)) stopped = true;
    };
    options.downloadProgress = [&](std::int64_t received, std::int64_t total) {
        txn.bytesReceived_ = received;
        // Download progress is reported for file answers only; for text just the byte count is
        // kept.
        if (progress && txn.responseFile_ && !progress->cbCopyProgress(received, total)) stopped = true;
    };
    options.destinationPath = txn.responseFile_;

    // Makes at most two rounds: the one `continue` requires attempt 0, and every other path
    // returns.
    for (int attempt = 0;; ++attempt) {
        // Clears what a failed first attempt left behind, so its byte counts do not mix with the
        // second's. The send count is kept and shows whether a resend took place.
        txn.ClearResponse();
        ++txn.sendCount_;
        net::HTTPURLResponsePtr response;
        ns::ErrorPtr loadError;
        auto body = net::URLConnection::sendSynchronousRequest(request, &response, &loadError, options);
        if (response) {
            txn.status_ = response->statusCode();
            txn.receivedHeaders_ = response->headerFields();
        }
        if (body) {
            txn.responseText_.assign(body->begin(), body->end());
            // For a file answer the count from the download callback stands.
            if (!txn.responseFile_) txn.bytesReceived_ = static_cast<std::int64_t>(body->size());
            // A status such as 404 still counts as a complete answer: the call fails, but status,
            // headers and text stay in the transaction for the caller to inspect.
            if (txn.status_ >= 200 && txn.status_ < 300) return true;
            if (error) error->set(kSibErrRefused, "HTTP status code " + std::to_string(txn.status_) + " from " + redactedTarget(url));
            return false;
        }
        long code = loadError ? loadError->code() : net::NSURLErrorUnknown;
        if (code == net::NSURLErrorCancelled) {
            // The loader reports one cancel code for both causes. An abort is checked first and
            // wins if a stop was requested as well.
            if (aborted_) {
                if (error) error->set(kSibErrLostConnection, "Connection aborted: " + redactedTarget(url));
            } else if (error) {
                error->set(kSibErrStopped, "Stopped by user");
            }
            return false;
        }
        // A connection that broke before any answer may be tried once more, unless the caller forbids it.
        if (!txn.noResend_ && attempt == 0 && !response && code == net::NSURLErrorNetworkConnectionLost) continue;
        if (error) {
            error->set(codeForLoadError(code), (loadError ? loadError->localizedDescription() : std::string("load failed")) +
                                                   " (" + redactedTarget(url) + ")");
        }
        return false;
    }
}

}  // namespace synckit
