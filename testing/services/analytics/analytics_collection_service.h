#pragma once
// The analytics collection service on the loopback server, for tests of the analytics SDK. It answers hits
// ("/b/ss/<report suites>/0/<sdk>/s<random>?AQB=1&ndh=1...&AQE=1") and the identifier request ("/id"), and
// records every hit with its query parsed: pairs are percent-decoded and nested groups ("&c.&a.&action=x&.a&.c")
// flattened into dotted names ("c.a.action").
//
//   test_services::AnalyticsCollectionService service;
//   ... configuration "server": service.server(), "ssl": false ...
//   EXPECT_EQ(service.hits().at(0).value("c.a.action"), "ShareTo");
//
// Hits can be answered with any status, or the connection cut; the identifier request with a valid id, a
// 32-character one, a body that is no JSON, a valid body with an error status, or nothing until the service
// stops (late). stop() closes the
// port, so later requests are refused.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

// A hit's query as the service reads it.
struct ParsedQuery {
    // Decoded pairs in the order they came, with the dotted names of the groups around them.
    std::vector<std::pair<std::string, std::string>> pairs;
    // False when a group was closed that was not open, a group stayed open, or an escape was broken.
    bool wellFormed = true;

    // The last value under the name.
    std::optional<std::string> value(const std::string& name) const;
    // Every name with its last value.
    std::map<std::string, std::string> values() const;
    // How often the name occurs.
    std::size_t count(const std::string& name) const;
};

// "a=1&b.&c=2&.b" (no leading "?") read as the service reads it.
ParsedQuery parseHitQuery(std::string_view query);

struct CollectedHit {
    std::string target;          // path and query, as sent
    std::string reportSuites;    // decoded
    std::string sdk;             // "OIP-4.0.0"
    std::string randomPart;      // the digits after "s"
    ParsedQuery query;
    std::optional<std::string> userAgent;
    // The path had the hit form and the query began with "AQB=1&ndh=1" and ended with "AQE=1".
    bool wellFormedPath = false;

    std::optional<std::string> value(const std::string& name) const { return query.value(name); }
};

class AnalyticsCollectionService {
public:
    // ErrorWithValidBody: status 500 with the body a Valid answer has.
    enum class IdAnswer { Valid, ThirtyTwoCharacters, NotJSON, Late, NotFound, ErrorWithValidBody };

    AnalyticsCollectionService();
    ~AnalyticsCollectionService();

    // "127.0.0.1:<port>", what the configuration's "server" names.
    std::string server() const { return server_; }
    // The loopback server itself (its routes come before the service's answers; a hostile mode takes it over).
    test_http::LoopbackServer& loopbackServer() { return *server_ptr_; }

    // Every hit received, in order (also those answered with a failure).
    std::vector<CollectedHit> hits() const;
    std::size_t idRequests() const;
    std::vector<test_http::RecordedRequest> requests() const;
    // Every connection made to the service, whether or not a request followed.
    std::size_t connections() const;

    // The id a Valid answer gives (33 characters).
    static std::string validId() { return "0123456789ABCDEF-0123456789ABCDEF"; }
    void answerIdWith(IdAnswer answer);

    // Hits are answered 200 with an empty body until told otherwise.
    void answerHitsWithStatus(int status);
    // The next hits get these answers in turn, then the usual answer again.
    void answerNextHitsWith(std::vector<test_http::Answer> answers);
    // Closes the connection of every hit before any answer.
    void cutHitConnections();

    // Closes the port: every later request is refused.
    void stop();

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);

    std::unique_ptr<test_http::LoopbackServer> server_ptr_;
    std::string server_;
    mutable std::mutex mutex_;
    std::vector<CollectedHit> hits_;
    std::vector<test_http::RecordedRequest> stoppedRequests_;
    std::size_t stoppedConnections_ = 0;
    std::size_t idRequests_ = 0;
    IdAnswer idAnswer_ = IdAnswer::Valid;
    test_http::Answer hitAnswer_;
    std::vector<test_http::Answer> nextHitAnswers_;
};

}  // namespace test_services
