/*
 * Stands in for a cloud storage API's account endpoints in tests, giving canned profile and quota
 * bodies to requests with the right credentials. handle() tries the answers scripted by path
 * first, then the route, then the credentials; the mutex guards the scripted answers, which a test
 * may change while the server runs.
 */
#include "testing/services/cloud_storage_profile.h"

namespace test_services {

CloudStorageProfileService::CloudStorageProfileService(std::string accessToken, std::string apiKey)
    : accessToken_(std::move(accessToken)), apiKey_(std::move(apiKey)) {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

void CloudStorageProfileService::setAnswer(const std::string& path, test_http::Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

test_http::Answer CloudStorageProfileService::handle(const test_http::RecordedRequest& request) {
    {
        std::lock_guard lock(mutex_);
        // Returned as a copy and left in place, so one scripted answer serves every later request
        // for its path, whatever the method or credentials.
        if (auto it = answers_.find(request.path()); it != answers_.end()) return it->second;
    }
    const bool known = request.path() == "/profile" || request.path() == "/profile/quota";
    if (!known || request.method != "GET") {
        return test_http::Answer::text(404, "<html><body>Not found</body></html>", {{"Content-Type", "text/html"}});
    }
    if (request.header("Authorization") != "Bearer " + accessToken_ || request.header("X-Api-Key") != apiKey_) {
        return test_http::Answer::text(401, kUnauthorizedHTML, {{"Content-Type", "text/html"}});
    }
    return test_http::Answer::text(200, request.path() == "/profile" ? kProfileJSON : kQuotaJSON,
                                   {{"Content-Type", "application/json"}});
}

}  // namespace test_services
