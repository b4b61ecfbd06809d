// Credentials named as origin-only stay with the server they were meant for, however the answers redirect.
#include <gtest/gtest.h>

#include "platform/net/curl_transfer.h"
#include "platform/net/tests/worker_load.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using test_http::Answer;
using test_http::LoopbackServer;

using net_test::Loaded;
using net_test::loadOnWorker;

// The origin-only names are spelled in another case than the fields themselves, so the loads below
// also need the match to ignore case. X-Note is not listed and serves as the control: it has to
// survive a change of origin.
net::URLRequest guarded(const std::string& url) {
    net::URLRequest request(*net::URL::URLWithString(url));
    request.setValueForHTTPHeaderField("Bearer secret-token", "Authorization");
    request.setValueForHTTPHeaderField("secret-key", "X-Api-Key");
    request.setValueForHTTPHeaderField("kept", "X-Note");
    request.setHTTPHeaderFieldsForOriginOnly({"authorization", "X-API-KEY"});
    return request;
}

TEST(OriginOnlyFields, GoToTheOriginOnlyWhereverTheAnswersLead) {
    LoopbackServer home;
    LoopbackServer other;
    home.route("/landing", Answer::text(200, "home"));
    home.route("/here", Answer::redirect(302, "/landing"));
    home.route("/away", Answer::redirect(302, other.url("/landing")));
    home.route("/away-and-back", Answer::redirect(301, other.url("/back")));
    other.route("/landing", Answer::text(200, "elsewhere"));
    other.route("/back", Answer::redirect(307, home.url("/landing")));

    struct Case {
        const char* path;
        // Tells which server gave the final answer, as the two landing pages differ only in their
        // text.
        const char* body;
        // Where the final request went and whether it carried the credentials.
        bool endsAtHome;
        bool credentialsAtTheEnd;
    };
    const Case cases[] = {
        {"/here", "home", true, true},
        {"/away", "elsewhere", false, false},
        // Having left the origin once, they are not sent again even when the answers lead back.
        {"/away-and-back", "home", true, false},
    };
    // The servers keep their request records from case to case, so the counts taken before each
    // load mark where its own requests begin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::size_t homeBefore = home.requests().size();
        std::size_t otherBefore = other.requests().size();
        Loaded loaded = loadOnWorker(guarded(home.url(c.path)));
        ASSERT_TRUE(loaded.data) << loaded.error->localizedDescription();
        EXPECT_EQ(std::string(loaded.data->begin(), loaded.data->end()), c.body);
        EXPECT_EQ(loaded.response->statusCode(), 200);

        // Copies taken after the load, so the indexes and references below refer to a fixed list.
        auto homeRequests = home.requests();
        auto otherRequests = other.requests();
        // The first request always carries them.
        ASSERT_GT(homeRequests.size(), homeBefore);
        EXPECT_EQ(homeRequests[homeBefore].header("Authorization"), "Bearer secret-token");
        EXPECT_EQ(homeRequests[homeBefore].header("X-Api-Key"), "secret-key");
        // For /here this loop runs zero times. In the other cases the kept X-Note shows that only
        // the listed fields were removed, not the caller's fields in general.
        for (std::size_t i = otherBefore; i < otherRequests.size(); ++i) {
            EXPECT_FALSE(otherRequests[i].header("Authorization"));
            EXPECT_FALSE(otherRequests[i].header("X-Api-Key"));
            EXPECT_EQ(otherRequests[i].header("X-Note"), "kept");
        }
        // The last request at the server where the chain ends. For /away-and-back, home sees two
        // requests, the first with credentials and the /landing one without.
        const auto& last = c.endsAtHome ? homeRequests.back() : otherRequests.back();
        EXPECT_EQ(last.path(), "/landing");
        EXPECT_EQ(last.header("X-Api-Key").has_value(), c.credentialsAtTheEnd);
        EXPECT_EQ(last.header("Authorization").has_value(), c.credentialsAtTheEnd);
    }
}

