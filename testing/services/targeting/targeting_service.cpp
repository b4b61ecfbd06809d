/*
 * Answers location requests with a chosen body and cookies, and reads the queries back from the
 * server's own record of requests. The constructor hooks handle into the server; mutex_ guards the
 * answer settings, which the setters write and handle reads.
 */
#include "testing/services/targeting/targeting_service.h"

namespace test_services {

TargetingService::TargetingService() : server_(std::make_unique<test_http::LoopbackServer>()) {
    server_->setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

// The handler holds this, and members die in reverse order of declaration, so the settings and
// mutex_ would go before server_. Resetting it here destroys the server while they still exist.
TargetingService::~TargetingService() { server_.reset(); }

std::string TargetingService::suffix() const { return ":" + std::to_string(server_->port()); }

void TargetingService::answerWith(Body body, const std::string& text) {
    std::lock_guard lock(mutex_);
    body_ = body;
    text_ = text;
}

void TargetingService::setCookies(Cookies cookies) {
    std::lock_guard lock(mutex_);
    cookies_ = cookies;
}

std::vector<std::string> TargetingService::queries() const {
    std::vector<std::string> found;
    for (const auto& request : server_->requests()) {
        if (!request.path().ends_with("/ubox/raw")) continue;
        std::size_t mark = request.target.find('?');
        // "/m2/c/ubox/raw?a=1" gives "a=1"; a request without "?" gives "", so the list still has
        // one entry per location request.
        found.push_back(mark == std::string::npos ? "" : request.target.substr(mark + 1));
    }
    return found;
}

test_http::Answer TargetingService::handle(const test_http::RecordedRequest& request) {
    if (!request.path().starts_with("/m2/") || !request.path().ends_with("/ubox/raw"))
        return test_http::Answer::text(404, "");
    std::lock_guard lock(mutex_);
    test_http::HeaderFields headers{{"Content-Type", "text/plain; charset=utf-8"}};
    if (cookies_ != Cookies::None) headers.emplace_back("Set-Cookie", "mboxPC=visitor-1; Path=/");
    if (cookies_ == Cookies::Both) headers.emplace_back("Set-Cookie", "mboxSession=session-1; Path=/");
    std::string body;
    switch (body_) {
        case Body::Text:
            body = text_;
            break;
        case Body::Blank:
            break;
        case Body::NotUTF8:
            // E9 opens a three-byte sequence but a space follows, and FF never occurs in UTF-8.
            body = "caf\xE9 \xFF";
            break;
    }
    return test_http::Answer::text(200, body, headers);
}

}  // namespace test_services
