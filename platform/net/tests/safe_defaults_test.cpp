// What every load gets without its caller asking: a finite answer cap, credentials kept to their origin,
// no redirect into plain http, and a caller's own rule held on every hop.
#include <gtest/gtest.h>

#include "platform/net/tests/worker_load.h"
#include "platform/net/url_error.h"
#include "testing/answer_bytes_meter.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/http_server/loopback_http_server.h"
#include "testing/trusted_test_servers.h"

namespace {

using test_http::Answer;
using test_http::Hostility;
using test_http::LoopbackServer;

using net_test::Loaded;
using net_test::loadOnWorker;

// Only X-Api-Key is named as origin-only. Authorization and Cookie are left out on purpose of the
// list, so that the tests show them bound by default, and X-Note is the field that should travel
// on.
net::URLRequest withCredentials(const std::string& url) {
    net::URLRequest request(*net::URL::URLWithString(url));
    request.setValueForHTTPHeaderField("Bearer secret-token", "Authorization");
    request.setValueForHTTPHeaderField("session=secret", "Cookie");
    request.setValueForHTTPHeaderField("secret-key", "X-Api-Key");
    request.setValueForHTTPHeaderField("kept", "X-Note");
    request.setHTTPHeaderFieldsForOriginOnly({"X-Api-Key"});
    return request;
}

TEST(SafeDefaults, RequestsAreBoundedUnlessTheirCallersSayOtherwise) {
    // A few MiB: room for any answer read into memory, nothing a process would notice.
    EXPECT_GE(net::kDefaultMaximumResponseBodySize, 1 << 20);
    // The default has to lie between 1 MiB (1 << 20) and 16 MiB (16 << 20), both included.
    EXPECT_LE(net::kDefaultMaximumResponseBodySize, 16 << 20);
    EXPECT_GT(net::kMaximumRedirects, 0);
    EXPECT_LE(net::kMaximumRedirects, 20);

    struct CapCase {
        // Empty means that the setter is not called at all, which is a different case from setting
        // 0.
        std::optional<std::int64_t> set;
        std::int64_t cap;
    };
    // A caller may go above the default as well as below it. 8 << 30 is 8 GiB, or 8589934592,
    // which does not fit in 32 bits, so a narrower type anywhere on the way would show here.
    const CapCase caps[] = {
        {std::nullopt, net::kDefaultMaximumResponseBodySize},
        {1234, 1234},
        {std::int64_t(8) << 30, std::int64_t(8) << 30},
        // There is no unlimited answer: what once meant "no cap" gives the default back.
        {0, net::kDefaultMaximumResponseBodySize},
        {-1, net::kDefaultMaximumResponseBodySize},
    };
    for (const CapCase& c : caps) {
        net::URLRequest request(*net::URL::URLWithString("https://service.example/"));
        if (c.set) request.setMaximumResponseBodySize(*c.set);
        // The -99 only labels the case without a call to the setter in a failure message.
        EXPECT_EQ(request.maximumResponseBodySize(), c.cap) << (c.set ? *c.set : -99);
    }

    net::URLRequest request(*net::URL::URLWithString("https://service.example/"));
    request.setHTTPHeaderFieldsForOriginOnly({"X-Api-Key"});
    // Authorization and Cookie are bound although the list names only X-Api-Key, so a caller's
    // list adds to the built-in names and does not replace them. Case is ignored for both kinds.
    const std::pair<const char*, bool> fields[] = {
        {"Authorization", true}, {"authorization", true}, {"COOKIE", true},   {"X-Api-Key", true},
        {"x-api-key", true},     {"X-API-KEY", true},     {"X-Note", false}, {"Proxy-Authorization", false},
    };
    for (const auto& [name, bound] : fields) EXPECT_EQ(request.isHTTPHeaderFieldForOriginOnly(name), bound) << name;
    // A request without a list still has the built-in names, but X-Api-Key is bound only where a
    // caller names it.
    net::URLRequest unnamed(*net::URL::URLWithString("https://service.example/"));
    EXPECT_TRUE(unnamed.isHTTPHeaderFieldForOriginOnly("Authorization"));
    EXPECT_FALSE(unnamed.isHTTPHeaderFieldForOriginOnly("X-Api-Key"));
}

TEST(SafeDefaults, AnswersPastTheCapFailAndWhatWasHandedOnStaysUnderIt) {
    LoopbackServer server;
    const std::int64_t callerCap = 10000;
    struct Case {
        const char* name;
        Hostility kind;
        // A cut connection is reported as lost, not as too long, so the two causes stay
        // distinguishable for the caller.
        long code;
    };
    const Case cases[] = {
        {"endless", Hostility::EndlessChunkedBody, net::NSURLErrorDataLengthExceedsMaximum},
        {"just over", Hostility::BodyJustOverCap, net::NSURLErrorDataLengthExceedsMaximum},
        {"trickle", Hostility::SlowTrickle, net::NSURLErrorDataLengthExceedsMaximum},
        {"cut", Hostility::CutConnection, net::NSURLErrorNetworkConnectionLost},
    };
    // Each kind of answer runs twice, once with the default cap left alone and once with the
    // caller's 10000 bytes.
    for (std::optional<std::int64_t> cap : {std::optional<std::int64_t>(), std::optional<std::int64_t>(callerCap)}) {
        const std::int64_t effective = cap.value_or(net::kDefaultMaximumResponseBodySize);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with a cap of " + std::to_string(effective));
            // The server is told the cap in force, which a body "just over" it depends on. The
            // mode lasts for one round of the loop, so each case starts with its own.
            test_http::HostileMode hostile(server, c.kind, {.cap = static_cast<std::size_t>(effective)});
            // Has to exist before the load starts in order to measure it.
            test_http::AnswerBytesMeter meter;
            net::URLRequest request(*net::URL::URLWithString(server.url("/answer")));
            if (cap) request.setMaximumResponseBodySize(*cap);
            Loaded fetched = loadOnWorker(request);
            EXPECT_FALSE(fetched.data);
            ASSERT_TRUE(fetched.error);
            EXPECT_EQ(fetched.error->code(), c.code);
            // Failing at the end is not enough: what was handed on before the failure must not
            // exceed the cap either, so with a cap of 10000 the largest body may be 10000 bytes
            // but not 10001.
            EXPECT_LE(meter.largestBody(), effective);
        }
    }

