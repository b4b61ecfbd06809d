/*
 * Covers the configuration and the values kept beside it: reading the JSON file and its defaults,
 * the privacy status and its effect on stored hits, logging, server origins, the lifetime value,
 * the visitor identifier and decimal arithmetic. The configuration is loaded on first use and then
 * kept, so a test that needs several configurations calls forgetSDK() before supplying the next.
 * Values in the user defaults survive that call, which lets the tests tell what was stored from
 * what was only held in memory.
 */
#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_server_address.h"
#include "analytics/tvx_tracking.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

class MobileConfigTest : public AnalyticsTest {};

// An argument without a value leaves its key out of the section, so that a missing key can be told
// apart from one set to false or to an unknown word.
ns::Dictionary section(std::optional<std::string> privacyDefault, std::optional<bool> offline) {
    ns::Dictionary analytics{{"rsids", ns::Value("suite")}};
    if (privacyDefault) analytics["privacyDefault"] = ns::Value(*privacyDefault);
    if (offline) analytics["offlineEnabled"] = ns::Value(*offline);
    return analytics;
}

TEST_F(MobileConfigTest, PrivacyStatusAtLoadingOptsInOnlyOnAnExplicitChoice) {
    struct Case {
        const char* name;
        std::optional<std::string> privacyDefault;
        std::optional<bool> offline;
        std::optional<int> stored;
        unsigned expected;
    };
    // A valid stored status comes before the file's default. A missing, misspelt or differently
    // cased default counts as unknown, and unknown needs offline tracking to hold the hits: with
    // it the result is 3, without it 2. That applies to a stored 3 as well. The stored 7 is no
    // valid status, so the file decides and gives 1.
    const Case cases[] = {
        {"opted in", "optedin", false, {}, 1},
        {"opted out", "optedout", true, {}, 2},
        {"unknown with offline tracking", "optunknown", true, {}, 3},
        {"unknown without offline tracking", "optunknown", false, {}, 2},
        {"unknown without an offline key", "optunknown", {}, {}, 2},
        {"missing default with offline tracking", {}, true, {}, 3},
        {"missing default without offline tracking", {}, false, {}, 2},
        {"other letter case", "OptedIn", true, {}, 3},
        {"unknown word", "yes", false, {}, 2},
        {"stored opt-out wins over the file", "optedin", true, 2, 2},
        {"stored opt-in wins over the file", "optedout", false, 1, 1},
        {"stored unknown without offline tracking", "optedin", false, 3, 2},
        {"a stored value the setter never writes", "optedin", false, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetSDK();
        // The stored status outlives forgetSDK(), so it is removed here; otherwise the choice of
        // one case would override the file of the next.
        ns::UserDefaults::standard()->removeObjectForKey(kTVXPrivacyStatusDefaultsKey);
        if (c.stored) ns::UserDefaults::standard()->setInteger(*c.stored, kTVXPrivacyStatusDefaultsKey);
        useConfig(section(c.privacyDefault, c.offline));
        EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), c.expected);
        // Loading decides for this launch only; nothing is written.
        auto stored = ns::UserDefaults::standard()->objectForKey(kTVXPrivacyStatusDefaultsKey);
        EXPECT_EQ(stored.isNull(), !c.stored.has_value());
    }
}

TEST_F(MobileConfigTest, WithoutAConfigurationFileTheErrorIsLoggedOnceAndNothingIsTracked) {
    useBundle(std::nullopt);
    EXPECT_FALSE(TVXMobileUsingAnalytics());
    EXPECT_FALSE(TVXMobileUsingTarget());
    EXPECT_FALSE(TVXMobileUsingCohortix());
    EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), kTVXPrivacyStatusOptOut);
    // The calls above each need the configuration, yet the message appears once: a failed load is
    // remembered, not tried again on each call.
    EXPECT_EQ(logCount("TVXMobile Error: Config - Unable to find config file."), 1u);

    auto config = TVXMobileConfig::sharedInstance();
    EXPECT_EQ(config->version(), "1.0");
    EXPECT_EQ(config->characterSet(), "UTF-8");
    // These are the values that apply when no file supplies others. Secure transport is on and
    // offline tracking is off, which together with the missing privacy default gives the opt-out
    // seen above.
    EXPECT_TRUE(config->ssl());
    EXPECT_FALSE(config->offlineTrackingEnabled());
    EXPECT_EQ(config->lifecycleTimeout(), 300.0);
    EXPECT_EQ(config->batchLimit(), 50u);
    EXPECT_EQ(config->defaultLocationTimeout(), 0.0);
    EXPECT_TRUE(config->pointsOfInterest().isNull());
    EXPECT_EQ(config->trackingServer(), "");
}

