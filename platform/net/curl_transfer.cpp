/*
 * Carries one HTTP request through a curl easy handle and reports to an observer. The factory
 * checks the request and sets up the handle; while that is driven, curl's callbacks collect
 * headers, pass on body bytes and feed the upload. The driver then gives curl's result to
 * complete, which either prepares the handle for the next redirect hop or ends the load. A
 * callback that must stop the load stores the reason in stopReason_ and returns a value curl
 * treats as failure, and that reason then takes the place of curl's own error.
 */
#include "platform/net/curl_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "platform/net/http_cookie_storage.h"
#include "platform/net/test_hooks.h"
#include "platform/net/url_error.h"

namespace net::detail {

// The header declares the seek and progress callbacks with std::int64_t and does not include curl,
// while curl calls them with curl_off_t; the two must be the same type.
static_assert(std::is_same_v<curl_off_t, std::int64_t>);

namespace {

void initialiseCurlOnce() {
    // Transfers may be made on several threads, and curl's global set-up has to be finished before
    // the first handle is created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Loopback never goes through a proxy; the rest follows the desktop's proxy variables as curl reads them.
std::string noProxyList() {
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            list = std::string(value) + "," + list;
            break;
        }
    }
    return list;
}

// The result points into the text passed in and must be copied if it is to outlive it. Line ends
// are stripped at the back only, so the bare CRLF that closes a header block comes out empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The answers curl follows, and so do we where we follow them ourselves.
bool isRedirect(int status) { return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

// Both refusals share one code; followRedirect tells them apart by asking whether the target is
// http at all. Going from http to https is allowed.
long redirectRefusal(const URL& current, const URL& target) {
    if (!target.isHTTP()) return NSURLErrorUnsupportedURL;
    // Whatever the request carries (a token in its query, a body, its answer) was meant to travel encrypted.
    if (current.scheme() == "https" && target.scheme() == "http") return NSURLErrorUnsupportedURL;
    return 0;
}

// The idle clock starts at creation, so time spent waiting to be driven counts towards the
// timeout.
CurlTransfer::CurlTransfer(const URLRequest& request, std::shared_ptr<TransferObserver> observer)
    : request_(request),
      observer_(std::move(observer)),
      currentURL_(request.url()),
      lastActivity_(std::chrono::steady_clock::now()) {}

// The URL, header fields and method are checked before anything is acquired. After that, each
// resource is stored in the transfer as soon as it is obtained, so an early return releases it
// through the destructor. A failure is reported through the error argument only; the observer
// hears nothing.
std::unique_ptr<CurlTransfer> CurlTransfer::make(const URLRequest& request, std::shared_ptr<TransferObserver> observer,
                                                 ns::ErrorPtr* error) {
    const URL& url = request.url();
    auto fail = [&](long code, const std::string& description = {}, ns::ErrorPtr underlying = nullptr) {
        if (error) *error = makeURLError(code, &url, description, std::move(underlying));
        return nullptr;
    };
    if (!url.isHTTP()) return fail(NSURLErrorUnsupportedURL);
    if (url.host().empty()) return fail(NSURLErrorBadURL);
    if (auto field = request.firstUnsafeHeaderField()) {
        std::string name = *field;
        // The name is quoted in the message, so control characters are masked: a name of X,
        // newline, Y is shown as X?Y.
        for (auto& c : name) c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        return fail(NSURLErrorBadURL, "The request header field \"" + name + "\" holds characters that may not be sent.");
    }
    const std::string& method = request.HTTPMethod();
    // The length 5 is spelled out because the set ends in a NUL byte, which would otherwise be
    // taken as the end of the string.
    if (method.empty() || method.find_first_of(" \t\r\n\0", 0, 5) != std::string::npos) {
        return fail(NSURLErrorBadURL, "The request method is not valid.");
    }

    std::unique_ptr<CurlTransfer> transfer(new CurlTransfer(request, std::move(observer)));
    if (const auto& path = request.HTTPBodyFilePath()) {
        int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        // Only a regular file has a size that can be announced beforehand and can be read again
        // from any offset, which onRead and onSeek rely on.
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            // A file that opens but is not a regular one sets no errno, so EINVAL is used. A
            // directory therefore ends up as "no permission to read", while a missing path gives
            // ENOENT and "does not exist".
            int err = fd < 0 ? errno : EINVAL;
            if (fd >= 0) ::close(fd);
            return fail(err == ENOENT ? NSURLErrorFileDoesNotExist : NSURLErrorNoPermissionsToReadFile, {},
                        ns::Error::posix(err, *path));
        }
        transfer->bodyFd_ = fd;
        transfer->bodySize_ = info.st_size;
    } else {
        transfer->bodySize_ = static_cast<std::int64_t>(request.HTTPBody().size());
    }

    initialiseCurlOnce();
    CURL* h = curl_easy_init();
    if (!h) return fail(NSURLErrorUnknown);
    transfer->handle_ = h;
    CurlTransfer* self = transfer.get();
    curl_easy_setopt(h, CURLOPT_PRIVATE, self);
    // curl copies string options such as this one, so the temporary may go away. The fragment is
    // left out because it is not part of what a server is sent.
    curl_easy_setopt(h, CURLOPT_URL, url.stringWithoutFragment().c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Credentials bound to the origin and the rules on each hop need every redirect looked at, which curl's
    // own following does not allow: curl never follows one.
    transfer->followsRedirects_ = request.followsRedirects();
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Verification is always on: there is deliberately no way to turn it off.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 is the value that makes curl compare the certificate with the host name.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (std::string trusted = detail::certificatesTrustedByTests(); !trusted.empty()) {
        // The copy flag is needed because the string is destroyed at the end of this block, before
        // the handle is used.
        curl_blob blob{trusted.data(), trusted.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    // Keeps curl from using signals for its timeouts, which do not go together with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxyList().c_str());
    // curl reads an empty proxy string as an order to use none, even if the environment names one;
    // here an empty value counts as not set.
    if (const auto& proxy = request.proxy(); proxy && !proxy->empty()) {
        curl_easy_setopt(h, CURLOPT_PROXY, proxy->c_str());
    }
    if (request.maximumSendBytesPerSecond() > 0) {
        curl_easy_setopt(h, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(request.maximumSendBytesPerSecond()));
    }
    if (request.maximumReceiveBytesPerSecond() > 0) {
        curl_easy_setopt(h, CURLOPT_MAX_RECV_SPEED_LARGE,
                         static_cast<curl_off_t>(request.maximumReceiveBytesPerSecond()));
        // curl reads up to a hundred buffers in one pass before it looks at the cap again; small buffers keep
        // that burst to about a tenth of a second's worth.
        long buffer = std::clamp<long>(static_cast<long>(request.maximumReceiveBytesPerSecond() / 1000), 1024, 16384);
        // A cap of 5,000,000 bytes a second gives buffers of 5000 bytes, a hundred of which make
        // 500,000. Caps below 1,024,000 get the lower bound and those above 16,384,000 the upper
        // one.
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, buffer);
    }
    // curl keeps this pointer, like the self pointers given below, so the transfer must stay at
    // one address for as long as the handle lives.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, self->errorText_);
    double timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
    // This limits connecting only, so 2.5 seconds becomes 2500. Silence later on is judged by
    // isIdlePast.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, self);
    // curl calls the progress function only when this option is off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    // A body file counts as a body even when it is empty, whereas empty bytes count as none.
    bool hasBody = request.HTTPBodyFilePath().has_value() || !request.HTTPBody().empty();
    if (hasBody) {
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &CurlTransfer::onRead);
        curl_easy_setopt(h, CURLOPT_READDATA, self);
        curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &CurlTransfer::onSeek);
        curl_easy_setopt(h, CURLOPT_SEEKDATA, self);
        // With POST and no POSTFIELDS, curl fetches the body through onRead. Other methods go
        // through curl's upload mode, which names the method PUT unless a custom name is set.
        if (method == "POST") {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(self->bodySize_));
        } else {
            curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(self->bodySize_));
            if (method != "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else if (method == "HEAD") {
        // Tells curl that no body follows the headers; a custom method name alone would leave it
        // waiting for one.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        // Gives curl an empty body directly, since no read callback is set on this path. curl
        // keeps this pointer without copying, which a literal allows.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    } else if (method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Must be set before the header list is built, as that decides on Content-Length by it.
    self->sendsBody_ = hasBody;
    if (!self->setHeaderList(true)) return fail(NSURLErrorUnknown);
    return transfer;
}

// Builds the new list in full before touching the handle, so when memory runs out the old list
// stays in force and false is returned. Used for the first request and again for each redirect
// hop.
bool CurlTransfer::setHeaderList(bool withOriginOnlyFields) {
    curl_slist* built = nullptr;
    auto append = [&](const std::string& line) {
        curl_slist* list = curl_slist_append(built, line.c_str());
        if (!list) {
            // A failed append leaves the list built so far untouched and still ours to free.
            curl_slist_free_all(built);
            return false;
        }
        built = list;
        return true;
    };
    for (const auto& [name, value] : request_.allHTTPHeaderFields()) {
        // The length sent is always the body's own: a stated one that disagreed would let the rest of the body
        // pass for a further request on a kept-alive connection. Without a body that is 0, which curl would
        // leave unsaid on a GET.
        if (headerNamesEqual(name, "Content-Length")) {
            // This also covers a POST that a redirect turned into a GET: a stated length of 120
            // then goes out as 0.
            if (!sendsBody_ && !append("Content-Length: 0")) return false;
            continue;
        }
        if (!withOriginOnlyFields && request_.isHTTPHeaderFieldForOriginOnly(name)) continue;
        // "Name;" is curl's way of sending a field with an empty value.
        if (!append(value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    // curl keeps the pointer and makes no copy, so the handle is given the new list before the old
    // one is freed.
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, built);
    if (headerList_) curl_slist_free_all(headerList_);
    headerList_ = built;
    return true;
}

CurlTransfer::~CurlTransfer() {
    // The handle goes first because it still points at the header list and at this object. A
    // transfer destroyed before it has ended tells its observer nothing.
    if (handle_) curl_easy_cleanup(handle_);
    if (headerList_) curl_slist_free_all(headerList_);
    if (bodyFd_ >= 0) ::close(bodyFd_);
}

bool CurlTransfer::isIdlePast(std::chrono::steady_clock::time_point now) const {
    double timeout = request_.timeoutInterval() > 0 ? request_.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
    // Measured from the last header, body or upload activity, not from the start. With a timeout
    // of 30 seconds, a load that gets a byte every 20 seconds goes on, while 31 silent seconds
    // make this true.
    return now - lastActivity_ > std::chrono::duration<double>(timeout);
}

std::size_t CurlTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->touch();
    // curl passes one header line at a time, without a closing NUL. Returning less than its length
    // makes curl stop the transfer.
    return transfer->headerLine(std::string_view(data, size * count)) ? size * count : 0;
}

// Works through an answer line by line: a status line resets the state, field lines are gathered,
// and the blank line decides what becomes of the answer. False comes only from a response that
// deliverPendingResponse refused.
bool CurlTransfer::headerLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new answer begins: an earlier redirect or interim answer is forgotten.
        followingRedirect_ = false;
        status_ = 0;
        headers_.clear();
        headersComplete_ = false;
        // "HTTP/1.1 204 No Content" builds up 2, 20, 204, and a character that is no digit counts
        // as 0. Without three characters after the space the status stays 0, which later means
        // that there is no answer to deliver.
        auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            if (code.size() == 3) {
                for (char c : code) status_ = status_ * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
            }
        }
        return true;
    }
    if (trimmed(line).empty()) {
        headersComplete_ = true;
        // An interim answer such as 100 is not passed on; the next status line clears it.
        if (status_ / 100 == 1) return true;
        keepCookies();
        // A redirect status without a Location names no target, so it is delivered like an
        // ordinary answer.
        bool redirect = isRedirect(status_) && std::ranges::any_of(headers_, [](const auto& field) {
                            return headerNamesEqual(field.first, "Location");
                        });
        // The next answer replaces this one (curl's following or our own); if following stops, the load fails.
        if (redirect) {
            // With following switched off, the response is only held back here: the first piece of
            // body delivers it, or finish does when there is none.
            followingRedirect_ = followsRedirects_;
            return true;
        }
        return deliverPendingResponse();
    }
    // A folded line continues the value of the field before it, joined by one space: "a" followed
    // by "   b" becomes "a b".
    if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
        std::string& value = headers_.back().second;
        value += ' ';
        value += trimmed(line);
        return true;
    }
    auto colon = line.find(':');
    // A line without a colon is skipped and does not fail the load.
    if (colon == std::string_view::npos) return true;
    headers_.emplace_back(std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    return true;
}