    // At the cap exactly, announced or not, the answer is whole.
    const std::string exact(static_cast<std::size_t>(callerCap), 'x');
    Answer chunked = Answer::text(200, exact);
    // A chunked answer announces no length, so the cap can be held only by counting bytes as they
    // arrive. The plain one can be judged by its announced length, and both must let exactly 10000
    // bytes through.
    chunked.chunked = true;
    for (const Answer& answer : {Answer::text(200, exact), chunked}) {
        server.route("/exact", answer);
        net::URLRequest request(*net::URL::URLWithString(server.url("/exact")));
        request.setMaximumResponseBodySize(callerCap);
        Loaded fetched = loadOnWorker(request);
        ASSERT_TRUE(fetched.data) << fetched.error->localizedDescription();
        EXPECT_EQ(std::string(fetched.data->begin(), fetched.data->end()), exact);
    }
}

TEST(SafeDefaults, CredentialsStayWithTheirOriginWithoutBeingNamed) {
    LoopbackServer home;
    test_http::OtherOrigin elsewhere;
    // The two kinds lead to the same second server, once by port alone and once under the name
    // localhost as well.
    for (Hostility kind : {Hostility::RedirectToOtherPort, Hostility::RedirectToLoopbackName}) {
        SCOPED_TRACE(test_http::hostilityName(kind));
        test_http::HostileMode hostile(home, kind, {.elsewhere = &elsewhere});
        std::size_t before = elsewhere.requests().size();
        Loaded fetched = loadOnWorker(withCredentials(home.url("/themes?page=2")));
        ASSERT_TRUE(fetched.data) << fetched.error->localizedDescription();
        // A 401 is a complete answer and not a failed load, so there is data as well as a status.
        EXPECT_EQ(fetched.response->statusCode(), 401);
        auto requests = elsewhere.requests();
        // One more request than before: the redirect was really followed, so the missing
        // credentials are not due to a load that stopped early.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().target, "/themes?page=2");
        EXPECT_EQ(requests.back().header("X-Note"), "kept");
        // The Host field shows under which name the server was reached, which proves that the two
        // kinds really differ.
        EXPECT_EQ(requests.back().header("Host").value_or("").starts_with(
                      kind == Hostility::RedirectToLoopbackName ? "localhost:" : "127.0.0.1:"),
                  true);
    }
    // Checked once after the loop, so it covers both kinds of redirect.
    EXPECT_EQ(elsewhere.credentialsReceived(), std::vector<std::string>{});
    // The first request carried them all.
    EXPECT_EQ(home.requests().at(0).header("Cookie"), "session=secret");
    EXPECT_EQ(home.requests().at(0).header("X-Api-Key"), "secret-key");

    // A name for this machine at the same port is another origin too.
    home.route("/renamed", Answer::redirect(302, "http://localhost:" + std::to_string(home.port()) + "/landing"));
    home.route("/landing", Answer::text(200, "landed"));
    Loaded fetched = loadOnWorker(withCredentials(home.url("/renamed")));
    ASSERT_TRUE(fetched.data) << fetched.error->localizedDescription();
    // Both requests of this load are recorded at home; the last one is the redirected request,
    // which is the one that must come without credentials.
    auto last = home.requests().back();
    EXPECT_EQ(last.path(), "/landing");
    EXPECT_FALSE(last.header("Authorization"));
    EXPECT_FALSE(last.header("Cookie"));
    EXPECT_FALSE(last.header("X-Api-Key"));
}

