/*
 * Checks the cookie store in two ways: fed directly with Set-Cookie values and asked which cookies
 * apply to a URL, and filled by a real HTTP answer from a loopback server. The first test builds
 * its own store, while the second uses the process-wide shared one and so empties it before and
 * after. Both compare through a helper that flattens the matching cookies to "name=value" in the
 * order the store gives them, so order is part of what is checked.
 */
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/net/asynchronous_request.h"
#include "platform/net/http_cookie_storage.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

// The parse result is dereferenced unchecked, so the text must be a URL that parses.
net::URL cookieURL(const std::string& text) { return *net::URL::URLWithString(text); }

std::vector<std::string> cookieNamesFor(const net::HTTPCookieStorage& storage, const std::string& url) {
    std::vector<std::string> names;
    for (const auto& cookie : storage.cookiesForURL(cookieURL(url))) names.push_back(cookie.name + "=" + cookie.value);
    return names;
}

TEST(HTTPCookieStorageTest, CookiesApplyToTheirHostPathAndScheme) {
    net::HTTPCookieStorage storage;
    const auto from = cookieURL("https://www.example.com/m2/client/ubox/raw?x=1");
    // Without a Path attribute the path is that of the request up to its last slash. It then
    // covers .../ubox/raw but not .../uboxes, because a match has to end at a path segment.
    storage.setCookieFromHeaderValue("folder=1", from);                                        // path /m2/client/ubox
    storage.setCookieFromHeaderValue("root=2; Path=/", from);
    // A Domain cookie also goes to example.com and its subdomains. The suffix must start at a dot,
    // so badexample.com gets nothing.
    storage.setCookieFromHeaderValue("domain=3; Domain=.example.com; Path=/", from);
    storage.setCookieFromHeaderValue("secure=4; Path=/; Secure; HttpOnly", from);
    storage.setCookieFromHeaderValue("foreign=5; Domain=other.com; Path=/", from);            // refused
    storage.setCookieFromHeaderValue("novalue", from);                                         // refused
    // Same name, host and path as root=2. The lists below expect root=6 after secure=4, so the new
    // cookie goes to the end instead of taking the old place.
    storage.setCookieFromHeaderValue("root=6; Path=/", from);                                  // replaces root=2
    const struct {
        const char* url;
        std::vector<std::string> names;
    } cases[] = {
        {"https://www.example.com/m2/client/ubox/raw", {"folder=1", "domain=3", "secure=4", "root=6"}},
        {"https://www.example.com/m2/client/uboxes", {"domain=3", "secure=4", "root=6"}},
        {"http://www.example.com/", {"domain=3", "root=6"}},
        {"https://api.example.com/", {"domain=3"}},
        {"https://example.com/", {"domain=3"}},
        {"https://badexample.com/", {}},
        {"https://other.com/", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cookieNamesFor(storage, c.url), c.names) << c.url;

    // Max-Age=0 expires the cookie at once. Path=/ has to be repeated, since a cookie with another
    // path would be a different one and leave root=6 in place.
    storage.setCookieFromHeaderValue("root=gone; Path=/; Max-Age=0", from);
    EXPECT_EQ(cookieNamesFor(storage, "http://www.example.com/"), (std::vector<std::string>{"domain=3"}));
    // This URL is secure and deep enough to match all three cookies left (folder, domain, secure),
    // so deleting what it returns must empty the store.
    for (const auto& cookie : storage.cookiesForURL(cookieURL("https://www.example.com/m2/client/ubox/raw")))
        storage.deleteCookie(cookie);
    EXPECT_TRUE(storage.cookies().empty());
}

TEST(HTTPCookieStorageTest, AnswersFillTheSharedStore) {
    auto storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    storage->removeAllCookiesForTesting();
    test_http::LoopbackServer server;
    server.route("/set", test_http::Answer::text(200, "ok", {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; Path=/"}}));
    bool done = false;
    int status = 0;
    std::string body;
    net::sendAsynchronousRequest(net::URLRequest(cookieURL(server.url("/set"))),
                                 [&](const net::HTTPURLResponsePtr& response, const ns::Data& data, const ns::ErrorPtr&) {
                                     status = response ? response->statusCode() : 0;
                                     body.assign(data.begin(), data.end());
                                     done = true;
                                 });
    // The callback writes to locals by reference, so the test must not go on before it has run.
    ns::RunLoop::main().runUntil([&] { return done; });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "ok");
    // The callback never touches the store: the load itself filed both cookies, and Path=/ makes
    // them apply to a path other than /set.
    EXPECT_EQ(cookieNamesFor(*storage, server.url("/other")), (std::vector<std::string>{"a=1", "b=2"}));
    storage->removeAllCookiesForTesting();
}

}  // namespace
