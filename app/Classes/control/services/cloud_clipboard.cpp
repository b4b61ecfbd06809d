/*
 * Stores and fetches clipboard values over HTTP. Both directions build their address with
 * resourceURL and their request with requestFor, so they share the service base, time limit and
 * size limit. A store runs asynchronously: a StoreDelegate follows the connection, notes the
 * status and reports through the completion. A fetch loads on a helper thread while the caller
 * waits, then checks status, size and encoding before it returns a text.
 */
#include "app/Classes/control/services/cloud_clipboard.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/net/url.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"

namespace {

const char* const kResourcePath = "/clipboard";

// Trailing slashes are dropped because kResourcePath brings its own: a base ending in "/api//"
// becomes "/api/clipboard". The query is appended as it stands, so callers must encode it first.
// No configured base gives nullopt.
std::optional<net::URL> resourceURL(const std::string& query) {
    std::string base = CloudClipboard::serviceURL();
    if (base.empty()) return std::nullopt;
    while (ns::hasSuffix(base, "/")) base.pop_back();
    return net::URL::URLWithString(base + kResourcePath + query);
}

net::URLRequest requestFor(const net::URL& url) {
    net::URLRequest request(url);
    request.setTimeoutInterval(CloudClipboard::requestTimeout());
    request.setMaximumResponseBodySize(static_cast<std::int64_t>(CloudClipboard::kMaximumValueSize));
    return request;
}

ns::ErrorPtr noServiceError() {
    return net::makeURLError(net::NSURLErrorUnsupportedURL, nullptr, "No shared clipboard service is configured.");
}

ns::ErrorPtr statusError(const net::URL& url, int status) {
    return net::makeURLError(net::NSURLErrorBadServerResponse, &url,
                             ns::format("The shared clipboard service answered with status %d.", status));
}

bool isSuccess(int status) { return status >= 200 && status < 300; }

std::atomic<int> storesUnderWay{0};

// Hears one store through to its end and hands the outcome to the completion once; it keeps itself alive
// while the connection runs, since the connection holds its delegate weakly.
class StoreDelegate : public net::URLConnectionDelegate, public std::enable_shared_from_this<StoreDelegate> {
public:
    StoreDelegate(net::URL url, CloudClipboard::StoreCompletion completion)
        : url_(std::move(url)), completion_(std::move(completion)) {}

    void start(const net::URLRequest& request) {
        // The delegate owns itself from here until finish, as setStringForKey drops its own
        // pointer at once. shared_from_this needs an object already held by a shared_ptr, hence
        // the make_shared there.
        self_ = shared_from_this();
        ++storesUnderWay;
        connection_ = net::URLConnection::connectionWithRequest(request, self_);
    }

    void connectionDidReceiveResponse(const net::URLConnectionPtr&, const net::HTTPURLResponsePtr& response) override {
        // Without a response the status is 0, which isSuccess rejects, so the store ends as an
        // error.
        status_ = response ? response->statusCode() : 0;
    }
    void connectionDidFinishLoading(const net::URLConnectionPtr&) override {
        finish(isSuccess(status_) ? nullptr : statusError(url_, status_));
    }
    void connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr& error) override {
        finish(error ? error : net::makeURLError(net::NSURLErrorUnknown, &url_));
    }

private:
    void finish(const ns::ErrorPtr& error) {
        // The local pointer keeps this object alive to the end of the method, though self_ is
        // given up and the connection released. Moving leaves self_ empty, so a second call would
        // not lower the count again.
        auto keep = std::move(self_);
        if (keep) --storesUnderWay;
        connection_.reset();
        if (auto completion = std::move(completion_)) completion(error);
    }

    net::URL url_;
    CloudClipboard::StoreCompletion completion_;
    int status_ = 0;
    net::URLConnectionPtr connection_;
    std::shared_ptr<StoreDelegate> self_;
};

}  // namespace

std::string CloudClipboard::serviceURL() {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(kServiceURLKey);
    return value.isString() ? value.stringValue() : std::string();
}

double CloudClipboard::requestTimeout() {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(kRequestTimeoutKey);
    // An entry that is not a number, or is zero or negative, falls back to the default.
    if (value.isNumber() && value.realValue() > 0) return value.realValue();
    return kDefaultRequestTimeout;
}

int CloudClipboard::storesUnderWayForTesting() { return storesUnderWay; }

std::string CloudClipboard::URLEncode(const std::string& text) { return net::percentEncode(text); }

void CloudClipboard::setStringForKey(const std::string& value, const std::string& key, StoreCompletion completion) {
    auto url = resourceURL("");
    if (!url) {
        // Posted and not called directly, so the completion does not run before setStringForKey
        // has returned.
        ns::RunLoop::main().post([completion = std::move(completion)] {
            if (completion) completion(noServiceError());
        });
        return;
    }
    net::URLRequest request = requestFor(*url);
    request.setHTTPMethod("POST");
    // Both parts encoded: a key holding "&", "=" or "#" must not split the form.
    const std::string body = "key=" + URLEncode(key) + "&value=" + URLEncode(value);
    request.setHTTPBody(ns::Data(body.begin(), body.end()));
    std::make_shared<StoreDelegate>(*url, std::move(completion))->start(request);
}

std::optional<std::string> CloudClipboard::stringForKey(const std::string& key) {
    auto url = resourceURL("?key=" + URLEncode(key));
    if (!url) return std::nullopt;
    const net::URLRequest request = requestFor(*url);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(requestTimeout());

    // The platform loads synchronously only off the main thread; the caller still waits for the answer.
    std::optional<ns::Data> body;
    int status = 0;
    // Capturing locals by reference works only because join comes before they are read or go out
    // of scope.
    std::thread loader([&] {
        net::HTTPURLResponsePtr response;
        ns::ErrorPtr error;
        net::SynchronousRequestOptions options;
        // The whole load is limited, not only a pause in the data: a server that trickles cannot hold on.
        options.isCancelled = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
        body = net::URLConnection::sendSynchronousRequest(request, &response, &error, options);
        status = response ? response->statusCode() : 0;
    });
    loader.join();

    // The limit is inclusive: 33,554,432 bytes pass, one more is refused.
    if (!body || !isSuccess(status) || body->size() > kMaximumValueSize) return std::nullopt;
    std::string text(body->begin(), body->end());
    if (!ns::isValidUtf8(text)) return std::nullopt;
    return text;
}