TEST(SafeDefaults, ASecureRequestIsNotFollowedIntoPlainHttp) {
    // Declared first, so it is destroyed after the servers and covers every load in this test.
    test_http::TrustTestServers trust;
    LoopbackServer secure(test_http::Transport::TrustedTLS);
    LoopbackServer secureElsewhere(test_http::Transport::TrustedTLS);
    test_http::OtherOrigin plain;
    secure.route("/hello", Answer::text(200, "hello"));
    secure.route("/other-secure", Answer::redirect(302, secureElsewhere.url("/landing")));
    secureElsewhere.route("/landing", Answer::text(200, "landed"));

    // The test servers are trusted: a secure request is answered.
    Loaded hello = loadOnWorker(withCredentials(secure.url("/hello")));
    ASSERT_TRUE(hello.data) << hello.error->localizedDescription();
    EXPECT_EQ(std::string(hello.data->begin(), hello.data->end()), "hello");

    {
        // Only /down redirects to plain http. The surrounding block ends this mode before
        // /other-secure is loaded.
        test_http::HostileMode hostile(secure, Hostility::RedirectToPlainHttp, {.elsewhere = &plain, .paths = {"/down"}});
        for (bool followed : {true, false}) {
            net::URLRequest request = withCredentials(secure.url("/down"));
            // Even a caller that takes redirects as answers may look at a downgrade, never load it.
            request.setFollowsRedirects(followed);
            Loaded fetched = loadOnWorker(request);
            if (followed) {
                EXPECT_FALSE(fetched.data);
                ASSERT_TRUE(fetched.error);
                EXPECT_EQ(fetched.error->code(), net::NSURLErrorUnsupportedURL);
            } else {
                ASSERT_TRUE(fetched.data);
                EXPECT_EQ(fetched.response->statusCode(), 302);
            }
        }
    }
    // Holds for both rounds: the refusal comes before a request is sent, so not even the path
    // reaches the plain server.
    EXPECT_TRUE(plain.requests().empty());

    // Secure to secure elsewhere is followed, without the credentials.
    Loaded moved = loadOnWorker(withCredentials(secure.url("/other-secure")));
    ASSERT_TRUE(moved.data) << moved.error->localizedDescription();
    EXPECT_EQ(std::string(moved.data->begin(), moved.data->end()), "landed");
    // A single request arrived, so index 0 below is the redirected one.
    ASSERT_EQ(secureElsewhere.requests().size(), 1u);
    EXPECT_FALSE(secureElsewhere.requests()[0].header("Authorization"));
    EXPECT_FALSE(secureElsewhere.requests()[0].header("X-Api-Key"));
}

