/*
 * Runs one GET from queueing to a single completion call. A request enters a shared set, has its
 * URL checked and becomes the delegate of its own connection, whose callbacks gather the body.
 * Nothing is parsed until loading has finished. A refused URL, a connection that cannot be made, a
 * network error and a finished reply all end in complete(), which hands over the outcome and takes
 * the request out of the set.
 */
#include "framework/Classes/services/kpx_account_request.h"

#include <set>

#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url.h"

namespace {

// Every request from queueing to its end, so that it lives while nobody else holds it. Main thread only.
std::set<std::shared_ptr<KPXAccountRequest>>& requestSet() {
    static std::set<std::shared_ptr<KPXAccountRequest>> requests;
    return requests;
}

}  // namespace

void KPXAccountRequest::queueGetRequestWithPath(const std::string& path, const std::string& token,
                                                const std::string& baseURL, const std::string& apiKey,
                                                CompletionBlock completionBlock) {
    auto request = std::make_shared<KPXAccountRequest>(std::move(completionBlock));
    // Must come before sending: a refused URL completes inside the send call, and a request
    // inserted after that would stay in the set for good.
    requestSet().insert(request);
    request->sendGetRequestWithPath(path, token, baseURL, apiKey);
}

void KPXAccountRequest::dequeueRequest(const std::shared_ptr<KPXAccountRequest>& request) { requestSet().erase(request); }

std::size_t KPXAccountRequest::pendingRequestCount() { return requestSet().size(); }

ns::ErrorPtr KPXAccountRequest::getKpxAccountServiceNsError(const std::string& message, long code) {
    return ns::Error::make(kKPXAccountServiceErrorDomain, code, {{ns::NSLocalizedDescriptionKey, message}});
}

KPXAccountRequest::KPXAccountRequest(CompletionBlock completionBlock) : completionBlock_(std::move(completionBlock)) {}

void KPXAccountRequest::sendGetRequestWithPath(const std::string& path, const std::string& token,
                                               const std::string& baseURL, const std::string& apiKey) {
    auto base = net::URL::URLWithString(baseURL);
    // A base that does not parse leaves url empty too, so both failures end in the check below.
    auto url = base ? net::URL::URLWithString(path, *base) : std::nullopt;
    // The token goes to https servers only (plain http only to this machine).
    if (!url || !net::isSecureOrLoopbackURL(*url) || url->hasUserInfo()) {
        failToConnect(url ? url->redactedString() : baseURL + path);
        return;
    }
    net::URLRequest request(*url);
    request.setHTTPMethod("GET");
    request.setValueForHTTPHeaderField("Bearer " + token, "Authorization");
    request.setValueForHTTPHeaderField(apiKey, "X-Api-Key");
    // The key, like the token, goes to the service's own origin only, wherever its answers redirect.
    request.setHTTPHeaderFieldsForOriginOnly({"X-Api-Key"});
    sendURLRequest(request);
}

void KPXAccountRequest::sendURLRequest(const net::URLRequest& request) {
    receivedData_.clear();
    net::URLRequest capped = request;
    capped.setMaximumResponseBodySize(kMaximumReplySize);
    // The request is its own delegate, and shared_from_this needs an owning shared_ptr, so an
    // instance must be made with make_shared and not on the stack.
    urlConnection_ = net::URLConnection::connectionWithRequest(capped, shared_from_this());
    if (!urlConnection_) failToConnect(request.url().redactedString());
}

void KPXAccountRequest::failToConnect(const std::string& urlText) {
    complete(ns::Value(), getKpxAccountServiceNsError(ns::format("Failed to make the connection to %@", urlText), 8));
}

void KPXAccountRequest::connectionDidReceiveResponse(const net::URLConnectionPtr&,
                                                     const net::HTTPURLResponsePtr& response) {
    // The body starts again with each response, so bytes that came before it do not mix with its
    // own.
    receivedData_.clear();
    urlResponse_ = response;
}

void KPXAccountRequest::connectionDidReceiveData(const net::URLConnectionPtr&, const ns::Data& data) {
    receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void KPXAccountRequest::connectionDidFinishLoading(const net::URLConnectionPtr&) { processGetResponse(); }

void KPXAccountRequest::connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr& error) {
    // The network error is passed on unchanged. If a response had already arrived, the completion
    // gets it along with the error.
    complete(ns::Value(), error);
}

void KPXAccountRequest::processGetResponse() {
    const std::string text(receivedData_.begin(), receivedData_.end());
    // Without a response the status is 0, which the range check below treats as an error.
    const int status = urlResponse_ ? urlResponse_->statusCode() : 0;
    // 401 and 404 give code 1. Other failures give 0, for example a 500 or a 200 whose body is not
    // JSON.
    const long code = status == 401 || status == 404 ? 1 : 0;
    // An error status is an error whatever the body: a 401 with a JSON body must not read as a profile or a
    // quota of nothing.
    if (status < 200 || status > 299) {
        complete(ns::Value(), getKpxAccountServiceNsError(text, code));
        return;
    }
    auto parsed = ns::jsonFromData(text);
    if (!parsed) {
        complete(ns::Value(), getKpxAccountServiceNsError(text, code));
        return;
    }
    complete(*parsed, nullptr);
}

void KPXAccountRequest::complete(const ns::Value& result, const ns::ErrorPtr& error) {
    // Keeps the object alive to the end of this method, even though the set may hold the last
    // other reference.
    auto self = shared_from_this();
    urlConnection_.reset();
    // The block is moved out and the member cleared before the call, so if the block leads back
    // here, the second pass finds nothing to call.
    if (auto block = std::move(completionBlock_)) {
        completionBlock_ = nullptr;
        block(result, urlResponse_, error);
    }
    // Comes after the block, so pendingRequestCount() still counts a queued request while its
    // completion runs.
    dequeueRequest(self);
}
