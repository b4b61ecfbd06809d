/*
 * Sends one form request over a URLConnection and hands the outcome to a completion at most once.
 * GET and POST build the request through makeRequest, wrap it in a shared object and start it. The
 * delegate callbacks then gather status and body, and both endings meet in finish, which lets go
 * of the connection and of the object's hold on itself. cancel does the same without calling back.
 */
#include "platform/net/form_request.h"

#include <atomic>

#include "platform/foundation/json.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

// A function-local static is built on first use, so a caller running during static initialization
// still finds the default.
std::atomic<double>& timeoutSetting() {
    static std::atomic<double> seconds{FormRequest::kDefaultTimeoutInterval};
    return seconds;
}

URLRequest makeRequest(const URL& url, const std::string& method, const FormRequest::HeaderFields& headers) {
    URLRequest request(url, URLRequestCachePolicy::ReloadIgnoringLocalCacheData, FormRequest::timeoutInterval());
    request.setHTTPMethod(method);
    request.setMaximumResponseBodySize(FormRequest::kMaximumReplySize);
    // A redirect is an answer of its own here (a sign-out answers 302), and a body of secrets never follows one.
    request.setFollowsRedirects(false);
    for (const auto& [name, value] : headers) request.setValueForHTTPHeaderField(value, name);
    return request;
}

}  // namespace

double FormRequest::timeoutInterval() { return timeoutSetting().load(); }
void FormRequest::setTimeoutInterval(double seconds) { timeoutSetting().store(seconds); }

FormRequest::FormRequest(URLRequest request, Completion completion)
    : request_(std::move(request)), completion_(std::move(completion)) {}

std::shared_ptr<FormRequest> FormRequest::GET(const URL& url, const HeaderFields& headers, Completion completion) {
    auto request = std::make_shared<FormRequest>(makeRequest(url, "GET", headers), std::move(completion));
    request->start();
    return request;
}

std::shared_ptr<FormRequest> FormRequest::POST(const URL& url, const ns::Dictionary& parameters,
                                               const HeaderFields& headers, Completion completion) {
    URLRequest plain = makeRequest(url, "POST", headers);
    // Set after the caller's headers, because the body is form-encoded whatever type they name.
    plain.setValueForHTTPHeaderField(std::string("application/x-www-form-urlencoded; charset=utf-8"), "Content-Type");
    const std::string body = formEncode(parameters, FormSpace::Percent);
    plain.setHTTPBody(ns::Data(body.begin(), body.end()));
    auto request = std::make_shared<FormRequest>(std::move(plain), std::move(completion));
    request->start();
    return request;
}

// Needs an object already owned by a shared_ptr, since shared_from_this throws inside a
// constructor; GET and POST therefore call it as a separate step.
void FormRequest::start() {
    // The connection holds its delegate weakly: the request keeps itself alive until it ends.
    self_ = shared_from_this();
    connection_ = URLConnection::connectionWithRequest(request_, self_);
}

void FormRequest::cancel() {
    // The completion goes first, so a callback made while the connection is being cancelled finds
    // nothing to call. self_ goes last because it may be the final reference, and no member may be
    // touched after it.
    completion_ = nullptr;
    if (auto connection = std::move(connection_)) connection->cancel();
    self_.reset();
}

void FormRequest::connectionDidReceiveResponse(const URLConnectionPtr&, const HTTPURLResponsePtr& response) {
    status_ = response ? response->statusCode() : 0;
    // A further response starts the body afresh, so bytes of an earlier answer do not mix with it.
    body_.clear();
}

void FormRequest::connectionDidReceiveData(const URLConnectionPtr&, const ns::Data& data) {
    body_.insert(body_.end(), data.begin(), data.end());
}

void FormRequest::connectionDidFinishLoading(const URLConnectionPtr&) {
    ns::Value reply;
    if (!body_.empty()) {
        const std::string text(body_.begin(), body_.end());
        ns::ErrorPtr parseError;
        auto parsed = ns::jsonFromData(text, &parseError);
        // parseError is not passed on: a reply that is not JSON still ends with a null error.
        reply = parsed ? *parsed : ns::Value(body_);
    }
    finish(reply, nullptr);
}

void FormRequest::connectionDidFailWithError(const URLConnectionPtr&, const ns::ErrorPtr& error) {
    // A missing error is replaced, so a non-null error reliably marks a failed transfer. status_
    // is not reset: a transfer that breaks after a 200 reports 200 together with the error.
    finish(ns::Value(), error ? error : makeURLError(NSURLErrorUnknown, &request_.url()));
}

void FormRequest::finish(const ns::Value& reply, const ns::ErrorPtr& error) {
    // Keeps the object alive until this function returns, even if the completion drops the
    // caller's last reference.
    auto keep = std::move(self_);
    connection_.reset();
    if (auto completion = std::move(completion_)) {
        // A moved-from std::function has no specified content; clearing it makes isFinished() true
        // inside the completion already.
        completion_ = nullptr;
        completion(reply, status_, error);
    }
}

}  // namespace net
