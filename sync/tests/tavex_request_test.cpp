// The cloud file system's connection and request routine against the cloud double: the "/api/" prefix and
// path escaping, bearer and password authorization, the mapping of failed answers, and how connections
// wait for and refuse an empty id cache.

#include <gtest/gtest.h>

#include "sync/tavex_settings.h"
#include "sync/tests/tavex_fixture.h"

namespace tse::testing {
namespace {

using synckit::SibHttpTxn;
using synckit::SibTermErr;

// Checks what a request looks like on the wire, how a failed answer becomes an error code and
// text, and when a connection may open at all. get() sends one GET through TavexRequest on a
// thread of its own and can hand back the transaction for its status. Both connecting and
// requesting depend on the shared id cache: it has to be filled first, so tests with working
// requests begin with populated(), while the tests of waiting and of an empty cache set its
// population state by hand under its lock.
class TavexRequestTest : public TavexTest {
protected:
    bool get(TavexFS& fs, const std::string& path, SibTermErr* error, SibHttpTxn* txn = nullptr) {
        SibHttpTxn local;
        SibHttpTxn& used = txn ? *txn : local;
        return offMain([&] { return fs.TavexRequest(used, "GET", path, nullptr, error, true); });
    }

    // The password argument changes what the client sends; the double goes on expecting pw&1 x, so
    // passing another one produces a refusal.
    synckit::GsConnectInfo passwordLogin(const std::string& password = "pw&1 x") {
        cloud.setPasswordLogin("ada@example.com", "pw&1 x", kClientSecret);
        auto info = connectInfo(true, "ada@example.com");
        info.password = password;
        return info;
    }
};

TEST_F(TavexRequestTest, PathsGetTheApiPrefixUnlessTheyHaveItAndAreEscaped) {
    auto fs = populated();
    struct Row {
        const char* path;
        const char* sent;
    };
    // The prefix is recognized in either case but needs its leading slash, so api/x becomes
    // /api/api/x. Existing escapes stay as they are: %20 doesn't turn into %2520, and the query's
    // ?, & and = are kept. Bytes outside ASCII are escaped one by one, C3 A9 as %C3%A9.
    for (const Row& row : std::vector<Row>{{"sync/index", "/api/sync/index"},
                                           {"/API/sync/index", "/API/sync/index"},
                                           {"/aPi/x", "/aPi/x"},
                                           {"api/x", "/api/api/x"},
                                           {"sync/a b\"c", "/api/sync/a%20b%22c"},
                                           {"sync/caf\xC3\xA9", "/api/sync/caf%C3%A9"},
                                           {"sync/[x]{y}", "/api/sync/%5Bx%5D%7By%7D"},
                                           {"sync/already%20escaped", "/api/sync/already%20escaped"},
                                           {"sync/x?name=a%2Fb&directory=id1", "/api/sync/x?name=a%2Fb&directory=id1"}}) {
        SCOPED_TRACE(row.path);
        // The result of the call is ignored, as the double need not know these paths; what counts
        // is the target it received.
        SibTermErr error;
        get(*fs, row.path, &error);
        auto requests = cloud.server().requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().target, row.sent);
        EXPECT_EQ(requests.back().header("Authorization"), "Bearer token-1");
        EXPECT_EQ(requests.back().header("Accept"), "*/*");
    }
}

TEST_F(TavexRequestTest, APasswordLoginFetchesOneTokenPerConnectionAndAnotherAfterA401) {
    auto fs = populated(passwordLogin());
    SibTermErr error;
    EXPECT_TRUE(get(*fs, "sync/index", &error)) << error.text;
    EXPECT_TRUE(get(*fs, "sync/index", &error)) << error.text;
    auto grants = requestsTo("/qis/token");
    // One grant serves the population and both requests, as the token is kept with the connection.
    ASSERT_EQ(grants.size(), 1u);
    const std::string& form = grants[0].body;
    EXPECT_NE(form.find("grant_type=password&client_id=BckkXzphXavydaONN3&client_secret="), std::string::npos) << form;
    // Unescaped, the & in pw&1 x would end the password field; it goes out as %26 and the space as
    // %20.
    EXPECT_NE(form.find("&username=ada%40example.com&password=pw%261%20x&scope=openid,skyvault"), std::string::npos) << form;
    EXPECT_EQ(grants[0].header("Content-Type"), "application/x-www-form-urlencoded");

    // The service expires the token: one more grant, and the request goes through.
    cloud.setToken("token-2");
    // The double now refuses token-1 with a 401; the request gets a new token and is repeated, so
    // the caller sees a success.
    EXPECT_TRUE(get(*fs, "sync/index", &error)) << error.text;
    EXPECT_EQ(requestsTo("/qis/token").size(), 2u);
    EXPECT_EQ(cloud.server().requests().back().header("Authorization"), "Bearer token-2");

    // Nothing secret reached the kit log or an error text.
    const std::string log = kitLog();
    // The password is searched for both raw and escaped, since the form carries the escaped
    // spelling.
    for (const std::string secret : {"pw&1", "pw%261", "token-1", "token-2", kClientSecret}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(TavexRequestTest, TokenGrantFailures) {
    {
        SCOPED_TRACE("a refused password");
        // This bearer connection is there to fill the cache; the connection under test would
        // otherwise be refused as it connects.
        auto fs = populated();
        TavexFS other;
        auto info = passwordLogin("wrong");
        info.longPoll = false;
        SibTermErr error;
        // Connecting succeeds even with a wrong password, as no token is asked for until the first
        // request.
        ASSERT_TRUE(other.ConnectFS(info, nullptr, &error)) << error.text;
        EXPECT_FALSE(get(other, "sync/index", &error));
        EXPECT_EQ(error.code, 7);
        EXPECT_EQ(error.text, "invalid_grant");
    }
    {
        SCOPED_TRACE("no client secret");
        writeBundle("");
        // The cache is global and still filled from the block above, so this connection opens
        // although that block's file system is gone.
        TavexFS other;
        auto info = passwordLogin();
        info.longPoll = false;
        SibTermErr error;
        ASSERT_TRUE(other.ConnectFS(info, nullptr, &error)) << error.text;
        EXPECT_FALSE(get(other, "sync/index", &error));
        EXPECT_EQ(error.code, 5);
        EXPECT_EQ(error.text, "No client secret is configured for the password grant");
        // Still the one grant of the block above: this failure came before a token request went
        // out.
        EXPECT_EQ(requestsTo("/qis/token").size(), 1u);
        // The bearer mode needs no secret.
        TavexFS bearer;
        ASSERT_TRUE(bearer.ConnectFS(connectInfo(false), nullptr, &error));
        EXPECT_TRUE(get(bearer, "sync/index", &error)) << error.text;
    }
}

TEST_F(TavexRequestTest, FailedAnswersMapToTheAdaptersCodes) {
    auto fs = populated();
    const test_http::HeaderFields json{{"Content-Type", "application/json"}};
    struct Row {
        const char* what;
        test_http::Answer answer;
        int code;
        int status;
        const char* has;
        const char* hasNot;
    };
    // Promises 100 bytes but is cut after the 4 of part. The double must not add a matching length
    // of its own, or the body would count as complete.
    test_http::Answer cut = test_http::Answer::text(200, "partial body", {});
    cut.bodyPieces = {"part"};
    cut.headers.emplace_back("Content-Length", "100");
    cut.addContentLength = false;
    cut.cutAfterPieces = 1;
    // A 403 with the text exceeded quota is turned into code 8 and status 507, so a full account
    // can be told from a refusal. An error field is unwrapped from JSON that parses; {bad is shown
    // as it came.
    std::vector<Row> rows{
        {"404", test_http::Answer::text(404, "nope"), 7, 404, ": nope", "Sync API"},
        {"403 with a JSON error", test_http::Answer::text(403, R"({"error":"forbidden thing"})", json), 7, 403,
         ": Sync API says: forbidden thing", "{\"error\""},
        {"403 quota", test_http::Answer::text(403, "exceeded quota"), 8, 507, ": exceeded quota", "Sync API"},
        {"403 malformed JSON", test_http::Answer::text(403, "{bad", json), 7, 403, ": {bad", "Sync API"},
        {"409", test_http::Answer::text(409, "conflict"), 7, 409, ": conflict", "Sync API"},
        {"500", test_http::Answer::text(500, "boom"), 7, 500, ": boom", "Sync API"},
        {"a cut connection", cut, 4, 200, "", "Sync API"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        cloud.answerNext({row.answer});
        SibTermErr error;
        SibHttpTxn txn;
        EXPECT_FALSE(get(*fs, "sync/files/x", &error, &txn));
        EXPECT_EQ(error.code, row.code) << error.text;
        EXPECT_EQ(txn.GetStatus(), row.status);
        EXPECT_NE(error.text.find(row.has), std::string::npos) << error.text;
        EXPECT_EQ(error.text.find(row.hasNot), std::string::npos) << error.text;
    }
    // An expired token in bearer mode is an authentication failure.
    cloud.setToken("other");
    SibTermErr error;
    // A bearer connection has no password to get another token with, so the 401 reaches the caller
    // as code 2.
    EXPECT_FALSE(get(*fs, "sync/index", &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_NE(error.text.find(": Sync API says: invalid token"), std::string::npos) << error.text;
}

TEST_F(TavexRequestTest, ConnectionsCheckTheirAddressAndWaitForThePopulation) {
    struct Row {
        const char* what;
        std::string url;
        std::string user;
        int code;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{
             {"a path after the host", accountUrl() + "/folder", "t", 5, "Root directory is not root of Hub account; URI path must be empty"},
             {"an empty user", accountUrl(), "", 5, "Empty UserID"},
             {"another scheme", "https://127.0.0.1", "t", 5, "URL scheme is not tsvf"}}) {
        SCOPED_TRACE(row.what);
        // Clears the population error the row before left, so the check at the end sees this row's
        // own.
        resetCache();
        TavexFS fs;
        synckit::GsConnectInfo info;
        info.url = row.url;
        info.user = row.user;
        info.longPoll = true;
        SibTermErr error;
        EXPECT_FALSE(fs.ConnectFS(info, nullptr, &error));
        EXPECT_EQ(error.code, row.code);
        EXPECT_EQ(error.text, row.text);
        EXPECT_FALSE(fs.IsConnected());
        // The failed long-poll connection ends its population, with its error for the others.
        std::lock_guard lock(g_TavexFileList.Lock());
        EXPECT_FALSE(g_TavexFileList.populationInProgress);
        EXPECT_EQ(g_TavexFileList.populationErrorCode, row.code);
    }

    resetCache();
    TavexFS waiting;
    SibTermErr error;
    EXPECT_FALSE(waiting.ConnectFS(connectInfo(false), nullptr, &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "Cache is empty and no error set");
    {
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationErrorCode = 7;
        g_TavexFileList.populationErrorText = "Registration ID not found";
    }
    // The code left by the population is passed on unchanged, and its text gets the prefix Cache
    // is empty.
    EXPECT_FALSE(waiting.ConnectFS(connectInfo(false), nullptr, &error));
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(error.text, "Cache is empty: Registration ID not found");

    // While a population runs, a connection waits; a stop request ends the wait.
    {
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = true;
    }
    synckit::ICopyProgress progress;
    // Set before connecting: nothing in this test ends the population, so the stop is what lets
    // the call return.
    progress.cbSetStop();
    error.clear();
    EXPECT_FALSE(waiting.ConnectFS(connectInfo(false), &progress, &error));
    EXPECT_EQ(error.code, 10);

    // Requests refuse an empty cache.
    SibHttpTxn txn;
    EXPECT_FALSE(waiting.TavexRequest(txn, "GET", "sync/index", nullptr, &error, true));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.text, "ERROR: cache is empty");
    EXPECT_TRUE(cloud.server().requests().empty());
}

TEST_F(TavexRequestTest, AConnectionWaitingForThePopulationGoesOnWhenItEnds) {
    auto fs = populated();
    {
        // The cache is already filled, so the flag alone holds the connection back.
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = true;
    }
    SibTermErr error;
    bool connected = false;
    std::thread connecting([&] {
        TavexFS other;
        connected = other.ConnectFS(connectInfo(false), nullptr, &error);
    });
    {
        // Whether the thread is already waiting or has yet to start, it finds the flag cleared and
        // connects; the result is the same.
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = false;
    }
    connecting.join();
    EXPECT_TRUE(connected) << error.text;
}

TEST_F(TavexRequestTest, PropertiesOfTheFileSystem) {
    TavexFS fs;
    struct Row {
        int property;
        const char* text;
    };
    // Property 4 depends on the state: Disconnected here, and Tavex Cloud for the connected one
    // below.
    for (const Row& row : std::vector<Row>{{0, "Tavex Cloud"}, {1, "tsvf://"}, {2, "*<>:|\\/"}, {3, ""}, {4, "Disconnected"},
                                           {133, "Username"}, {134, "Password"}, {135, ""}}) {
        EXPECT_EQ(fs.GetStr(row.property), row.text) << row.property;
    }
    for (int property : {28, 30, 32, 39, 100, 104, 107, 108, 110, 112, 116, 117, 118, 119, 130, 132}) {
        EXPECT_TRUE(fs.GetBool(property)) << property;
    }
    for (int property : {0, 1, 20, 29, 109, 131, 200}) EXPECT_FALSE(fs.GetBool(property)) << property;
    EXPECT_EQ(fs.GetDefaultPort(), 443);
    auto connected = populated();
    EXPECT_EQ(connected->GetStr(4), "Tavex Cloud");
    // The server name leaves out the port, while the listed host below includes it.
    EXPECT_EQ(connected->GetServer(), "tsvf://127.0.0.1");
    std::vector<TavexServerEntry> servers;
    std::string text;
    EXPECT_TRUE(fs.ListServers(connectInfo(false), &servers, nullptr, &text));
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].host, "127.0.0.1:" + std::to_string(cloud.server().port()));
    EXPECT_NE(dynamic_cast<TavexFS*>(fs.Clone().get()), nullptr);
}

}  // namespace
}  // namespace tse::testing
