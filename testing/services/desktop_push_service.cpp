/*
 * Plays the receiving side of a desktop push for tests: it keeps uploaded bodies by path and
 * notification bodies in order of arrival. handle() gives out scripted answers first and only then
 * checks the credentials and stores anything, so a scripted request leaves no trace in uploads()
 * or notifications(). All of this state is shared with the test's thread under one mutex.
 */
#include "testing/services/desktop_push_service.h"

namespace test_services {

DesktopPushService::DesktopPushService(std::string apiKey) : apiKey_(std::move(apiKey)) {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

void DesktopPushService::acceptToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.insert(token);
}

void DesktopPushService::setAnswers(const std::string& path, std::vector<test_http::Answer> answers) {
    std::lock_guard lock(mutex_);
    scripted_[path] = std::move(answers);
}

std::map<std::string, std::string> DesktopPushService::uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<std::string> DesktopPushService::notifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

test_http::Answer DesktopPushService::handle(const test_http::RecordedRequest& request) {
    const std::string path = request.path();
    const bool upload = path.rfind("/temp/", 0) == 0;
    std::lock_guard lock(mutex_);
    // The script for the exact path goes before the one for all uploads. Each answer is removed as
    // it is used, and an empty script falls through to the next key or to the service's own
    // handling.
    for (const std::string& key : {path, std::string(upload ? "/temp/" : "")}) {
        auto it = scripted_.find(key);
        if (it != scripted_.end() && !it->second.empty()) {
            test_http::Answer answer = it->second.front();
            it->second.erase(it->second.begin());
            return answer;
        }
    }
    const auto authorization = request.header("Authorization").value_or("");
    // The prefix test must come first: it ensures that at least the 7 characters of "Bearer " are
    // there before substr(7) takes the token after them.
    const bool known = authorization.rfind("Bearer ", 0) == 0 && tokens_.count(authorization.substr(7)) &&
                       request.header("x-api-key") == apiKey_;
    const auto json = [](int status, const std::string& body) {
        return test_http::Answer::text(status, body, {{"Content-Type", "application/json"}});
    };
    if (upload && request.method == "PUT") {
        if (!known) return json(401, "{\"error\": \"unauthorized\"}");
        uploads_[path] = request.body;
        return json(201, "{}");
    }
    if (path == "/ntf/v1/notifications" && request.method == "POST") {
        if (!known) return json(401, "{\"error\": \"unauthorized\"}");
        notifications_.push_back(request.body);
        return json(201, "{\"status\": \"created\"}");
    }
    return test_http::Answer::text(404, "<html><body>Not found</body></html>", {{"Content-Type", "text/html"}});
}

}  // namespace test_services