TEST_F(MobileConfigTest, AFileThatIsNoJSONObjectIsAnErrorAndLeavesTheDefaults) {
    // The first text is cut off and isn't JSON. The second is valid JSON, but its top level is an
    // array, which can't hold sections; both end in the same error.
    for (const char* text : {"{\"analytics\": {", "[1, 2]"}) {
        SCOPED_TRACE(text);
        forgetSDK();
        useBundle(std::string(text));
        EXPECT_FALSE(TVXMobileUsingAnalytics());
        auto lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with("TVXMobile Error: Config - Unable to parse config file (")) << lines.back();
    }
}

TEST_F(MobileConfigTest, FileValuesAndSectionsAreRead) {
    // Numbers are accepted in more than one form: the integer 1 turns offline tracking on, and the
    // 5.0 given for the batch limit is read as the whole number 5.
    ns::Dictionary analytics{{"rsids", ns::Value("a,b")},
                             {"server", ns::Value("metrics.example.com")},
                             {"charset", ns::Value("ISO-8859-1")},
                             {"ssl", ns::Value(false)},
                             {"offlineEnabled", ns::Value(1)},
                             {"lifecycleTimeout", ns::Value(30)},
                             {"batchLimit", ns::Value(5.0)},
                             {"poi", ns::Value(ns::Array{ns::Value(ns::Array{ns::Value("home"), ns::Value(1.5),
                                                                             ns::Value(2.5), ns::Value(100)})})}};
    // The first argument is the analytics section; the second holds the entries beside it at the
    // top level of the file.
    useConfig(analytics, {{"version", ns::Value("2.3")},
                          {"target", ns::Value(ns::Dictionary{{"clientCode", ns::Value("client")}})},
                          {"cohortix", ns::Value(ns::Dictionary{{"server", ns::Value("segments.example.com")}})}});
    auto config = TVXMobileConfig::sharedInstance();
    EXPECT_EQ(config->version(), "2.3");
    EXPECT_EQ(config->reportSuiteIDs(), "a,b");
    EXPECT_EQ(config->trackingServer(), "metrics.example.com");
    EXPECT_EQ(config->characterSet(), "ISO-8859-1");
    EXPECT_FALSE(config->ssl());
    EXPECT_TRUE(config->offlineTrackingEnabled());
    EXPECT_EQ(config->lifecycleTimeout(), 30.0);
    EXPECT_EQ(config->batchLimit(), 5u);
    EXPECT_EQ(config->pointsOfInterest().arrayValue().size(), 1u);
    EXPECT_EQ(config->clientCode(), "client");
    // The target section above names no timeout, so this is the default that applies once the
    // section exists. Without a file the value is 0.
    EXPECT_EQ(config->defaultLocationTimeout(), 2.0);
    EXPECT_EQ(config->vqsServer(), "segments.example.com");
    EXPECT_TRUE(TVXMobileUsingAnalytics());
    EXPECT_TRUE(TVXMobileUsingTarget());
    EXPECT_TRUE(TVXMobileUsingCohortix());
}

TEST_F(MobileConfigTest, EmptyReportSuitesTurnAnalyticsOffForTheWholeProcess) {
    useConfig({{"rsids", ns::Value("")}});
    EXPECT_FALSE(TVXMobileUsingAnalytics());
    // Asked a second time to show that the answer holds after the first check.
    EXPECT_FALSE(TVXMobileUsingAnalytics());
}

