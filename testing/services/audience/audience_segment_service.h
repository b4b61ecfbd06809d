#pragma once
// The audience-segment service on the loopback server, for tests of the analytics SDK's audience client.
// Signals ("/event?...") are answered with one of the shapes below; partner calls the answer names
// ("dests") point back at this server ("/dest/<name>") unless the test names other URLs, and every request
// is recorded.
//
//   test_services::AudienceSegmentService service;
//   ... configuration "cohortix": {"server": service.server()}, "analytics": {"ssl": false} ...
//   service.answerWith(AudienceSegmentService::Shape::Valid);

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class AudienceSegmentService {
public:
    enum class Shape {
        // {"uuid": "u1", "stuff": [{"cn": "seg", "cv": 1}, 5], "dests": [...]}
        Valid,
        // {"stuff": [{"cn": "seg"}, {"cv": 2}, {"cn": "kept", "cv": "yes"}]}: no uuid, entries without a
        // name or a value.
        Partial,
        // [1, 2]
        NotAnObject,
        // {"uuid": "u2", "stuff": {"cn": "seg"}, "dests": [...]}
        StuffNotArray,
        // {"uuid": "u3", "stuff": [{"cn": "seg", "cv": 3}], "dests": "x"}
        DestsNotArray,
        // {"uuid": "u4", "stuff": [7, "text", [1]], "dests": [5, "text", {"c": ...}]}: entries that are no
        // objects among good ones.
        EntriesNotObjects,
        // Not JSON at all.
        NotJSON,
    };

    AudienceSegmentService();
    ~AudienceSegmentService();

    // "127.0.0.1:<port>", what the configuration's cohortix "server" names.
    std::string server() const;
    // The loopback server itself (a hostile mode takes it over).
    test_http::LoopbackServer& loopbackServer() { return *server_; }
    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;

    void answerWith(Shape shape);
    // The partner calls answers name ("c" of each "dests" entry); one on this server until told otherwise.
    void setDestinations(std::vector<std::string> urls);

    // Signal requests (path "/event"), in order.
    std::vector<test_http::RecordedRequest> signals() const;
    // Partner calls that reached this server (path "/dest/...").
    std::vector<test_http::RecordedRequest> destinationCalls() const;
    // Every connection made to the service, whether or not a request followed.
    std::size_t connections() const { return server_->connectionCount(); }

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);
    std::string destsJSON() const;  // lock held

    std::unique_ptr<test_http::LoopbackServer> server_;
    mutable std::mutex mutex_;
    Shape shape_ = Shape::Valid;
    std::vector<std::string> destinations_;
};

}  // namespace test_services
