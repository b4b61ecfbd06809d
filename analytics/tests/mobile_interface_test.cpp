/*
 * Goes through TVXMobile, the public entry point that applications call, and checks that calls
 * reach the right feature or are refused. With a full configuration, actions travel through the
 * analytics queue and the worker to the local collection service. Without one, the analytics,
 * target and audience calls log a warning and return an empty result, while media items can still
 * be opened. Items opened here belong to the shared TVXMedia, so they are removed after each test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_mobile.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;

class MobileInterfaceTest : public AnalyticsTest {
protected:
    void TearDown() override {
        TVXMedia::sharedInstance()->removeAllItemsForTesting();
        AnalyticsTest::TearDown();
    }

    void useCollectionService() {
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"privacyDefault", ns::Value("optedin")}},
                  {{"version", ns::Value("9.9")}});
        startWorker();
    }

    // Drains the analytics queue first and then waits for the worker, so that hits still being
    // built are included.
    std::vector<test_services::CollectedHit> hits() {
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        return service_.hits();
    }

    AnalyticsCollectionService service_;
};

TEST_F(MobileInterfaceTest, ActionsReachTheServiceAndOnlyForegroundOnesStartTheLifecycle) {
    useCollectionService();
    EXPECT_EQ(TVXMobile::version(), "4.0.0");
    std::atomic<int> starts{0};
    TVXSetLifecycleStartFunction([&] { ++starts; });
    TVXMobile::trackActionFromBackground("quiet", {});
    // Read straight after the call, without waiting for a queue: the start function has run, or
    // been passed over, by the time the tracking call returns.
    EXPECT_EQ(starts, 0);
    TVXMobile::trackAction("ShareTo", {});
    EXPECT_EQ(starts, 1);
    auto all = hits();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].value("c.a.action"), "quiet");
    EXPECT_EQ(all[1].value("c.a.action"), "ShareTo");
    // An action appears twice in its hit, as context data and, with a prefix, in the link name.
    EXPECT_EQ(all[1].value("pev2"), "QXACTION:ShareTo");
    EXPECT_EQ(TVXMobile::privacyStatus(), kTVXPrivacyStatusOptIn);
    // The hits have been sent, not merely stored, so none is left in the queue.
    EXPECT_EQ(TVXMobile::trackingGetQueueSize(), 0u);
}

TEST_F(MobileInterfaceTest, WithoutAConfigurationEveryFeatureRefusesButMedia) {
    useBundle(std::nullopt);
    // Refusals are logged as warnings, which are written only while debug logging is on; without
    // this line the counts below would be 0.
    enableDebugLogging();
    startWorker();
    TVXMobile::trackAction("ShareTo", {});
    EXPECT_FALSE(TVXMobile::trackingTimedActionExists("x"));
    EXPECT_FALSE(TVXMobile::trackingIdentifier());
    EXPECT_EQ(TVXMobile::trackingGetQueueSize(), 0u);
    EXPECT_FALSE(TVXMobile::targetCreateRequest(std::string("box"), std::nullopt, std::nullopt));
    EXPECT_FALSE(TVXMobile::audienceVisitorProfile());
    EXPECT_TRUE(hits().empty());
    // One warning each for the action, the timed action query, the identifier and the queue size:
    // each call checks for itself, and the warning isn't limited to the first.
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Your config file is not set up to use Analytics"), 4u);
    EXPECT_EQ(logCount("TVXMobile Warning: Target - Your config file is not set up to use Target"), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Cohortix - Your config file is not set up to use Cohortix"), 1u);
    // Nobody chose: nothing may leave.
    EXPECT_EQ(TVXMobile::privacyStatus(), kTVXPrivacyStatusOptOut);

    // Media calls don't ask for an analytics configuration, so the item is opened and listed as
    // usual.
    TVXMobile::mediaOpen(TVXMobile::mediaCreateSettings("clip", 10, "p", ""), nullptr);
    EXPECT_EQ(TVXMedia::sharedInstance()->openItemNamesForTesting(), (std::vector<std::string>{"clip"}));
    TVXMobile::mediaClose("clip");
}

}  // namespace