void CurlTransfer::keepCookies() {
    char* effective = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
    // Cookies belong to the address that answered, which after a redirect is no longer the
    // request's own. The request's URL serves only when curl gives none that can be parsed.
    std::optional<URL> url = effective ? URL::URLWithString(effective) : std::nullopt;
    HTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromHeaderFields(headers_, url ? *url : request_.url());
}

bool CurlTransfer::deliverPendingResponse() {
    // Header, body and finish code all call this, and the flag makes sure that the observer gets
    // one response. Status 0 is not treated as a failure here; finish deals with it.
    if (responseDelivered_ || status_ == 0) return true;
    responseDelivered_ = true;
    char* effective = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
    std::optional<URL> url = effective ? URL::URLWithString(effective) : std::nullopt;
    auto response = std::make_shared<const HTTPURLResponse>(url ? *url : request_.url(), status_, headers_);
    // A stated length above the limit stops the load before the observer sees anything: with a
    // limit of 1000, 1000 passes and 1001 does not. The bytes that really arrive are counted in
    // onBody as well.
    if (response->expectedContentLength() > request_.maximumResponseBodySize()) {
        stopReason_ = makeURLError(NSURLErrorDataLengthExceedsMaximum, &request_.url());
        return false;
    }
    observer_->transferDidReceiveResponse(response);
    return true;
}

