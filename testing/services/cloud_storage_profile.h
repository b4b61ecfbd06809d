#pragma once
// The cloud-storage API's profile and quota on the loopback server: GET /profile and /profile/quota answer
// JSON to the expected bearer token and API key, and 401 with an HTML page otherwise. Other answers (404
// HTML, 401 JSON, 500) are scripted with setAnswer; every request is recorded.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class CloudStorageProfileService {
public:
    CloudStorageProfileService(std::string accessToken, std::string apiKey);

    test_http::LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>/"
    std::string baseURL() const { return server_.url("/"); }

    static constexpr const char* kProfileJSON = "{\"userId\": \"u-1\", \"email\": \"ada@example.com\"}";
    static constexpr const char* kQuotaJSON =
        "{\"storage_used\": 1.25, \"storage_remaining\": \"0.75\", \"storage_quota\": 2}";
    static constexpr const char* kUnauthorizedHTML = "<html><body>401 Unauthorized</body></html>";

    // Requests for the path get this answer instead.
    void setAnswer(const std::string& path, test_http::Answer answer);

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);

    std::string accessToken_;
    std::string apiKey_;
    std::mutex mutex_;
    std::map<std::string, test_http::Answer> answers_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

}  // namespace test_services
