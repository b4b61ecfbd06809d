/*
 * Checks the static calls of AnalyticService in two states: with its slot empty, and with a
 * recording service installed whose fields show what was forwarded.
 */
#include "app/Classes/control/services/analytic_service.h"

#include <gtest/gtest.h>

#include "testing/app/recording_analytic_service.h"

namespace {

TEST(AnalyticServiceTest, AnEmptySlotDoesNothingAndAnswersOptedOut) {
    // Emptied here because an earlier test may have left a service installed.
    AnalyticService::setImplementation(nullptr);
    EXPECT_EQ(AnalyticService::privacyStatus(), 2);
    AnalyticService::startDataCollection();
    AnalyticService::updatePrivacyStatus(1);
    AnalyticService::trackActionWithId(kAnalyticTrackToolSwap);
    // The update to 1 above had nowhere to be kept, so the answer is still 2.
    EXPECT_EQ(AnalyticService::privacyStatus(), 2);
}

TEST(AnalyticServiceTest, CallsReachTheInstalledService) {
    RecordingAnalyticService::Installed analytics;
    AnalyticService::startDataCollection();
    EXPECT_EQ(analytics->collectionStarts, 1);
    EXPECT_EQ(AnalyticService::privacyStatus(), 0);
    // 0, 1 and 2 read back as given, while 3 and -1 both read back as 2. The closing 0 shows that
    // an out-of-range value does not stick.
    struct Case {
        int given;
        int stored;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {-1, 2}, {0, 0}};
    for (const auto& c : cases) {
        AnalyticService::updatePrivacyStatus(c.given);
        EXPECT_EQ(AnalyticService::privacyStatus(), c.stored) << c.given;
    }
    AnalyticService::trackActionWithId(kAnalyticTrackToolbarLeft);
    AnalyticService::trackActionWithIdContextData(kAnalyticTrackStylusInUse,
                                                  {{kAnalyticContextStylusName, ns::Value("Pen")}});
    ASSERT_EQ(analytics->ids(), (std::vector<std::string>{"ToolbarLeft", "StylusInUse"}));
    EXPECT_TRUE(analytics->actions[0].context.empty());
    EXPECT_EQ(analytics->actions[1].context.at("StylusName").stringValue(), "Pen");
}

}  // namespace