std::size_t CurlTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    std::size_t length = size * count;
    transfer->touch();
    // The body of a redirect we follow is nobody's, but it is read to its end all the same: it counts
    // against the cap, so that an endless one cannot hold the load for ever.
    if (!transfer->followingRedirect_ && !transfer->deliverPendingResponse()) return 0;
    transfer->bodyBytes_ += static_cast<std::int64_t>(length);
    // Checked before the piece is handed over: with a limit of 1000 and 900 bytes received, a
    // piece of 200 makes 1100 and the observer gets none of it.
    if (transfer->bodyBytes_ > transfer->request_.maximumResponseBodySize()) {
        transfer->stopReason_ = makeURLError(NSURLErrorDataLengthExceedsMaximum, &transfer->request_.url());
        return 0;
    }
    if (transfer->followingRedirect_ || length == 0) return length;
    if (auto error = transfer->observer_->transferDidReceiveData(reinterpret_cast<const std::uint8_t*>(data), length)) {
        transfer->stopReason_ = error;
        return 0;
    }
    // Only what the caller took counts as taken in.
    transfer->takenBytes_ += static_cast<std::int64_t>(length);
    meterResponseBody(transfer->request_.url(), length, transfer->takenBytes_);
    return length;
}

std::size_t CurlTransfer::onRead(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    std::size_t room = size * count;
    std::int64_t left = transfer->bodySize_ - transfer->bodyOffset_;
    // With a body of 100,000 bytes, 65,536 of them sent and room for 65,536, the 34,464 that are
    // left are supplied. The next call finds nothing left and returns 0, which curl takes as the
    // end of the body.
    std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(room)));
    if (length == 0) return 0;
    if (transfer->bodyFd_ >= 0) {
        // Reading at an explicit offset leaves bodyOffset_ as the only position to keep, so a
        // rewind needs no seek on the descriptor. A short read is fine, as curl asks again for the
        // rest.
        ssize_t got = ::pread(transfer->bodyFd_, buffer, length, transfer->bodyOffset_);
        if (got <= 0) {
            // The file shrank or broke while it was being sent.
            transfer->stopReason_ = makeURLError(NSURLErrorNoPermissionsToReadFile, &transfer->request_.url(), {},
                                                 ns::Error::posix(got < 0 ? errno : EIO, *transfer->request_.HTTPBodyFilePath()));
            // A plain 0 would pass for a regular end of the body, so the abort value is returned.
            return CURL_READFUNC_ABORT;
        }
        length = static_cast<std::size_t>(got);
    } else {
        std::memcpy(buffer, transfer->request_.HTTPBody().data() + transfer->bodyOffset_, length);
    }
    transfer->bodyOffset_ += static_cast<std::int64_t>(length);
    transfer->touch();
    return length;
}

