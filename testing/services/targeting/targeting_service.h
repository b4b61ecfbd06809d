#pragma once
// The content-targeting service on the loopback server, for tests of the analytics SDK's targeting client.
// Location requests ("/m2/<client code>/ubox/raw?...") are answered with a text body, a blank one or bytes
// that are not UTF-8, and may set the visitor and session cookies ("mboxPC", "mboxSession"). Tests point
// the configuration's target section at it: client code "127.0.0.1", domain suffix suffix().

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class TargetingService {
public:
    enum class Body { Text, Blank, NotUTF8 };
    enum class Cookies { None, VisitorOnly, Both };

    TargetingService();
    ~TargetingService();

    // ":<port>": after the client code "127.0.0.1" it names this server.
    std::string suffix() const;
    // The loopback server itself (a hostile mode takes it over).
    test_http::LoopbackServer& server() { return *server_; }

    // The content answered (Text) until told otherwise; "offer".
    void answerWith(Body body, const std::string& text = "offer");
    // The cookies each answer sets: "mboxPC=visitor-1" and "mboxSession=session-1".
    void setCookies(Cookies cookies);

    // The queries of the location requests, in order (without the "?").
    std::vector<std::string> queries() const;
    // Every connection made to the service, whether or not a request followed.
    std::size_t connections() const { return server_->connectionCount(); }

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);

    std::unique_ptr<test_http::LoopbackServer> server_;
    mutable std::mutex mutex_;
    Body body_ = Body::Text;
    std::string text_ = "offer";
    Cookies cookies_ = Cookies::None;
};

}  // namespace test_services
