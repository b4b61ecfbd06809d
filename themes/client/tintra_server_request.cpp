/*
 * Sends one GET, POST or DELETE to the theme service and reports its outcome through the
 * completion block. The public send methods record the request type and share one routine that
 * builds the request and loads it synchronously. The load ends in either the finish or the fail
 * callback; finishing branches on the recorded type, and both paths end in complete. The reply and
 * response are kept in members, which the later steps read instead of taking them as arguments.
 */
#include "themes/client/tintra_server_request.h"

#include "platform/foundation/json.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"

void TintraServerRequest::sendGetRequestWithPath(const std::string& url) {
    // Set before sending, because the reply is handled inside send and the type decides how.
    requestType_ = kGetRequest;
    send(url, "GET", nullptr);
}

void TintraServerRequest::sendPostRequestWithPathData(const std::string& url, const ns::Data& body) {
    requestType_ = kPostRequest;
    send(url, "POST", &body);
}

void TintraServerRequest::sendDeleteRequestWithPath(const std::string& url) {
    requestType_ = kDeleteRequest;
    send(url, "DELETE", nullptr);
}

void TintraServerRequest::send(const std::string& url, const char* method, const ns::Data* body) {
    const auto parsed = net::URL::URLWithString(url);
    if (!parsed) {
        // No load is started for a text that isn't a URL; the caller still hears of it through the
        // completion.
        connectionDidFailWithError(net::makeURLError(net::NSURLErrorBadURL, nullptr));
        return;
    }
    net::URLRequest request(*parsed);
    request.setHTTPMethod(method);
    request.setValueForHTTPHeaderField("Bearer " + token_, "Authorization");
    request.setValueForHTTPHeaderField(appKey_, "X-API-KEY");
    // The key, like the token, goes to the service's own origin only, wherever its answers redirect.
    request.setHTTPHeaderFieldsForOriginOnly({"X-API-KEY"});
    // Null means no body and no content headers. An empty body is not null, so it is sent with a
    // length of 0.
    if (body) {
        request.setValueForHTTPHeaderField(std::string("application/json"), "Content-Type");
        request.setValueForHTTPHeaderField(std::to_string(body->size()), "Content-length");
        request.setHTTPBody(*body);
    }
    request.setMaximumResponseBodySize(kMaximumReplyBytes);
    sendSynchronousRequest(request);
}

void TintraServerRequest::sendSynchronousRequest(const net::URLRequest& request) {
    ns::ErrorPtr error;
    net::HTTPURLResponsePtr response;
    receivedData_ = net::URLConnection::sendSynchronousRequest(request, &response, &error);
    // Stored before either callback runs, since the status check and the completion read it from
    // the member.
    urlResponse_ = response;
    // Only missing data counts as a failed load. An error status that arrives with data goes to
    // the finish path, which checks the status there.
    if (receivedData_) connectionDidFinishLoading();
    else connectionDidFailWithError(error);
}

void TintraServerRequest::connectionDidFinishLoading() {
    switch (requestType_) {
    case kGetRequest: processGetResponse(); break;
    case kPostRequest: processPostResponse(); break;
    default: processDeleteResponse(); break;
    }
}

void TintraServerRequest::connectionDidFailWithError(const ns::ErrorPtr& error) { complete(ns::Value(), error); }

void TintraServerRequest::complete(const ns::Value& result, const ns::ErrorPtr& error) {
    // The block is optional; without it the outcome can be read only from the stored data and
    // response.
    if (completionBlock_) completionBlock_(result, urlResponse_, error);
}

void TintraServerRequest::processGetResponse() {
    // Needs receivedData_ to be filled, as it is when the load leads here.
    const ns::Data& body = *receivedData_;
    ns::ErrorPtr status = getTintraRequestNsErrorUrlResponse(body, urlResponse_);
    // An error reply is an error whatever its body: a refused token must reach the caller as code 2.
    if (status) {
        complete(ns::Value(), status);
        return;
    }
    auto json = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    // A body that can't be parsed gives a null result with no error, so a null error alone doesn't
    // promise a value.
    complete(json ? *json : ns::Value(), nullptr);
}

void TintraServerRequest::processPostResponse() {
    // The result of a POST is the reply's header fields, not its body, and they are handed over
    // even along with a status error.
    const ns::Value fields = urlResponse_ ? ns::Value(urlResponse_->allHeaderFields()) : ns::Value();
    complete(fields, getTintraRequestNsErrorUrlResponse(*receivedData_, urlResponse_));
}

void TintraServerRequest::processDeleteResponse() {
    complete(ns::Value(), getTintraRequestNsErrorUrlResponse(*receivedData_, urlResponse_));
}

ns::ErrorPtr TintraServerRequest::getTintraRequestNsErrorUrlResponse(const ns::Data& body,
                                                                     const net::HTTPURLResponsePtr& response) {
    // A missing response counts as status 0, which ends as an error with code 0.
    const int status = response ? response->statusCode() : 0;
    if (status == 200 || status == 201) return nullptr;
    const long code = status == 401 ? 2 : status == 404 ? 4 : status == 500 ? 3 : 0;
    return formatTintraRequestNsErrorCode(std::string(body.begin(), body.end()), code);
}

ns::ErrorPtr TintraServerRequest::formatTintraRequestNsErrorCode(const std::string& text, long code) {
    return ns::Error::make(kErrorDomain, code, {{ns::NSLocalizedDescriptionKey, ns::Value(text)}});
}