int CurlTransfer::onSeek(void* self, std::int64_t offset, int origin) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    // curl calls this to rewind a body it has to send again. An offset equal to the size is valid
    // and means that nothing is left to send.
    if (origin != SEEK_SET || offset < 0 || offset > transfer->bodySize_) return CURL_SEEKFUNC_FAIL;
    // Sending again after a redirect starts the progress count again, as the bytes go again.
    transfer->bodyOffset_ = offset;
    transfer->reportedUploaded_ = offset;
    return CURL_SEEKFUNC_OK;
}

int CurlTransfer::onProgress(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t uploaded) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    // curl calls this even when nothing has moved, so only growth is reported: from 4096 to 10,240
    // gives a step of 6144. Download figures are ignored because the header and body callbacks
    // already keep the idle clock going.
    if (uploaded > transfer->reportedUploaded_) {
        std::int64_t step = uploaded - transfer->reportedUploaded_;
        transfer->reportedUploaded_ = uploaded;
        transfer->touch();
        transfer->observer_->transferDidSendBodyData(step, uploaded, transfer->bodySize_);
    }
    return 0;
}

// Translates failures curl found by itself; finish looks at stopReason_ first.
long CurlTransfer::errorCodeFor(int curlCode) const {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_UNSUPPORTED_PROTOCOL: return NSURLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return NSURLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return NSURLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT: {
            // The system's error tells a network that is down or unreachable from a host that does
            // not accept: ECONNREFUSED, for one, gives "cannot connect to host".
            long osError = 0;
            curl_easy_getinfo(handle_, CURLINFO_OS_ERRNO, &osError);
            return osError == ENETUNREACH || osError == ENETDOWN ? NSURLErrorNotConnectedToInternet
                                                                : NSURLErrorCannotConnectToHost;
        }
        case CURLE_OPERATION_TIMEDOUT: return NSURLErrorTimedOut;
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return NSURLErrorNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS: return NSURLErrorHTTPTooManyRedirects;
        case CURLE_PEER_FAILED_VERIFICATION: return NSURLErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return NSURLErrorSecureConnectionFailed;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING: return NSURLErrorBadServerResponse;
        default: return NSURLErrorUnknown;
    }
}

