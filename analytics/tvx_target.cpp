/*
 * Asks a targeting service for the content of a named location and passes the answer or a default
 * to a callback. A load runs on the analytics queue: it checks consent, stores the lifetime value,
 * builds the URL and sends it; the answer handler then picks up the service's cookies, whose ids
 * go into the next URL. The ids and the two derived URLs sit in one mutex-guarded state. That
 * mutex is not recursive, so helpers that lock it must not be called while it is held.
 */
#include "analytics/tvx_target.h"

#include <mutex>

#include "analytics/tvx_lifecycle.h"
#include "analytics/tvx_lifecycle_start.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_query_string.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_server_address.h"
#include "analytics/tvx_target_parameters.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/net/asynchronous_request.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/url.h"
#include "platform/net/url_error.h"

namespace {

constexpr const char* kSessionCookie = "mboxSession";
constexpr const char* kVisitorCookie = "mboxPC";

// The mutex guards all four fields. The ids come from cookies and may change with each answer; the
// URLs are computed once and kept until the reset.
struct TargetState {
    std::mutex mutex;
    std::optional<std::string> sessionId;
    std::optional<std::string> visitorId;
    std::optional<std::string> serverURL;
    std::optional<std::string> cookieURL;
};

TargetState& targetState() {
    static TargetState state;
    return state;
}

std::string clientCode() { return TVXMobileConfig::sharedInstance()->clientCode(); }

std::string serverURL() {
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    // Once computed, the address stays, so a later change of client code, suffix or ssl setting
    // has no effect until TVXTargetResetForTesting.
    if (!state.serverURL) {
        auto config = TVXMobileConfig::sharedInstance();
        state.serverURL = TVXServerOrigin(config->clientCode() + config->targetDomainSuffix(), config->ssl());
    }
    return *state.serverURL;
}

std::string cookieURL() {
    // Fetched before locking, because serverURL() takes the same mutex and would deadlock below.
    std::string server = serverURL();
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    if (!state.cookieURL) state.cookieURL = server + "/m2/" + TVXURLEncode(clientCode());
    return *state.cookieURL;
}

std::string sessionText() {
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    // The ids are sent as a pair or not at all: with only one of them known, the URL carries
    // neither.
    if (!state.sessionId || state.sessionId->empty() || !state.visitorId || state.visitorId->empty()) return {};
    return "&mboxSession=" + TVXURLEncode(*state.sessionId) + "&mboxPC=" + TVXURLEncode(*state.visitorId) +
           "&mboxXDomain=disabled";
}

// Only string values are sent; numbers, arrays and nested dictionaries are left out without a
// warning. Each pair starts with "&", so the results can be joined directly.
std::string paramsString(const std::optional<ns::Dictionary>& parameters) {
    std::string text;
    if (!parameters) return text;
    for (const auto& [key, value] : *parameters)
        if (value.isString()) text += "&" + TVXURLEncode(key) + "=" + TVXURLEncode(value.stringValue());
    return text;
}

// Looks up the cookies that apply to the path the requests are made under. An id whose cookie is
// absent keeps its earlier value.
void handleCookies() {
    auto url = net::URL::URLWithString(cookieURL());
    if (!url) return;
    auto cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(*url);
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    for (const auto& cookie : cookies) {
        if (cookie.name == kVisitorCookie) state.visitorId = cookie.value;
        if (cookie.name == kSessionCookie) state.sessionId = cookie.value;
    }
}

void giveDefault(const TVXTargetLocationRequest& request, const TVXTargetCallback& callback) {
    // Calling an empty std::function would throw, so a request without a callback ends quietly
    // here. The default itself may be absent and is passed on as such.
    if (callback) callback(request.defaultContent);
}

void handleAnswer(const TVXTargetLocationRequest& request, const TVXTargetCallback& callback,
                  const net::HTTPURLResponsePtr& response, const ns::Data& body, const ns::ErrorPtr& error) {
    // A null response is what counts as a failed load; `error` only supplies the log text and may
    // be null.
    if (!response) {
        TVXLogWarningFormat("Target - Unable to load content for LocationRequest (%@) - %@", request.name,
                            error ? error->localizedDescription() : std::string("unknown error"));
        giveDefault(request, callback);
        return;
    }
    // Done before the body is examined, so even a blank answer updates the session and visitor
    // ids.
    handleCookies();
    std::string text(body.begin(), body.end());
    // Bytes that are not UTF-8 make no text at all.
    if (!ns::isValidUTF8(text)) text.clear();
    if (!text.empty()) {
        TVXLogDebugFormat("Target - LocationRequest (%@) Result: %@", request.name, text);
        if (callback) callback(text);
    } else if (callback) {
        TVXLogWarningFormat("Target - LocationRequest (%@) response was blank.", request.name);
        giveDefault(request, callback);
    }
}

}  // namespace

TVXTargetLocationRequest TVXTargetCreateRequestWithDefaultContentAndParameters(
    const std::optional<std::string>& name, const std::optional<std::string>& defaultContent,
    const std::optional<ns::Dictionary>& parameters) {
    TVXTargetLocationRequest request;
    // A missing name leaves the text empty, which TVXTargetGetURLRequestString later refuses.
    if (name) request.name = *name;
    request.defaultContent = defaultContent;
    if (parameters)
        for (const auto& [key, value] : *parameters) request.parameters[key] = value;
    return request;
}

