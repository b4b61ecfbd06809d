#pragma once
// The desktop push on the loopback server: the storage API's temporary area and the notification service.
//   PUT  /temp/<GUID>              stores the body (201), to an accepted bearer token and API key;
//   POST /ntf/v1/notifications     records the JSON document (201), to an accepted token and API key;
// any other token gets 401. The base URL serves both ("stage" and "production" alike). Scripted answers
// (400, 403, 404, 5xx, slow, malformed, cut) come before its own through setAnswers; every request is
// recorded.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class DesktopPushService {
public:
    explicit DesktopPushService(std::string apiKey);

    test_http::LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>"
    std::string baseURL() const { return server_.url(""); }

    void acceptToken(const std::string& token);
    // Requests for the path (an exact path, or "/temp/" for every upload) get these answers in turn
    // before the service's own; once used up, the service answers.
    void setAnswers(const std::string& path, std::vector<test_http::Answer> answers);

    // Uploaded bodies by path.
    std::map<std::string, std::string> uploads() const;
    // Accepted notification bodies, in order.
    std::vector<std::string> notifications() const;

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);

    std::string apiKey_;
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    std::map<std::string, std::vector<test_http::Answer>> scripted_;
    std::map<std::string, std::string> uploads_;
    std::vector<std::string> notifications_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

}  // namespace test_services
