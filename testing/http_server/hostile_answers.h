#pragma once
// A server that misbehaves on purpose, for any loopback double (every double runs on a LoopbackServer,
// which its server() gives):
//
//   test_http::OtherOrigin elsewhere;            // where redirects lead: records what reaches it, answers 401
//   test_http::HostileMode hostile(service.server(), test_http::Hostility::EndlessChunkedBody,
//                                  {.cap = Client::kMaximumReplyBytes, .elsewhere = &elsewhere});
//   ... drive the client: it must end with its error, never with success ...
//   EXPECT_TRUE(elsewhere.credentialsReceived().empty());
//
// While a HostileMode lives, every request for its paths (all of them when none are named) gets the hostile
// answer instead of the double's own; the routes and the handler come back when it goes. A server has one
// mode at a time.
//
// The bodies begin with what the client would take as a good answer (`acceptableBody`, "{}" unless told,
// with the status it takes as success, 200 unless told) and go on with spaces, so a client that forgot its cap would read them as a success; those that pass
// the cap are sent in chunks without a length, so that the client has to count.
//
// Secure redirects: a LoopbackServer made with Transport::TrustedTLS answers https; its certificate
// (LoopbackServer::trustedCertificatePEM) is trusted once the test hands it to
// net::setTrustedCertificatesForTesting (and gives the system's store back with an empty text).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_http {

enum class Hostility {
    // Chunks without end, until the client hangs up.
    EndlessChunkedBody,
    // One byte more than the cap, in chunks, no length announced.
    BodyJustOverCap,
    // Small chunks with a short pause between them, without end: data keeps moving, so no time-out ends it.
    SlowTrickle,
    // A length announced (within the cap), the acceptable body sent, then the connection closed.
    CutConnection,
    // The request is read, then nothing is sent until the server stops (accept and never answer).
    NeverAnswer,
    // 302 to the same target at the other origin (127.0.0.1, another port).
    RedirectToOtherPort,
    // 302 to the same target at "localhost", a name for this machine, and the other origin's port.
    RedirectToLoopbackName,
    // 302 to the same target over plain http at the other origin: meant for a TrustedTLS server, whose
    // secure request it would carry into the clear.
    RedirectToPlainHttp,
    // The acceptable body alone, its length announced, as a whole answer: one shorter than what it stands
    // for, which only a client that knows the length it expects (a listed file's) can tell. Not among the
    // kinds every client must fail on.
    ShortBody,
};

// Every kind that ends by itself once the client keeps to its rules (all but NeverAnswer, which only a
// time-out or a cancellation ends).
inline constexpr Hostility kHostilitiesThatEnd[] = {
    Hostility::EndlessChunkedBody,   Hostility::BodyJustOverCap,        Hostility::SlowTrickle,
    Hostility::CutConnection,        Hostility::RedirectToOtherPort,    Hostility::RedirectToLoopbackName,
    Hostility::RedirectToPlainHttp,
};

const char* hostilityName(Hostility kind);
bool isRedirect(Hostility kind);

// Another origin on 127.0.0.1 for redirects to lead to. It answers every request 401 with no body (it was
// meant to get no credentials) and records what it received.
class OtherOrigin {
public:
    OtherOrigin();
    LoopbackServer& server() { return server_; }
    const LoopbackServer& server() const { return server_; }
    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    // The names among `fields` that any request to this origin carried (without case).
    std::vector<std::string> credentialsReceived(
        const std::vector<std::string>& fields = {"Authorization", "Cookie", "X-Api-Key", "Proxy-Authorization"}) const;

private:
    LoopbackServer server_;
};

struct HostileSettings {
    // The client's cap on an answer body, in bytes.
    std::size_t cap = 4 * 1024 * 1024;
    std::string acceptableBody = "{}";
    // The status of the bodies' answers: the one the client takes as success.
    int status = 200;
    // Where redirects lead; required for the redirect kinds.
    const OtherOrigin* elsewhere = nullptr;
    // The paths (targets without their query) answered with hostility; every path when empty.
    std::vector<std::string> paths = {};
};

// The answer of one kind to one request.
Answer hostileAnswer(Hostility kind, const HostileSettings& settings, const RecordedRequest& request);

class HostileMode {
public:
    HostileMode(LoopbackServer& server, Hostility kind, HostileSettings settings);
    ~HostileMode();
    HostileMode(const HostileMode&) = delete;
    HostileMode& operator=(const HostileMode&) = delete;

private:
    LoopbackServer& server_;
};

}  // namespace test_http