TVXTargetLocationRequest TVXTargetCreateRequestWithOrderConfirm(const std::optional<std::string>& name,
                                                                const std::optional<std::string>& orderId,
                                                                const std::optional<std::string>& orderTotal,
                                                                const std::optional<std::string>& productPurchasedId,
                                                                const std::optional<ns::Dictionary>& parameters) {
    TVXTargetLocationRequest request;
    if (name) request.name = *name;
    if (orderId) request.parameters["orderId"] = *orderId;
    if (orderTotal) request.parameters["orderTotal"] = *orderTotal;
    if (productPurchasedId) request.parameters["productPurchasedId"] = *productPurchasedId;
    // Copied last so that the caller wins: orderId "A1" with a parameter "orderId" of "B2" sends
    // "B2".
    if (parameters)
        for (const auto& [key, value] : *parameters) request.parameters[key] = value;
    return request;
}

std::optional<std::string> TVXTargetGetURLRequestString(const TVXTargetLocationRequest& request) {
    // Checked before the lifecycle start, so a nameless request does not set that off.
    if (request.name.empty()) return std::nullopt;
    // Must come before the URL is built, which reads the lifecycle data below.
    TVXLifecycleStart();
    // The literal values are already percent-encoded; encoding them again would turn "%2F" into
    // "%252F". The three parameter sets are appended one after another without merging, so a key
    // found in two of them appears twice in the URL.
    std::string url = serverURL() + "/m2/" + TVXURLEncode(clientCode()) +
                      "/ubox/raw?mboxContentType=text%2Fplain%3Bcharset%3Dutf-8&t=" +
                      std::to_string(TVXGetTimeSince1970()) + "&mboxDefault=%2Fimages%2Flog.gif" + sessionText() +
                      "&mbox=" + TVXURLEncode(request.name) + paramsString(request.parameters) +
                      paramsString(TVXLifecycleGetContextData()) + paramsString(TVXTargetGetPersistentParameters());
    TVXLogDebugFormat("Target - LocationRequest (%@) loading URL: %@", request.name, url);
    return url;
}

void TVXTargetLoadRequest(const TVXTargetLocationRequest& request, TVXTargetCallback callback) {
    // The request and callback are held by value, since this function returns before the block
    // runs.
    TVXGetProcessingQueueAnalytics()->addOperationWithBlock([request, callback = std::move(callback)] {
        // Consent comes first, ahead of storing the lifetime value and starting the lifecycle, so
        // a refusal leaves both untouched.
        if (!TVXMobileConfigMayConnect()) {
            // No request before the user's yes: the default content, on the main thread as any answer.
            TVXLogWarningFormat("Target - LocationRequest (%@) not sent, the user has not opted in", request.name);
            ns::RunLoop::main().post([request, callback] { giveDefault(request, callback); });
            return;
        }
        // Stored before the URL is built, because the persistent parameters are read there and
        // would otherwise lack the current lifetime value.
        TVXTargetAddPersitentParameter(LIFETIME_VALUE_KEY, TVXMobileConfigGetLifetimeValue().stringValue());
        auto text = TVXTargetGetURLRequestString(request);
        // Two failures are kept apart: no text means the request has no name, while text without a
        // URL means it could not be parsed.
        auto url = text ? net::URL::URLWithString(*text) : std::nullopt;
        if (!text) {
            TVXLogWarningFormat("Target - LocationRequest requires a name.");
            giveDefault(request, callback);
            return;
        }
        if (!url) {
            // A text that makes no URL fails as the platform's loading would, on the main thread.
            ns::RunLoop::main().post([request, callback] {
                handleAnswer(request, callback, nullptr, {}, net::makeURLError(net::NSURLErrorBadURL, nullptr));
            });
            return;
        }
        // Bypasses the local cache so that an earlier answer is not reused for this location.
        net::URLRequest load(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
        load.setMaximumResponseBodySize(kTVXTargetContentMaximumBytes);
        double timeout = TVXMobileConfig::sharedInstance()->defaultLocationTimeout();
        // A timeout of zero or less leaves the request's own default in place.
        if (timeout > 0) load.setTimeoutInterval(timeout);
        net::sendAsynchronousRequest(load, [request, callback](const net::HTTPURLResponsePtr& response,
                                                               const ns::Data& body, const ns::ErrorPtr& error) {
            handleAnswer(request, callback, response, body, error);
        });
    });
}

void TVXTargetClearCookies() {
    // The stored cookies must go as well as the ids, or the next answer's handleCookies would read
    // the old ids back. This runs before the lock because cookieURL() takes it, and the ids are
    // cleared even if no URL can be made.
    if (auto url = net::URL::URLWithString(cookieURL())) {
        auto storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
        for (const auto& cookie : storage->cookiesForURL(*url)) storage->deleteCookie(cookie);
    }
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    state.sessionId.reset();
    state.visitorId.reset();
}

// Also drops the cached URLs, so the next request reads the configuration afresh. Stored cookies
// stay, and a later answer can bring their ids back.
void TVXTargetResetForTesting() {
    auto& state = targetState();
    std::lock_guard lock(state.mutex);
    state.sessionId.reset();
    state.visitorId.reset();
    state.serverURL.reset();
    state.cookieURL.reset();
}