TEST(SafeDefaults, ACallersRuleHoldsForEveryHop) {
    LoopbackServer home;
    LoopbackServer other;
    home.route("/a", Answer::redirect(302, "/b"));
    home.route("/b", Answer::redirect(302, other.url("/c")));
    other.route("/c", Answer::text(200, "elsewhere"));
    // The rule compares whole origins, so the path of this URL plays no part.
    const auto homeURL = *net::URL::URLWithString(home.url("/"));

    std::vector<std::pair<std::string, std::string>> asked;
    net::URLRequest request(*net::URL::URLWithString(home.url("/a")));
    // Asked before each hop with the URL being left and the one proposed; false ends the load. It
    // uses locals by reference, so they must live until the load is over.
    request.setRedirectCheck([&](const net::URL& from, const net::URL& to) {
        asked.emplace_back(from.percentEncodedPath(), to.percentEncodedPath());
        return net::isSameOrigin(to, homeURL);
    });
    Loaded fetched = loadOnWorker(request);
    EXPECT_FALSE(fetched.data);
    ASSERT_TRUE(fetched.error);
    EXPECT_EQ(fetched.error->code(), net::NSURLErrorUnsupportedURL);
    // The hop /a to /b stays at home and is allowed, which shows that the rule is asked again for
    // /b to /c and not just once per load.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"/a", "/b"}, {"/b", "/c"}}));
    EXPECT_TRUE(other.requests().empty());
    // Just /a and /b: the refused target was never contacted.
    EXPECT_EQ(home.requests().size(), 2u);

    // Without a rule the same chain is followed to its end.
    Loaded free = loadOnWorker(net::URLRequest(*net::URL::URLWithString(home.url("/a"))));
    ASSERT_TRUE(free.data) << free.error->localizedDescription();
    EXPECT_EQ(std::string(free.data->begin(), free.data->end()), "elsewhere");
}

TEST(SafeDefaults, ARedirectsOwnBodyCannotHoldTheLoad) {
    LoopbackServer server;
    server.route("/landing", Answer::text(200, "landed"));
    Answer endless = Answer::redirect(302, "/landing");
    endless.chunked = true;
    endless.endless = true;
    // Pieces of 65536 bytes against the cap of 100000 set below: the first fits, and the second
    // brings the total to 131072 and passes it.
    endless.bodyPieces = {std::string(64 * 1024, ' ')};
    server.route("/endless", endless);
    Answer small = Answer::redirect(302, "/landing");
    small.bodyPieces = {"moved"};
    server.route("/small", small);

    net::URLRequest request(*net::URL::URLWithString(server.url("/endless")));
    // The cap counts for the body of a redirect too. Otherwise this load would read for ever and
    // never get to /landing.
    request.setMaximumResponseBodySize(100000);
    Loaded fetched = loadOnWorker(request);
    EXPECT_FALSE(fetched.data);
    ASSERT_TRUE(fetched.error);
    EXPECT_EQ(fetched.error->code(), net::NSURLErrorDataLengthExceedsMaximum);

    Loaded moved = loadOnWorker(net::URLRequest(*net::URL::URLWithString(server.url("/small"))));
    ASSERT_TRUE(moved.data) << moved.error->localizedDescription();
    // The redirect's own "moved" is discarded and does not end up in front of the final body.
    EXPECT_EQ(std::string(moved.data->begin(), moved.data->end()), "landed");
}

}  // namespace
