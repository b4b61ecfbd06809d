/*
 * Drives the theme service's client against the loopback service and checks both ends: the
 * requests the server recorded, and the result, response and error handed to the callback. Each
 * call runs on a worker thread that is joined before its outcome is read. The client reports
 * refused statuses in the "TintraService" domain, while failures of the load itself keep the URL
 * error domain.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/json.h"
#include "platform/net/url_error.h"
#include "testing/services/color_theme_service.h"
#include "themes/client/tintra_service.h"

namespace {

using test_services::ColorThemeService;

// What one callback delivered. calls shows that it came exactly once; with no callback the other
// fields stay empty.
struct Outcome {
    ns::Value result;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    int calls = 0;
};

// The client belongs on a worker thread, as the sync engine's queue runs it.
template <class Call>
Outcome onWorker(Call call) {
    Outcome out;
    // The callback writes to out by reference, so the client has to call it before its method
    // returns. Nothing else is waited for here.
    std::thread worker([&] {
        call([&](const ns::Value& r, const net::HTTPURLResponsePtr& resp, const ns::ErrorPtr& e) {
            out.result = r;
            out.response = resp;
            out.error = e;
            ++out.calls;
        });
    });
    // Joining makes the worker's writes visible to this thread, so Outcome needs no lock.
    worker.join();
    return out;
}

class TintraClient : public ::testing::Test {
protected:
    // Each call gets a new client, so nothing carries over from one request to the next except
    // what the service keeps.
    TintraService client() const { return TintraService(service.baseURL(), "theme-app-key", "theme-token"); }
    ColorThemeService service;
};

TEST_F(TintraClient, RequestsCarryTheirPathsTokenKeyAndBody) {
    service.addTheme("sea", {{0, 0.5, 1}});
    // The start index lies past the single theme, yet the reply still gives the total of 1.
    auto page = onWorker([&](auto done) { client().getThemesWithStartIndexMaxNumber(40, 20, done); });
    EXPECT_EQ(page.calls, 1);
    EXPECT_FALSE(page.error);
    EXPECT_EQ(page.result["totalCount"].integerValue(), 1);
    const std::string body = R"({"name":"x","swatches":[]})";
    auto added = onWorker([&](auto done) { client().addTheme(ns::Data(body.begin(), body.end()), done); });
    EXPECT_FALSE(added.error);
    EXPECT_TRUE(added.result["Location"].stringValue().starts_with("/themes/"));
    // No theme has this number, so the service's 404 arrives as error code 4.
    auto deleted = onWorker([&](auto done) { client().deleteTheme(1234, done); });
    ASSERT_TRUE(deleted.error);
    EXPECT_EQ(deleted.error->code(), 4);

    const auto requests = service.server().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/v2/themes?filter=my_themes&startIndex=40&maxNumber=20");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/v2/themes");
    EXPECT_EQ(requests[1].body, body);
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].header("Content-length"), std::to_string(body.size()));
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].target, "/api/v2/themes/1234");
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("Authorization"), "Bearer theme-token");
        EXPECT_EQ(r.header("X-API-KEY"), "theme-app-key");
    }
    // A GET has no body, so it must not name a content type.
    EXPECT_FALSE(requests[0].header("Content-Type"));
}

// Success depends on the method: 200 for GET and DELETE, 201 for POST. DELETE with 204 is
// therefore an error. Statuses 401, 404 and 500 map to codes 2, 4 and 3, and the other refused
// ones here to 0.
TEST_F(TintraClient, StatusesBecomeTintraServiceErrorsWhateverTheBody) {
    const struct {
        const char* method;
        int status;
        std::string body;
        bool error;
        long code;
    } cases[] = {
        {"GET", 200, R"({"totalCount":0,"themes":[]})", false, 0},
        {"POST", 201, "", false, 0},
        {"DELETE", 200, "", false, 0},
        {"DELETE", 204, "", true, 0},
        {"GET", 401, R"({"error":"expired"})", true, 2},
        {"GET", 401, "expired", true, 2},
        {"GET", 404, "gone", true, 4},
        {"GET", 500, R"({"error":"boom"})", true, 3},
        {"POST", 403, "no", true, 0},
        {"POST", 409, "conflict", true, 0},
        {"DELETE", 500, "boom", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) + " " + c.body);
        const std::string path = std::string(c.method) == "DELETE" ? "/api/v2/themes/7" : "/api/v2/themes";
        // Replaces the answer for this path, so each case sees its own status and body.
        service.server().route(path, test_http::Answer::text(c.status, c.body));
        auto out = onWorker([&](auto done) {
            const std::string m = c.method;
            if (m == "GET") client().getThemesWithStartIndexMaxNumber(0, 20, done);
            else if (m == "POST") client().addTheme(ns::Data{'{', '}'}, done);
            else client().deleteTheme(7, done);
        });
        EXPECT_EQ(out.calls, 1);
        ASSERT_TRUE(out.response);
        EXPECT_EQ(out.response->statusCode(), c.status);
        ASSERT_EQ(static_cast<bool>(out.error), c.error);
        if (c.error) {
            EXPECT_EQ(out.error->domain(), "TintraService");
            EXPECT_EQ(out.error->code(), c.code);
            // The description is the raw reply, even when it is JSON, and is empty for the 204
            // case.
            EXPECT_EQ(out.error->localizedDescription(), c.body);
            if (std::string(c.method) == "GET") {
                EXPECT_TRUE(out.result.isNull()) << "an error reply is no result";
            }
        }
    }
}

TEST_F(TintraClient, ABodyThatIsNotJSONAWrongKeyAndARefusedPortGiveNoResult) {
    TintraService wrongKey(service.baseURL(), "other-key", "theme-token");
    auto refusedKey = onWorker([&](auto done) { wrongKey.getThemesWithStartIndexMaxNumber(0, 20, done); });
    ASSERT_TRUE(refusedKey.error);
    EXPECT_EQ(refusedKey.error->code(), 2);

    service.server().route("/api/v2/themes", test_http::Answer::text(200, "<html>"));
    auto notJSON = onWorker([&](auto done) { client().getThemesWithStartIndexMaxNumber(0, 20, done); });
    EXPECT_TRUE(notJSON.result.isNull());
    // A 200 that cannot be read is no error at this level. Callers must check for a null result
    // themselves, as the sync operation does when it reports such a page with code 2.
    EXPECT_FALSE(notJSON.error);

    // Nothing listens on this port, so there is no status to map and the error comes from the
    // load.
    TintraService nowhere("http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/api/v2/",
                          "k", "t");
    auto refused = onWorker([&](auto done) { nowhere.deleteTheme(1, done); });
    EXPECT_EQ(refused.calls, 1);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), std::string(ns::NSURLErrorDomain));
    EXPECT_TRUE(refused.result.isNull());

}

// Nine megabytes of spaces are not JSON, which alone would give a null result without an error, as
// in the test above. The error therefore shows that the size limit stopped the load.
TEST_F(TintraClient, RepliesBeyondEightMegabytesFailTheLoad) {
    service.server().route("/api/v2/themes", test_http::Answer::text(200, std::string(9 * 1024 * 1024, ' ')));
    auto out = onWorker([&](auto done) { client().getThemesWithStartIndexMaxNumber(0, 20, done); });
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->domain(), std::string(ns::NSURLErrorDomain));
}

}  // namespace
