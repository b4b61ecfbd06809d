/*
 * Plays an analytics collection server on a loopback port: requests for "/id" get a scripted
 * identifier answer, while requests for other paths are parsed, recorded as hits and given a
 * scripted status or a cut connection. The server calls handle() on its own threads, which shares
 * the scripts, counters and hits with the test's calls under mutex_. stop() saves the request log
 * and connection count before destroying the server, so both can still be read afterwards.
 */
#include "testing/services/analytics/analytics_collection_service.h"

#include <cctype>

#include "platform/net/url.h"

namespace test_services {

namespace {

// "%XX" to bytes; nothing for a broken escape. "+" stays "+": the SDK encodes spaces as "%20".
std::optional<std::string> decode(std::string_view text) { return net::percentDecode(text); }

// Keeps empty parts, so there is one more part than separators: "/b/ss" gives "", "b" and "ss",
// and empty text gives one empty part. The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Groups "c" and "a" with last "x" give "c.a.x"; without groups the name is returned unchanged.
std::string joined(const std::vector<std::string>& groups, const std::string& last) {
    std::string name;
    for (const auto& group : groups) name += group + ".";
    return name + last;
}

}  // namespace

// For a repeated name the last value wins, the same rule as in values().
std::optional<std::string> ParsedQuery::value(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& [key, value] : pairs) {
        if (key == name) found = value;
    }
    return found;
}

std::map<std::string, std::string> ParsedQuery::values() const {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : pairs) out[key] = value;
    return out;
}

// Shows the duplicates that value() and values() collapse into one.
std::size_t ParsedQuery::count(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& pair : pairs) n += pair.first == name ? 1 : 0;
    return n;
}

// Flattens nested groups into dotted names: "name." opens a group, ".name" closes it, and
// "c.&a.&x=1&.a&.c" gives the single pair "c.a.x" = "1". A bad token clears wellFormed but does
// not end the parsing, so later pairs are still collected.
ParsedQuery parseHitQuery(std::string_view query) {
    ParsedQuery parsed;
    std::vector<std::string> groups;
    for (std::string_view token : split(query, '&')) {
        if (token.empty()) continue;
        std::size_t equals = token.find('=');
        // Tested before the dots, so "c.=1" is a pair and opens no group. The first "=" splits:
        // "x=a=b" has the value "a=b".
        if (equals != std::string_view::npos) {
            auto key = decode(token.substr(0, equals));
            auto value = decode(token.substr(equals + 1));
            if (!key || !value) {
                parsed.wellFormed = false;
                continue;
            }
            parsed.pairs.emplace_back(joined(groups, *key), *value);
        } else if (token.front() == '.') {
            auto key = decode(token.substr(1));
            // Only the innermost open group can be closed. After "a.&b." the token ".a" is an
            // error and leaves both groups open.
            if (groups.empty() || !key || groups.back() != *key) {
                parsed.wellFormed = false;
            } else {
                groups.pop_back();
            }
        } else if (token.back() == '.') {
            auto key = decode(token.substr(0, token.size() - 1));
            if (!key) {
                parsed.wellFormed = false;
                continue;
            }
            groups.push_back(*key);
        } else {
            parsed.wellFormed = false;
        }
    }
    // A group left open at the end is an error too, even if each token was fine by itself.
    if (!groups.empty()) parsed.wellFormed = false;
    return parsed;
}