TEST_F(MobileConfigTest, HitsGoOverHttpsUnlessSslIsTurnedOffForThisMachine) {
    struct Case {
        const char* server;
        bool ssl;
        const char* origin;
    };
    // Plain http needs both ssl turned off and a host that is this machine. The whole host is
    // compared, not its beginning, so 127.0.0.1.example.com still gets https. A port is kept as
    // given, and an empty server gives an empty origin instead of a bare scheme.
    const Case cases[] = {
        {"127.0.0.1:8080", false, "http://127.0.0.1:8080"},
        {"localhost", false, "http://localhost"},
        {"[::1]:99", false, "http://[::1]:99"},
        {"127.0.0.1:8080", true, "https://127.0.0.1:8080"},
        {"metrics.example.com", false, "https://metrics.example.com"},
        {"127.0.0.1.example.com", false, "https://127.0.0.1.example.com"},
        {"metrics.example.com:443", true, "https://metrics.example.com:443"},
        {"", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TVXServerOrigin(c.server, c.ssl), c.origin) << c.server;

    // No ssl key is given here, and a missing key means that it is on.
    useConfig({{"server", ns::Value("metrics.example.com")}});
    EXPECT_TRUE(TVXMobileConfig::sharedInstance()->ssl());
}

TEST_F(MobileConfigTest, SettingThePrivacyStatusValidatesStoresAndActsOnTheStoredHits) {
    test_services::AnalyticsCollectionService service;
    // Unknown together with offline tracking is the state in which hits are kept but not sent, so
    // the two actions below stay in the queue.
    useConfig({{"rsids", ns::Value("suite")},
               {"server", ns::Value(service.server())},
               {"ssl", ns::Value(false)},
               {"offlineEnabled", ns::Value(true)},
               {"privacyDefault", ns::Value("optunknown")}});
    // The warnings counted further down are written only while debug logging is on.
    enableDebugLogging();
    startWorker();
    TVXAnalyticsTrackAction("First", {}, false);
    TVXAnalyticsTrackAction("Second", {}, false);
    waitIdle();
    ASSERT_EQ(worker_->queueSize(), 2u);

    // Valid values run from 1 to 3, so these are the neighbours on either side. A refused value
    // changes neither the current status nor the stored one.
    for (unsigned refused : {0u, 4u}) {
        TVXMobileConfigSetPrivacyStatus(refused);
        EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Invalid privacy status was ignored(" + std::to_string(refused) + ")"), 1u);
    }
    EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), 3u);
    EXPECT_TRUE(ns::UserDefaults::standard()->objectForKey(kTVXPrivacyStatusDefaultsKey).isNull());

    // Opting in wakes the sender, which sends what waited.
    TVXMobileConfigSetPrivacyStatus(1);
    waitIdle();
    EXPECT_EQ(service.hits().size(), 2u);
    EXPECT_EQ(worker_->queueSize(), 0u);

    // Back to unknown: stored, not sent; opting out deletes them.
    TVXMobileConfigSetPrivacyStatus(3);
    TVXAnalyticsTrackAction("Third", {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 1u);
    TVXMobileConfigSetPrivacyStatus(2);
    // There is no waitIdle() before this line: the stored hits are gone by the time the setter
    // returns.
    EXPECT_EQ(worker_->queueSize(), 0u);
    TVXAnalyticsTrackAction("Fourth", {}, false);
    waitIdle();
    // After opting out an action isn't even queued, unlike the third one, which was kept while the
    // status was unknown.
    EXPECT_EQ(worker_->queueSize(), 0u);
    EXPECT_EQ(service.hits().size(), 2u);

    // The choice is kept for the next launch.
    ns::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(ns::UserDefaults::standard()->integerForKey(kTVXPrivacyStatusDefaultsKey), 2);
}

TEST_F(MobileConfigTest, UnknownIsRefusedWithoutOfflineTracking) {
    // There is no offlineEnabled key, so offline tracking is off and unknown hits would have
    // nowhere to wait. The setter therefore keeps the status at 1 instead of turning the request
    // into an opt-out.
    useConfig({{"rsids", ns::Value("suite")}, {"privacyDefault", ns::Value("optedin")}});
    enableDebugLogging();
    startWorker();
    TVXMobileConfigSetPrivacyStatus(3);
    EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Cannot set privacy status to unknown when offline tracking is "
                       "disabled."),
              1u);
}

TEST_F(MobileConfigTest, LogsBelowErrorsShowOnlyWithDebugLogging) {
    useBundle(configText({}));
    TVXLogWarningFormat("w %d", 1);
    TVXLogDebugFormat("d %@", "x");
    TVXLogErrorFormat("e %@", "y");
    enableDebugLogging();
    TVXLogWarningFormat("w %d", 2);
    TVXLogDebugFormat("d %@", "z");
    // The warning and the debug line written before debug logging was enabled are dropped, not
    // held back and shown later; the error passes either way.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"TVXMobile Error: e y", "TVXMobile Warning: w 2", "TVXMobile Debug: d z"}));
}

