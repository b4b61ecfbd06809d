/*
 * Runs the analytics service end to end: calls enter through the static AnalyticService facade,
 * pass through TVXAnalyticService into the SDK, and come back as hits recorded by a collection
 * service. Each test calls configure first, which starts the worker, then checks the privacy
 * status or the hits. The facade's implementation is static state, so the fixture installs it
 * before a test and clears it before the base teardown.
 */
#include "app/Classes/control/services/tvx_analytic_service.h"

#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;

class TVXAnalyticServiceTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        AnalyticService::setImplementation(std::make_shared<TVXAnalyticService>());
    }
    void TearDown() override {
        AnalyticService::setImplementation(nullptr);
        AnalyticsTest::TearDown();
    }

    void configure(const char* privacyDefault, bool offline) {
        // The server address comes from service_, a member built before SetUp runs, so it is ready
        // here.
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"offlineEnabled", ns::Value(offline)},
                   {"privacyDefault", ns::Value(privacyDefault)}});
        startWorker();
    }

    std::vector<test_services::CollectedHit> hits() {
        // The queue is drained before the worker, because a queued operation may still produce a
        // hit to send.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        return service_.hits();
    }

    AnalyticsCollectionService service_;
};

TEST_F(TVXAnalyticServiceTest, ThePrivacyChoiceIsMappedBothWays) {
    // Offline tracking must be on, since the SDK otherwise refuses the undecided status used in
    // both tables.
    configure("optunknown", true);
    const struct {
        unsigned sdk;
        std::int32_t facade;
    } reads[] = {{kTVXPrivacyStatusOptIn, 1}, {kTVXPrivacyStatusOptOut, 2}, {kTVXPrivacyStatusUnknown, 0}};
    for (const auto& r : reads) {
        TVXMobileConfigSetPrivacyStatus(r.sdk);
        EXPECT_EQ(AnalyticService::privacyStatus(), r.facade) << r.sdk;
    }
    const struct {
        std::int32_t facade;
        unsigned sdk;
    } writes[] = {{1, kTVXPrivacyStatusOptIn}, {0, kTVXPrivacyStatusUnknown}, {2, kTVXPrivacyStatusOptOut},
                  {7, kTVXPrivacyStatusOptOut}, {-1, kTVXPrivacyStatusOptOut}};
    for (const auto& w : writes) {
        AnalyticService::updatePrivacyStatus(w.facade);
        // Reads from the SDK, not the facade, so matching mistakes in the two mappings cannot
        // cancel out.
        EXPECT_EQ(TVXMobileConfigGetPrivacyStatus(), w.sdk) << w.facade;
    }
}

TEST_F(TVXAnalyticServiceTest, UndecidedIsRefusedWithoutOfflineTracking) {
    configure("optedin", false);
    EXPECT_EQ(AnalyticService::privacyStatus(), 1);
    // The service passes 0 on as undecided; the refusal comes from the SDK, which keeps the
    // opt-in.
    AnalyticService::updatePrivacyStatus(0);
    EXPECT_EQ(AnalyticService::privacyStatus(), 1);
}

TEST_F(TVXAnalyticServiceTest, ActionsGoOutUnderTheirIds) {
    configure("optedin", false);
    AnalyticService::trackActionWithId(kAnalyticTrackShareTo);
    AnalyticService::trackActionWithId("");
    AnalyticService::trackActionWithIdContextData(kAnalyticTrackStylusInUse, {{kAnalyticContextStylusName, ns::Value("Pen")}});
    auto all = hits();
    // Three calls give two hits because the empty id is dropped. A mismatch stops the test before
    // the indexing below.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].value("c.a.action"), "ShareTo");
    EXPECT_EQ(all[1].value("c.a.action"), "StylusInUse");
    EXPECT_EQ(all[1].value("c.StylusName"), "Pen");
}

TEST_F(TVXAnalyticServiceTest, ThemeCountsFollowEveryCreation) {
    configure("optedin", false);
    const struct {
        unsigned count;
        bool newTheme;
        std::vector<std::string> actions;
    } cases[] = {{5, true, {"NewColorTheme", "ColorThemesCount"}}, {5, false, {"ColorThemesCount"}}, {0, false, {"ColorThemesCount"}}};
    std::size_t seen = 0;
    for (const auto& c : cases) {
        AnalyticService::trackThemesCreated(c.count, c.newTheme);
        auto all = hits();
        std::vector<std::string> actions;
        // Hits accumulate across cases, so this one's start at seen: the first case fills indexes
        // 0 and 1, the second 2, the third 3.
        for (std::size_t i = seen; i < all.size(); ++i) actions.push_back(all[i].value("c.a.action").value_or(""));
        EXPECT_EQ(actions, c.actions) << c.count << c.newTheme;
        EXPECT_EQ(all.back().value("c.ThemesCount"), std::to_string(c.count));
        seen = all.size();
    }
}

TEST_F(TVXAnalyticServiceTest, AnOptedOutUserSendsNothing) {
    configure("optedout", false);
    AnalyticService::trackActionWithId(kAnalyticTrackNewLayer);
    EXPECT_TRUE(hits().empty());
    EXPECT_EQ(AnalyticService::privacyStatus(), 2);
}

}  // namespace
