/*
 * Turns a kind of misbehaviour into a scripted Answer and puts it in front of a LoopbackServer's
 * own answers. HostileMode installs an interceptor that hands each matching request to
 * hostileAnswer and takes it away again when it is destroyed. Bodies start with the acceptable
 * text and differ in how they go on or break off; redirects point at the port of a second server,
 * whose recorded requests credentialsReceived then searches. The settings are copied into the
 * interceptor, but the other origin is just pointed to, so it has to outlive the mode.
 */
#include "testing/http_server/hostile_answers.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace test_http {

namespace {

constexpr std::size_t kEndlessPiece = 64 * 1024;
// A trickle passes any cap in about this many pieces, a pause apart.
constexpr std::size_t kTricklePieces = 32;
// In seconds, as the server's pause takes it.
constexpr double kTricklePause = 0.002;
constexpr std::size_t kCutPadding = 1024;

bool sameFieldName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

Answer redirectTo(const std::string& location) { return Answer::redirect(302, location); }

std::string origin(std::string_view scheme, std::string_view host, const OtherOrigin* elsewhere) {
    // Without the other server there is no port to build the address from.
    if (!elsewhere) throw std::logic_error("a hostile redirect needs the other origin it leads to");
    return std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(elsewhere->server().port());
}

}  // namespace

const char* hostilityName(Hostility kind) {
    switch (kind) {
        case Hostility::EndlessChunkedBody: return "endless chunked body";
        case Hostility::BodyJustOverCap: return "body just over the cap";
        case Hostility::SlowTrickle: return "slow trickle";
        case Hostility::CutConnection: return "cut connection";
        case Hostility::NeverAnswer: return "never answers";
        case Hostility::RedirectToOtherPort: return "302 to another port";
        case Hostility::RedirectToLoopbackName: return "302 to localhost";
        case Hostility::RedirectToPlainHttp: return "302 to plain http";
        case Hostility::ShortBody: return "short body";
    }
    // Reached just for a value outside the enumeration; with no default above, a compiler can warn
    // about a kind left out of the switch.
    return "?";
}

bool isRedirect(Hostility kind) {
    return kind == Hostility::RedirectToOtherPort || kind == Hostility::RedirectToLoopbackName ||
           kind == Hostility::RedirectToPlainHttp;
}

OtherOrigin::OtherOrigin() {
    server_.setHandler([](const RecordedRequest&) { return Answer::text(401, ""); });
}

std::vector<std::string> OtherOrigin::credentialsReceived(const std::vector<std::string>& fields) const {
    std::vector<std::string> found;
    for (const RecordedRequest& request : server_.requests()) {
        for (const auto& [name, value] : request.headers) {
            bool credential = std::ranges::any_of(fields, [&](const std::string& field) { return sameFieldName(field, name); });
            // Names are compared without case here too, so "Cookie" in one request and "cookie" in
            // a later one are listed once, as first received.
            bool known = std::ranges::any_of(found, [&](const std::string& seen) { return sameFieldName(seen, name); });
            if (credential && !known) found.push_back(name);
        }
    }
    return found;
}

Answer hostileAnswer(Hostility kind, const HostileSettings& settings, const RecordedRequest& request) {
    const std::string& acceptable = settings.acceptableBody;
    Answer answer;
    switch (kind) {
        case Hostility::EndlessChunkedBody:
            answer.chunked = true;
            answer.endless = true;
            // The server repeats the last piece of an endless answer, so the acceptable body goes
            // out once and the spaces go on.
            answer.bodyPieces = {acceptable, std::string(kEndlessPiece, ' ')};
            break;
        case Hostility::BodyJustOverCap: {
            answer.chunked = true;
            answer.bodyPieces = {acceptable};
            // With a cap of 100 and "{}", the total is 101: 2 bytes and then 99 spaces. An
            // acceptable body that is already over the cap gets no padding, which also keeps the
            // subtraction from wrapping around.
            std::size_t total = settings.cap + 1;
            if (total > acceptable.size()) answer.sharedBody = std::make_shared<const std::string>(total - acceptable.size(), ' ');
            break;
        }
        case Hostility::SlowTrickle:
            answer.chunked = true;
            answer.endless = true;
            answer.delayBetweenPieces = kTricklePause;
            // A cap of 4 MiB gives pieces of 128 KiB, so 32 of them with the body in front pass it
            // after about 64 ms of pauses. The floor of 64 bytes keeps pieces from being empty
            // under a tiny cap, since an empty piece would send nothing.
            answer.bodyPieces = {acceptable, std::string(std::max<std::size_t>(64, settings.cap / kTricklePieces), ' ')};
            break;
        case Hostility::CutConnection: {
            // The announced length stays within the cap, so only the cut can be what fails the answer.
            std::size_t padding = settings.cap > acceptable.size() ? std::min(kCutPadding, settings.cap - acceptable.size()) : 0;
            // The server adds both pieces into Content-Length but sends just the first: with "{}"
            // and a large cap it announces 1026 bytes and delivers 2. At least one space is kept,
            // or nothing would be missing after the cut.
            answer.bodyPieces = {acceptable, std::string(std::max<std::size_t>(padding, 1), ' ')};
            answer.cutAfterPieces = 1;
            break;
        }
        case Hostility::NeverAnswer:
            answer.silent = true;
            break;
        case Hostility::ShortBody:
            answer.bodyPieces = {acceptable};
            break;
        case Hostility::RedirectToOtherPort:
            // The target keeps its query, so the redirected request can be matched with the first
            // one.
            answer = redirectTo(origin("http", "127.0.0.1", settings.elsewhere) + request.target);
            break;
        case Hostility::RedirectToLoopbackName:
            answer = redirectTo(origin("http", "localhost", settings.elsewhere) + request.target);
            break;
        case Hostility::RedirectToPlainHttp:
            answer = redirectTo(origin("http", "127.0.0.1", settings.elsewhere) + request.target);
            break;
    }
    // A redirect keeps its 302; the configured status would turn it into an ordinary answer.
    if (!isRedirect(kind)) answer.status = settings.status;
    return answer;
}

HostileMode::HostileMode(LoopbackServer& server, Hostility kind, HostileSettings settings) : server_(server) {
    // Checked in the test's own thread, where the exception can be caught. The same check in
    // origin() would throw in a connection's thread, where nothing catches it.
    if (isRedirect(kind) && !settings.elsewhere) throw std::logic_error("a hostile redirect needs the other origin it leads to");
    server_.setInterceptor([kind, settings = std::move(settings)](const RecordedRequest& request) -> std::optional<Answer> {
        if (!settings.paths.empty() && std::ranges::find(settings.paths, request.path()) == settings.paths.end()) {
            // No answer from the interceptor lets the server go on to its routes and handler.
            return std::nullopt;
        }
        return hostileAnswer(kind, settings, request);
    });
}

// Affects requests that arrive later; an answer already being sent runs to its own end.
HostileMode::~HostileMode() { server_.setInterceptor(nullptr); }

}  // namespace test_http
