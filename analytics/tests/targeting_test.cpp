/*
 * Runs targeting requests end to end against a local targeting service and checks the query it
 * received, the content handed back and the log lines written. The fixture points the
 * configuration at that service and clears cookies and persistent parameters around each test,
 * since these outlive a single request. A test builds a request, load() runs the main run loop
 * until the callback has come, and lastQuery() then gives what the server saw. Tests that change
 * the configuration halfway also drop the shared config instance, so that the new settings are
 * read.
 */
#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_target.h"
#include "analytics/tvx_target_parameters.h"
#include "platform/net/http_cookie_storage.h"
#include "testing/services/targeting/targeting_service.h"

namespace {

using test_services::TargetingService;

// service_ is a member, so it is constructed before SetUp() puts its suffix into the configuration
// and is destroyed only after TearDown().
class TargetingTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        resetTargeting();
        // The loopback client code together with ssl off gives plain http URLs, which the local
        // service can answer.
        useConfig({{"ssl", ns::Value(false)}, {"privacyDefault", ns::Value("optedin")}},
                  {{"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("127.0.0.1")},
                                                       {"timeout", ns::Value(30)},
                                                       {"domainSuffix", ns::Value(service_.suffix())}})}});
        enableDebugLogging();
    }
    void TearDown() override {
        resetTargeting();
        AnalyticsTest::TearDown();
    }
    // Called from both SetUp() and TearDown(), so neither leftovers of an earlier test nor those
    // of this one can change a query.
    static void resetTargeting() {
        TVXTargetResetForTesting();
        TVXTargetResetPersistentParametersForTesting();
        net::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookiesForTesting();
    }

    // The content the callback got (on the main thread).
    std::optional<std::string> load(const TVXTargetLocationRequest& request) {
        // A flag of its own marks the answer, because the content may itself be nullopt. The
        // callback writes to these locals by reference, so the function has to stay here until it
        // has run.
        bool answered = false;
        std::optional<std::string> content;
        TVXTargetLoadRequest(request, [&](const std::optional<std::string>& c) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            content = c;
            answered = true;
        });
        ns::RunLoop::main().runUntil([&] { return answered; });
        return content;
    }

    // The default content differs from the service's "offer", so a test can tell a real answer
    // from the fallback.
    static TVXTargetLocationRequest request(const std::string& name, const ns::Dictionary& parameters = {}) {
        return TVXTargetCreateRequestWithDefaultContentAndParameters(name, std::string("default"), parameters);
    }

    std::string lastQuery() {
        auto queries = service_.queries();
        return queries.empty() ? "" : queries.back();
    }

    // The stamp is the test clock cut to whole seconds, so the clock must not be moved between the
    // load and this call.
    std::string expectedStart() const {
        return "mboxContentType=text%2Fplain%3Bcharset%3Dutf-8&t=" + std::to_string(static_cast<long long>(clock_->now())) +
               "&mboxDefault=%2Fimages%2Flog.gif";
    }

    TargetingService service_;
};

TEST_F(TargetingTest, TheURLCarriesTheRequestThenTheLifecycleThenThePersistentParameters) {
    TVXTargetAddPersitentParameter("zone", "a b");
    EXPECT_EQ(load(request("front page", {{"a", ns::Value("1 2")}, {"n", ns::Value(5)}, {"x&y", ns::Value("=")}})),
              "offer");
    // Names and values are both percent-encoded, so the key "x&y" becomes x%26y and its value "="
    // becomes %3D. The numeric parameter n does not appear at all: only the string values are
    // carried.
    EXPECT_EQ(lastQuery(), expectedStart() + "&mbox=front%20page&a=1%202&x%26y=%3D&a.ltv.amount=0&zone=a%20b");
    EXPECT_EQ(logCount("TVXMobile Debug: Target - LocationRequest (front page) Result: offer"), 1u);

    // The persistent parameter is still there on a second request, and a name holding "&" and "="
    // cannot break out of its own pair.
    EXPECT_EQ(TVXTargetGetURLRequestString(request("a&b=c")),
              "http://127.0.0.1" + service_.suffix() + "/m2/127.0.0.1/ubox/raw?" + expectedStart() +
                  "&mbox=a%26b%3Dc&a.ltv.amount=0&zone=a%20b");
}