// Members are initialised in the order of their declaration, so server_ptr_ must be declared
// before server_, which reads its port.
AnalyticsCollectionService::AnalyticsCollectionService()
    : server_ptr_(std::make_unique<test_http::LoopbackServer>()),
      server_("127.0.0.1:" + std::to_string(server_ptr_->port())) {
    hitAnswer_ = test_http::Answer::text(200, "");
    server_ptr_->setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

// The handler holds a bare pointer to this object, so the server has to end before the members
// that handle() uses are destroyed.
AnalyticsCollectionService::~AnalyticsCollectionService() { stop(); }

// Holds the lock throughout, so recording a hit and taking its answer form one step even when
// connections run in parallel.
test_http::Answer AnalyticsCollectionService::handle(const test_http::RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    if (request.path() == "/id") {
        ++idRequests_;
        switch (idAnswer_) {
            case IdAnswer::Valid:
                return test_http::Answer::text(200, "{\"id\":\"" + validId() + "\"}", {{"Content-Type", "application/json"}});
            case IdAnswer::ThirtyTwoCharacters:
                // Dropping the first character makes the identifier one shorter than the valid
                // one.
                return test_http::Answer::text(200, "{\"id\":\"" + validId().substr(1) + "\"}",
                                               {{"Content-Type", "application/json"}});
            case IdAnswer::NotJSON:
                return test_http::Answer::text(200, "id=" + validId());
            case IdAnswer::Late: {
                auto answer = test_http::Answer::text(200, "{\"id\":\"" + validId() + "\"}");
                // Silent means that no byte of this answer is sent and the client is left waiting
                // on an open connection.
                answer.silent = true;
                return answer;
            }
            case IdAnswer::NotFound:
                return test_http::Answer::text(404, "");
            case IdAnswer::ErrorWithValidBody:
                return test_http::Answer::text(500, "{\"id\":\"" + validId() + "\"}", {{"Content-Type", "application/json"}});
        }
    }

    CollectedHit hit;
    hit.target = request.target;
    hit.userAgent = request.header("User-Agent");
    std::string path = request.path();
    std::size_t question = request.target.find('?');
    // The view is cut from request.target, which lives as long as the request, and not from a
    // temporary copy that would leave it dangling.
    std::string_view query = question == std::string::npos ? std::string_view() : std::string_view(request.target).substr(question + 1);
    auto parts = split(path, '/');
    // "/b/ss/suite/0/sdk/s123" splits into seven parts, the first one empty, and yields "suite",
    // "sdk" and "123". A path of another shape is still recorded as a hit, just without these
    // fields.
    if (parts.size() == 7 && parts[0].empty() && parts[1] == "b" && parts[2] == "ss" && parts[4] == "0" &&
        parts[6].size() > 1 && parts[6][0] == 's') {
        hit.reportSuites = decode(parts[3]).value_or("");
        hit.sdk = std::string(parts[5]);
        hit.randomPart = std::string(parts[6].substr(1));
        bool digits = true;
        // The size check above ensures at least one character here, so an empty random part can't
        // pass as digits. The cast is needed because isdigit is undefined for negative char
        // values.
        for (char c : hit.randomPart) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        hit.wellFormedPath = digits && query.starts_with("AQB=1&ndh=1") && query.ends_with("&AQE=1");
    }
    hit.query = parseHitQuery(query);
    // Recorded before the answer is chosen, so hits that get an error or a cut connection are
    // counted as well.
    hits_.push_back(std::move(hit));
    // Queued answers are used up one per hit, front to back; then hitAnswer_ applies again.
    if (!nextHitAnswers_.empty()) {
        auto answer = nextHitAnswers_.front();
        nextHitAnswers_.erase(nextHitAnswers_.begin());
        return answer;
    }
    return hitAnswer_;
}

std::vector<CollectedHit> AnalyticsCollectionService::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

std::size_t AnalyticsCollectionService::idRequests() const {
    std::lock_guard lock(mutex_);
    return idRequests_;
}

std::vector<test_http::RecordedRequest> AnalyticsCollectionService::requests() const {
    std::lock_guard lock(mutex_);
    // Reads the live server, or after stop() the saved copy. The lock keeps stop() from taking the
    // server away between the test and the call.
    return server_ptr_ ? server_ptr_->requests() : stoppedRequests_;
}

std::size_t AnalyticsCollectionService::connections() const {
    std::lock_guard lock(mutex_);
    return server_ptr_ ? server_ptr_->connectionCount() : stoppedConnections_;
}

void AnalyticsCollectionService::answerIdWith(IdAnswer answer) {
    std::lock_guard lock(mutex_);
    idAnswer_ = answer;
}

void AnalyticsCollectionService::answerHitsWithStatus(int status) {
    std::lock_guard lock(mutex_);
    hitAnswer_ = test_http::Answer::text(status, status >= 400 ? "<html>error</html>" : "");
}

void AnalyticsCollectionService::answerNextHitsWith(std::vector<test_http::Answer> answers) {
    std::lock_guard lock(mutex_);
    nextHitAnswers_ = std::move(answers);
}

void AnalyticsCollectionService::cutHitConnections() {
    std::lock_guard lock(mutex_);
    hitAnswer_ = test_http::Answer::text(200, "partial body");
    // Cut after zero pieces: the client gets none of the body. This lasts until
    // answerHitsWithStatus() replaces the answer.
    hitAnswer_.cutAfterPieces = 0;
}

// A second call finds no server and returns, so the destructor may follow an explicit stop().
void AnalyticsCollectionService::stop() {
    std::unique_ptr<test_http::LoopbackServer> server;
    {
        std::lock_guard lock(mutex_);
        if (!server_ptr_) return;
        stoppedRequests_ = server_ptr_->requests();
        stoppedConnections_ = server_ptr_->connectionCount();
        server = std::move(server_ptr_);
    }
    // Stopping joins the connection threads, which may be inside handle() waiting for the lock.
    server.reset();
}

}  // namespace test_services
