/*
 * Builds the addresses of several grants for one service environment and takes them apart again,
 * by comparing raw text and by decoding the query into a map. Comparing a whole map, or its whole
 * key set, makes a surplus parameter fail a test just as a missing one does. Most grants here get
 * a null web view, because a redirect URI given to the constructor is enough to compose an
 * address. The last test uses a real view, since there the redirect address has to come from the
 * listener that the view opens.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "identity/tvex_grant.h"
#include "platform/net/url.h"
#include "testing/http_server/key_value_service.h"

namespace {

// Ends without a slash, because the expected addresses are formed by appending "/authorize?",
// "/token" and the like straight to it.
const std::string kE = "https://ims.example.com/qis";

// The query of a URL decoded by the service double's own decoder, an oracle independent of the client's.
std::map<std::string, std::string> queryOf(const std::string& text) {
    // Text that doesn't parse records a failure and yields an empty map. An address that parses
    // but has no query also yields an empty map, without a failure here; the caller then notices
    // through its map comparison or through at(), which throws on a missing key.
    auto url = net::URL::URLWithString(text);
    EXPECT_TRUE(url) << text;
    return url && url->query() ? test_http::KeyValueService::formFields(*url->query()) : std::map<std::string, std::string>();
}

// Lets the logout test pin down exactly which parameters are sent, while it compares their values
// one at a time.
std::set<std::string> keysOf(const std::map<std::string, std::string>& fields) {
    std::set<std::string> keys;
    for (const auto& [key, value] : fields) keys.insert(key);
    return keys;
}

TEST(GrantURLs, SignInPagesCarryTheirParametersOnly) {
    struct Case {
        const char* name;
        std::shared_ptr<TVEXGrantProtocol> grant;
        std::map<std::string, std::string> expected;
    };
    // The first case passes empty strings for scope and state and expects neither key, so an empty
    // value is left out of the query and not sent as "scope=". The third shows that an entry of
    // the extra dictionary replaces a parameter the grant would set itself: "code" becomes
    // "id_token", still under a single key.
    const std::vector<Case> cases = {
        {"code grant without scope or state",
         std::make_shared<TVEXAuthorizationCodeGrant>(nullptr, "cid", "secret", "https://r.example/cb", "", "",
                                                      ns::Dictionary{{"locale", "fr_FR"}}),
         {{"response_type", "code"}, {"client_id", "cid"}, {"redirect_uri", "https://r.example/cb"}, {"locale", "fr_FR"}}},
        {"code grant with scope and state",
         std::make_shared<TVEXAuthorizationCodeGrant>(nullptr, "cid", "secret", "https://r.example/cb", "openid", "xyz"),
         {{"response_type", "code"}, {"client_id", "cid"}, {"redirect_uri", "https://r.example/cb"}, {"scope", "openid"},
          {"state", "xyz"}}},
        {"a query parameter named response_type wins",
         std::make_shared<TVEXAuthorizationCodeGrant>(nullptr, "cid", "secret", "https://r.example/cb", "", "",
                                                      ns::Dictionary{{"response_type", "id_token"}}),
         {{"response_type", "id_token"}, {"client_id", "cid"}, {"redirect_uri", "https://r.example/cb"}}},
        {"implicit grant",
         std::make_shared<TVEXImplicitGrant>(nullptr, "cid", "https://r.example/cb", "openid"),
         {{"response_type", "token"}, {"client_id", "cid"}, {"redirect_uri", "https://r.example/cb"}, {"scope", "openid"}}},
        {"device grant carries the device, never the secret",
         std::make_shared<TVEXDeviceTokenGrant>(nullptr, "dev 1", "Ada's desk", "cid", "secret", "https://r.example/cb"),
         {{"response_type", "device"}, {"device_id", "dev 1"}, {"device_name", "Ada's desk"}, {"client_id", "cid"},
          {"redirect_uri", "https://r.example/cb"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = c.grant->getAuthURLForEnvironment(kE);
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with"; otherwise it returns npos.
        EXPECT_EQ(url.rfind(kE + "/authorize?", 0), 0u) << url;
        EXPECT_EQ(queryOf(url), c.expected);
        // Searches the whole address for the literal used as the client secret, so a parameter
        // name such as client_secret would be caught as well as the value.
        EXPECT_EQ(url.find("secret"), std::string::npos);
    }
    // This grant is given the user's name and password directly, so it has no sign-in page and
    // answers with an empty address.
    TVEXResourceOwnerCredentialsGrant owner("cid", "secret", "ada", "pw", "", "openid");
    EXPECT_EQ(owner.getAuthURLForEnvironment(kE), "");
}

TEST(GrantURLs, ASignInsStateTakesThePlaceOfTheGrantsAndNoParameterReplacesIt) {
    // Three values compete for one key: "xyz" from the grant, "from-a-parameter" from the
    // dictionary and "fresh" from the call. The call's value wins, then the grant's. State is thus
    // an exception to the rule that a dictionary entry replaces the grant's parameter, while an
    // unrelated entry such as locale still gets through.
    TVEXAuthorizationCodeGrant grant(nullptr, "cid", "secret", "https://r.example/cb", "openid", "xyz",
                                     ns::Dictionary{{"state", "from-a-parameter"}, {"locale", "fr_FR"}});
    EXPECT_EQ(queryOf(grant.getAuthURLForEnvironmentWithState(kE, "fresh")).at("state"), "fresh");
    EXPECT_EQ(queryOf(grant.getAuthURLForEnvironmentWithState(kE, "fresh")).at("locale"), "fr_FR");
    EXPECT_EQ(queryOf(grant.getAuthURLForEnvironment(kE)).at("state"), "xyz");
    TVEXDeviceTokenGrant device(nullptr, "dev", "Desk", "cid", "secret", "https://r.example/cb", "openid", "xyz");
    EXPECT_EQ(queryOf(device.getAuthURLForEnvironmentWithState(kE, "fresh")).at("state"), "fresh");
}

TEST(GrantURLs, ValuesAreEscapedSoNoneSplitsTheQuery) {
    // Each value holds characters with a meaning in a URL. Unescaped, the client id would end at
    // "c id" and add a parameter x with value 1, and the "#" would start a fragment and cut the
    // state down to "s/t".
    TVEXAuthorizationCodeGrant grant(nullptr, "c id&x=1", "secret", "https://r.example/a/b?c=d", "openid profile", "s/t#u");
    const std::string url = grant.getAuthURLForEnvironment(kE);
    const std::string query = url.substr(url.find('?') + 1);
    // The raw text is checked too, because decoding alone can't tell whether a space was written
    // as "+" or as "%20".
    EXPECT_NE(query.find("scope=openid+profile"), std::string::npos) << query;
    EXPECT_NE(query.find("client_id=c+id%26x%3D1"), std::string::npos) << query;
    EXPECT_NE(query.find("redirect_uri=https%3A%2F%2Fr.example%2Fa%2Fb%3Fc%3Dd"), std::string::npos) << query;
    EXPECT_EQ(query.find('#'), std::string::npos);
    EXPECT_EQ(queryOf(url).at("state"), "s/t#u");

    // Any bytes at all come back as they went in.
    std::mt19937 random(7);
    // The generator's seed is fixed, so the same 200 values come up on each run and a failure can
    // be repeated.
    for (int round = 0; round < 200; ++round) {
        std::string value;
        const int length = static_cast<int>(random() % 12);
        // The remainder is 0 to 254, so adding 1 gives bytes 1 to 255: no NUL, but plenty of
        // sequences that aren't valid UTF-8.
        for (int i = 0; i < length; ++i) value += static_cast<char>(1 + random() % 255);
        TVEXAuthorizationCodeGrant g(nullptr, "cid", "secret", "https://r.example/cb", value, "", ns::Dictionary{{"q", value}});
        auto fields = queryOf(g.getAuthURLForEnvironment(kE));
        ASSERT_EQ(fields["q"], value);
        // An empty scope is left out of the query, so there is something to compare only when the
        // value has content.
        if (!value.empty()) { ASSERT_EQ(fields["scope"], value); }
    }
}

TEST(GrantURLs, TokenLogoutAndJumpEndpoints) {
    TVEXAuthorizationCodeGrant code(nullptr, "cid", "se&cret", "https://r.example/cb");
    TVEXImplicitGrant implicit(nullptr, "cid", "https://r.example/cb?x=1");
    EXPECT_EQ(code.getTokenURLForEnvironment(kE), kE + "/token");
    EXPECT_EQ(code.getJumpURLForEnvironment(kE), kE + "/jumptoken/v1");
    EXPECT_EQ(implicit.getTokenURLForEnvironment(kE), kE + "/token");

    // Without escaping, "&" would split this token, "#" would cut off the rest, and the space and
    // the plus could be taken for each other.
    const std::string token = "to&ken#frag=1 +x";
    const std::string codeLogout = code.getLogoutURLForEnvironment(kE, token);
    EXPECT_EQ(codeLogout.rfind(kE + "/logout/v1?", 0), 0u);
    EXPECT_EQ(codeLogout.find('#'), std::string::npos);
    const auto codeFields = queryOf(codeLogout);
    // The code grant identifies the client at logout by id and secret. The implicit grant, which
    // was given no secret, sends its redirect URI instead; the two key sets share only the access
    // token.
    EXPECT_EQ(keysOf(codeFields), (std::set<std::string>{"access_token", "client_id", "client_secret"}));
    EXPECT_EQ(codeFields.at("access_token"), token);
    EXPECT_EQ(codeFields.at("client_secret"), "se&cret");

    const auto implicitFields = queryOf(implicit.getLogoutURLForEnvironment(kE, token));
    EXPECT_EQ(keysOf(implicitFields), (std::set<std::string>{"access_token", "redirect_uri"}));
    EXPECT_EQ(implicitFields.at("redirect_uri"), "https://r.example/cb?x=1");
    EXPECT_EQ(implicitFields.at("access_token"), token);
}

TEST(GrantURLs, AGrantWithoutARedirectOfItsOwnEndsAtItsWebViewsListener) {
    auto webView = ui::WebView::make();
    TVEXAuthorizationCodeGrant grant(webView, "cid", "secret", "");
    // The grant was built before the listener existed, yet it reports this address. It must
    // therefore ask the view when redirectURI() is called, not keep what the view had at
    // construction.
    const std::string first = webView->openRedirectListener();
    ASSERT_EQ(first.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(grant.redirectURI(), first);
    EXPECT_EQ(queryOf(grant.getAuthURLForEnvironment(kE)).at("redirect_uri"), first);
    // Each sign-in has its own address.
    const std::string second = webView->openRedirectListener();
    EXPECT_NE(second, first);
    EXPECT_EQ(grant.redirectURI(), second);
    // Stopping the view doesn't clear the address: the grant goes on naming the last listener's.
    webView->stopLoading();
    EXPECT_EQ(grant.redirectURI(), second);
    // A grant's own redirect URI is kept as given.
    TVEXAuthorizationCodeGrant fixed(webView, "cid", "secret", "https://r.example/cb");
    EXPECT_EQ(fixed.redirectURI(), "https://r.example/cb");
}

}  // namespace