TEST_F(MobileConfigTest, StoredValuesAreReadAndWrittenThroughTheirKeys) {
    struct Case {
        ns::Value stored;
        const char* expected;
    };
    // The stored value may be a text or a number. Text is normalised, so 12.50 comes back as 12.5,
    // and anything that can't be read counts as 0, so that a damaged value doesn't turn later sums
    // into NaN.
    const Case cases[] = {{ns::Value("12.50"), "12.5"}, {ns::Value("abc"), "0"}, {ns::Value(), "0"}, {ns::Value(3), "3"}};
    for (const Case& c : cases) {
        // The lifetime value is kept in memory once read, so each case has to start without it to
        // read the stored one.
        forgetSDK();
        ns::UserDefaults::standard()->setObject(c.stored, kTVXLifetimeValueDefaultsKey);
        useBundle(configText({}));
        EXPECT_EQ(TVXMobileConfigGetLifetimeValue().stringValue(), c.expected);
    }

    // NaN is replaced by 0 on writing as well, so it never reaches the user defaults through this
    // setter.
    TVXMobileConfigSetLifetimeValue(TVXDecimal::notANumber());
    EXPECT_EQ(ns::UserDefaults::standard()->stringForKey(kTVXLifetimeValueDefaultsKey), "0");
    TVXMobileConfigSetLifetimeValue(TVXDecimal::fromString("7.25"));
    EXPECT_EQ(ns::UserDefaults::standard()->stringForKey(kTVXLifetimeValueDefaultsKey), "7.25");

    TVXMobileConfigSetUserIdentifier(std::string("visitor-1"));
    EXPECT_EQ(ns::UserDefaults::standard()->stringForKey(kTVXVisitorIDDefaultsKey), "visitor-1");
    // Forgetting the SDK drops the copy in memory, so the next line shows that the identifier is
    // read back from the user defaults.
    forgetSDK();
    EXPECT_EQ(TVXMobileConfigGetUserIdentifier(), "visitor-1");
    TVXMobileConfigSetUserIdentifier(std::nullopt);
    EXPECT_FALSE(ns::UserDefaults::standard()->objectForKey(kTVXVisitorIDDefaultsKey).isString());
    EXPECT_EQ(TVXMobileConfigGetUserIdentifier(), std::nullopt);
}

TEST(TVXDecimalTest, DecimalTextAndSums) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The whole text has to be a number: 12a, a lone point and an exponent without digits all give
    // NaN, not the part that could be read. Output is normalised, without a plus sign, leading or
    // trailing zeros or an exponent, and negative zero becomes 0.
    const Case cases[] = {{"0", "0"},       {"12", "12"},         {"-3.50", "-3.5"}, {"+.5", "0.5"},
                          {"1e3", "1000"},  {"2.5E-2", "0.025"}, {"007", "7"},      {"", "NaN"},
                          {"nan", "NaN"},   {"1.2.3", "NaN"},    {"12a", "NaN"},    {".", "NaN"},
                          {"1e", "NaN"},    {"-0.0", "0"}};
    for (const Case& c : cases) EXPECT_EQ(TVXDecimal::fromString(c.text).stringValue(), c.expected) << c.text;
    // Exact in decimal, while the same sum in binary doubles gives slightly more than 0.3.
    EXPECT_EQ((TVXDecimal::fromString("0.1") + TVXDecimal::fromString("0.2")).stringValue(), "0.3");
    EXPECT_EQ((TVXDecimal::fromString("-1") + TVXDecimal::fromString("0.25")).stringValue(), "-0.75");
    EXPECT_TRUE((TVXDecimal::fromString("1") + TVXDecimal::notANumber()).isNotANumber());
    // The exact sum would need 75 digits, from the 37th power of ten down to the -37th. Such a sum
    // is reported as NaN, not rounded to the larger operand.
    EXPECT_TRUE((TVXDecimal::fromString("1e37") + TVXDecimal::fromString("1e-37")).isNotANumber());
    EXPECT_TRUE(TVXDecimal::fromString("-1").isNegative());
    EXPECT_FALSE(TVXDecimal::fromString("-0").isNegative());
}

}  // namespace

namespace {

// The application's own file sends nothing until a deployment names a server and report suites, and leaves
// the user's choice open, so the opt-in prompt asks.
TEST_F(MobileConfigTest, TheApplicationsConfigurationSendsNothingAndAsksTheUser) {
    ns::Bundle::setMain(nullptr);
    // Has to hold before the rest means anything: without a file, the empty server, analytics
    // being off and ssl being on would all be true from the defaults.
    ASSERT_FALSE(ns::Bundle::main()->pathForResource("TVXMobileConfig", "json").empty());
    auto config = TVXMobileConfig::sharedInstance();
    EXPECT_EQ(config->trackingServer(), "");
    EXPECT_FALSE(TVXMobileUsingAnalytics());
    EXPECT_TRUE(config->offlineTrackingEnabled());
    EXPECT_TRUE(config->ssl());
    // Depends on the offline tracking checked above; without it an open choice would be loaded as
    // opted out and the user would not be asked.
    EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), kTVXPrivacyStatusUnknown);
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