TEST(OriginOnlyFields, RedirectsKeepOrChangeTheMethodAsBrowsersDo) {
    LoopbackServer server;
    // Answers paths without a route, here /echo, with the method and body that arrived, so the
    // final answer shows what the redirect did to the request.
    server.setHandler([](const test_http::RecordedRequest& request) {
        return Answer::text(200, request.method + " " + request.body);
    });
    server.route("/307", Answer::redirect(307, "/echo"));
    server.route("/303", Answer::redirect(303, "/echo"));
    server.route("/302", Answer::redirect(302, "/echo"));
    struct Case {
        const char* path;
        const char* method;
        // "GET " with nothing after the space means that the body was dropped along with the
        // method.
        const char* answer;
    };
    // 307 keeps method and body, and 303 turns PUT into GET. 302 depends on the method: POST
    // becomes GET, but PUT is repeated with its payload.
    const Case cases[] = {
        {"/307", "PUT", "PUT payload"},
        {"/303", "PUT", "GET "},
        {"/302", "POST", "GET "},
        {"/302", "PUT", "PUT payload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto request = guarded(server.url(c.path));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(ns::Data{'p', 'a', 'y', 'l', 'o', 'a', 'd'});
        Loaded loaded = loadOnWorker(request);
        ASSERT_TRUE(loaded.data) << loaded.error->localizedDescription();
        EXPECT_EQ(std::string(loaded.data->begin(), loaded.data->end()), c.answer);
        // The last request is the one to /echo. It stays on the same origin, so the credentials
        // remain even where method and body were changed.
        EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer secret-token");
    }
}

TEST(OriginOnlyFields, RedirectsThatMayNotBeFollowedFail) {
    LoopbackServer server;
    server.route("/loop", Answer::redirect(302, "/loop"));
    // Relative to the first hop this is a change of scheme; the refusal must come before any
    // attempt to connect, which the request count at the end cannot show but the error code does.
    server.route("/to-ftp", Answer::redirect(302, "ftp://127.0.0.1/file"));
    const std::pair<const char*, long> cases[] = {
        {"/loop", net::NSURLErrorHTTPTooManyRedirects},
        {"/to-ftp", net::NSURLErrorUnsupportedURL},
    };
    for (const auto& [path, code] : cases) {
        SCOPED_TRACE(path);
        Loaded loaded = loadOnWorker(guarded(server.url(path)));
        EXPECT_FALSE(loaded.data);
        // The server did answer with a 302, yet a refused redirect hands no response to the
        // caller, only the error.
        EXPECT_FALSE(loaded.response);
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->code(), code);
    }
    // One request for /to-ftp, one first request for /loop, and one for each redirect followed
    // until the limit. With a limit of 10 that would be 12 requests.
    EXPECT_EQ(server.requests().size(), 1u + 1u + std::size_t(net::kMaximumRedirects));
}

// Every hop is checked, whoever asked for the load and whatever it carries (an end-to-end downgrade with a
// trusted secure server is in safe_defaults_test.cpp):
TEST(OriginOnlyFields, ASecureRequestIsNeverRedirectedToPlainHttp) {
    // The rule is asked directly with two URLs, without a load, so these hosts need not exist.
    auto url = [](const char* text) { return *net::URL::URLWithString(text); };
    struct Case {
        const char* from;
        const char* to;
        // Zero means the redirect may be followed; otherwise it is the error code the load fails
        // with.
        long refusal;
    };
    // Only schemes decide: https to http is refused even on the same host and port, while http to
    // https and a change of host are allowed. Targets that are neither http nor https are refused
    // from both.
    const Case cases[] = {
        {"https://a.example/x", "http://a.example/y", net::NSURLErrorUnsupportedURL},
        {"https://a.example/x", "http://b.example/y", net::NSURLErrorUnsupportedURL},
        {"https://a.example:8443/x", "http://a.example:8443/y", net::NSURLErrorUnsupportedURL},
        {"https://a.example/x", "https://b.example/y", 0},
        {"http://a.example/x", "https://a.example/y", 0},
        {"http://a.example/x", "http://b.example/y", 0},
        {"https://a.example/x", "ftp://a.example/y", net::NSURLErrorUnsupportedURL},
        {"http://a.example/x", "file:///etc/passwd", net::NSURLErrorUnsupportedURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(net::detail::redirectRefusal(url(c.from), url(c.to)), c.refusal);
    }
}

}  // namespace