bool CurlTransfer::complete(int curlCode) {
    // A redirect is followed only after curl has read its answer to the end. If that failed,
    // curl's error ends the load and the target is not tried.
    if (curlCode == CURLE_OK && followingRedirect_) return followRedirect();
    finish(curlCode);
    return false;
}

// Decides on one hop while the handle is at rest. Each refusal ends the load and returns false;
// the request is altered only once the target has passed every check.
bool CurlTransfer::followRedirect() {
    char* location = nullptr;
    // curl has already resolved the Location against the current address, so a relative one
    // arrives here as a full URL.
    curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &location);
    std::optional<URL> target = location ? URL::URLWithString(location) : std::nullopt;
    if (!target) {
        end(makeURLError(NSURLErrorBadServerResponse, &request_.url()));
        return false;
    }
    // Counting before comparing lets exactly kMaximumRedirects hops through and fails the next
    // one.
    if (++redirects_ > kMaximumRedirects) {
        end(makeURLError(NSURLErrorHTTPTooManyRedirects, &request_.url()));
        return false;
    }
    if (long refusal = redirectRefusal(currentURL_, *target)) {
        bool downgrade = target->isHTTP();
        end(makeURLError(refusal, &request_.url(),
                         downgrade ? "A redirect from a secure address to a plain http one was refused." : ""));
        return false;
    }
    // The caller's own check comes after the scheme rules, so it can narrow them but not widen
    // them.
    if (const auto& check = request_.redirectCheck(); check && !check(currentURL_, *target)) {
        end(makeURLError(NSURLErrorUnsupportedURL, &request_.url(),
                         "The redirect to " + target->redactedString() + " was refused."));
        return false;
    }
    // Once the credentials have been left behind they stay behind, whatever origin comes next.
    leftOrigin_ = leftOrigin_ || !isSameOrigin(request_.url(), *target);

    // 303 asks for the answer with GET; 301 and 302 after a POST are taken the same way, as browsers do.
    const std::string& method = request_.HTTPMethod();
    // A PUT answered with 302 stays a PUT but with 303 becomes a GET; a POST answered with 307
    // stays a POST, and a HEAD stays a HEAD.
    bool toGet = (status_ == 303 && method != "HEAD") || ((status_ == 301 || status_ == 302) && method == "POST");
    // The switch is never undone: a POST answered with 303 and then 307 continues as a GET without
    // its body.
    if (toGet && !switchedToGet_) {
        switchedToGet_ = true;
        sendsBody_ = false;
        bodySize_ = 0;
        // A custom method name left in place would be sent instead of GET.
        curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    }
    // Comes after the switch to GET, because the Content-Length sent depends on sendsBody_.
    if (!setHeaderList(!leftOrigin_)) {
        end(makeURLError(NSURLErrorUnknown, &request_.url()));
        return false;
    }
    currentURL_ = *target;
    curl_easy_setopt(handle_, CURLOPT_URL, currentURL_.stringWithoutFragment().c_str());
    // The body goes again from its start.
    bodyOffset_ = 0;
    reportedUploaded_ = 0;
    // Forgets the redirect's answer, so that a hop which brings no answer cannot deliver this one
    // in its place.
    status_ = 0;
    headers_.clear();
    headersComplete_ = false;
    followingRedirect_ = false;
    // The next answer gets the whole size limit to itself, and the touch below gives it a full
    // idle period.
    bodyBytes_ = 0;
    touch();
    return true;
}

void CurlTransfer::finish(int curlCode) {
    if (curlCode == CURLE_OK) {
        // An answer without a body may still be undelivered here, such as a redirect that is not
        // to be followed. When it is refused, stopReason_ has been set.
        if (!deliverPendingResponse()) {
            end(stopReason_);
            return;
        }
        // curl reported success, yet no usable status line was read.
        if (!responseDelivered_) {
            end(makeURLError(NSURLErrorBadServerResponse, &request_.url()));
            return;
        }
        end(nullptr);
        return;
    }
    // Goes before curl's code, which would say only that a callback stopped the transfer.
    if (stopReason_) {
        end(stopReason_);
        return;
    }
    // The buffer holds curl's specific message if it wrote one; otherwise the general text for the
    // code is used.
    std::string text = errorText_[0] ? errorText_ : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    end(makeCurlURLError(errorCodeFor(curlCode), &request_.url(), curlCode, text));
}

void CurlTransfer::end(const ns::ErrorPtr& error) {
    if (ended_) return;
    // Set before the observer is told, so a call back into this method from there does nothing.
    ended_ = true;
    observer_->transferDidEnd(error);
}

}  // namespace net::detail