TEST_F(TargetingTest, TheSessionGoesAlongOnlyWithBothCookies) {
    // Each setting is loaded twice: the first answer sets the cookies, and only the second request
    // can carry them.
    service_.setCookies(TargetingService::Cookies::VisitorOnly);
    load(request("box"));
    load(request("box"));
    EXPECT_EQ(lastQuery().find("mboxSession"), std::string::npos);
    service_.setCookies(TargetingService::Cookies::Both);
    load(request("box"));
    load(request("box"));
    EXPECT_EQ(lastQuery(), expectedStart() + "&mboxSession=session-1&mboxPC=visitor-1&mboxXDomain=disabled&mbox=box" +
                               "&a.ltv.amount=0");
    TVXTargetClearCookies();
    EXPECT_TRUE(net::HTTPCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
    service_.setCookies(TargetingService::Cookies::None);
    load(request("box"));
    EXPECT_EQ(lastQuery().find("mboxSession"), std::string::npos);
}

TEST_F(TargetingTest, OrderConfirmationsLetTheCallersParametersWin) {
    // The order id is given twice, as "7" and as "8" in the parameters, and "8" is kept. The
    // argument passed as nullopt leaves no key behind, hence exactly two entries.
    auto order = TVXTargetCreateRequestWithOrderConfirm(std::string("confirm"), std::string("7"), std::string("9.50"),
                                                        std::nullopt, ns::Dictionary{{"orderId", ns::Value("8")}});
    EXPECT_FALSE(order.defaultContent);
    EXPECT_EQ(order.parameters, (ns::Dictionary{{"orderId", ns::Value("8")}, {"orderTotal", ns::Value("9.50")}}));
    load(order);
    EXPECT_NE(lastQuery().find("&mbox=confirm&orderId=8&orderTotal=9.50&"), std::string::npos) << lastQuery();
}

TEST_F(TargetingTest, AnswersWithoutContentGiveTheDefault) {
    const struct {
        TargetingService::Body body;
        const char* what;
    } cases[] = {{TargetingService::Body::Blank, "blank"}, {TargetingService::Body::NotUTF8, "not UTF-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service_.answerWith(c.body);
        // Both cases write the same text, so the count is taken before each load and must grow by
        // exactly one.
        std::size_t warnings = logCount("TVXMobile Warning: Target - LocationRequest (box) response was blank.");
        EXPECT_EQ(load(request("box")), "default");
        EXPECT_EQ(logCount("TVXMobile Warning: Target - LocationRequest (box) response was blank."), warnings + 1);
    }
    // Without a callback nothing is said.
    std::size_t before = service_.queries().size();
    TVXTargetLoadRequest(request("quiet"), nullptr);
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntil([&] { return service_.queries().size() > before; });
    EXPECT_EQ(logCount("TVXMobile Warning: Target - LocationRequest (quiet) response was blank."), 0u);
}

TEST_F(TargetingTest, ARequestWithoutANameOrAServerGetsItsDefault) {
    std::optional<std::string> content;
    bool answered = false;
    TVXTargetLoadRequest(request(""), [&](const std::optional<std::string>& c) {
        content = c;
        answered = true;
    });
    // Draining the processing queue is enough to have the answer here; the main run loop is not
    // run, unlike in load().
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(answered);
    EXPECT_EQ(content, "default");
    EXPECT_EQ(logCount("TVXMobile Warning: Target - LocationRequest requires a name."), 1u);

    resetTargeting();
    // Nothing listens on the unused port, so the connection fails and the request takes the error
    // path rather than the blank answer path.
    useConfig({{"ssl", ns::Value(false)}, {"privacyDefault", ns::Value("optedin")}},
              {{"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("127.0.0.1")},
                                                   {"domainSuffix",
                                                    ns::Value(":" + std::to_string(test_http::LoopbackServer::unusedPort()))}})}});
    TVXMobileConfig::resetSharedInstanceForTesting();
    enableDebugLogging();
    EXPECT_EQ(load(request("box")), "default");
    bool warned = false;
    // The line ends with the text of the network error, so only its fixed beginning is compared.
    for (const auto& line : logLines()) warned |= line.starts_with("TVXMobile Warning: Target - Unable to load content for LocationRequest (box) - ");
    EXPECT_TRUE(warned);
}

TEST_F(TargetingTest, TheServerIsReachedOverHttpsUnlessItIsLoopbackWithSslOff) {
    resetTargeting();
    // With neither ssl nor a domain suffix configured, the URL falls back to https and the
    // built-in domain. The client code appears twice, at the start of the host and again in the
    // path. Only the string is built; nothing is sent.
    useConfig({}, {{"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("tavex")}})}});
    TVXMobileConfig::resetSharedInstanceForTesting();
    auto url = TVXTargetGetURLRequestString(request("box"));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->starts_with("https://tavex.tt.tavexdc.net/m2/tavex/ubox/raw?")) << *url;
}

}  // namespace
