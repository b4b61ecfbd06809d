/*
 * Exercises a single media item directly, without the shared TVXMedia or any hits: how its
 * settings are parsed and how its state changes with each offset it is given. Play, monitor, stop
 * and close each update the current state, and the report is derived by comparing that state with
 * the one before. A play also starts a monitor, so tests that leave an item unfinished stop it
 * themselves.
 */
#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_media_item.h"

namespace {

class MediaModelTest : public AnalyticsTest {
protected:
    // A negative length stands for live media with no known end. The weak pointer is empty, so the
    // item has no owner and the tests read its state straight from it.
    std::shared_ptr<TVXMediaItem> item(double length, const std::string& milestones = "", bool byMilestones = false,
                                       const std::string& offsets = "", bool byOffsets = false, unsigned threshold = 0) {
        TVXMediaSettings settings = TVXMediaSettingsWith("clip", length, "player", "");
        settings.milestones = milestones;
        settings.segmentByMilestones = byMilestones;
        settings.offsetMilestones = offsets;
        settings.segmentByOffsetMilestones = byOffsets;
        settings.completeCloseOffsetThreshold = threshold;
        return std::make_shared<TVXMediaItem>(settings, std::weak_ptr<TVXMedia>());
    }
};

TEST_F(MediaModelTest, MilestoneTextsBecomeAscendingLists) {
    // The result is sorted and without duplicates, and it starts with 0. Percentages above 100 are
    // left out, so 150 disappears, and the text "abc" adds no entry of its own.
    EXPECT_EQ(item(100, "25,50,abc,150,50,0")->milestones, (std::vector<unsigned>{0, 25, 50}));
    auto none = item(100, "", true);
    EXPECT_TRUE(none->milestones.empty());
    // Without milestones there is nothing to cut segments by, so the flag is turned off although
    // the settings asked for it.
    EXPECT_FALSE(none->segmentByMilestones);
    EXPECT_EQ(item(100, " 75, 25")->milestones, (std::vector<unsigned>{0, 25, 75}));
    EXPECT_EQ(item(300, "", false, "10,20,500")->offsetMilestones, (std::vector<unsigned>{0, 10, 20}));
    // An offset beyond the length can't be reached and is dropped, as 500 is for a length of 300.
    // Live media has no such limit and keeps it.
    EXPECT_EQ(item(-1, "", false, "10,20,500")->offsetMilestones, (std::vector<unsigned>{0, 10, 20, 500}));
}

TEST_F(MediaModelTest, SegmentsFollowThePassedMilestones) {
    const struct {
        const char* name;
        double length;
        const char* milestones;
        const char* offsets;
        double offset;
        unsigned milestone, offsetMilestone, number;
        const char* segment;
    } cases[] = {
        {"80 percent", 200, "25,50,75", "", 160, 75, 0, 4, "M:75-100"},
        {"30 percent", 200, "25,50,75", "", 60, 25, 0, 2, "M:25-50"},
        {"offset 25 of 30", 30, "", "10,20", 25, 0, 20, 3, "O:20-30"},
        {"offset 25 live", -1, "", "10,20", 25, 0, 20, 3, "O:20-E"},
        {"both: percentages win", 100, "50", "10,20", 60, 50, 20, 2, "M:50-100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both kinds of segment are requested in each case; the empty lists decide which one
        // applies, and percentages come first when both are filled.
        auto clip = item(c.length, c.milestones, true, c.offsets, true);
        clip->playWithOffset(c.offset);
        const auto& state = *clip->currentMediaState;
        EXPECT_EQ(state.milestone, c.milestone);
        EXPECT_EQ(state.offsetMilestone, c.offsetMilestone);
        EXPECT_EQ(state.segmentNum, c.number);
        EXPECT_EQ(state.segment, c.segment);
        clip->stopMonitor();
    }
}

TEST_F(MediaModelTest, OffsetsAreClampedAndTimePlayedCountsOnlyPlay) {
    auto clip = item(100);
    clip->playWithOffset(-5);
    EXPECT_EQ(clip->currentMediaState->offset, 0);
    clip->monitorWithOffset(10);
    clip->stopWithOffset(15);
    // 10 seconds up to the monitor's offset and 5 more up to the stop.
    EXPECT_EQ(clip->currentMediaState->timePlayed, 15);
    EXPECT_EQ(clip->currentMediaState->mediaEvent, "STOP");
    clip->playWithOffset(40);  // a jump
    EXPECT_EQ(clip->currentMediaState->timePlayed, 15);
    clip->monitorWithOffset(250);
    EXPECT_EQ(clip->currentMediaState->offset, 100);
    EXPECT_EQ(clip->currentMediaState->percent, 100);
    EXPECT_TRUE(clip->currentMediaState->complete);
    // The 15 seconds from before plus the 60 from 40 to 100. Neither the jump from 15 to 40 nor
    // the part of 250 beyond the length is counted.
    EXPECT_EQ(clip->currentMediaState->timePlayed, 75);
    EXPECT_TRUE(clip->canceled) << "a complete item's monitor ends";
}

TEST_F(MediaModelTest, ACloseNearTheEndCountsAsComplete) {
    const struct {
        double stopAt;
        // The threshold is 5 seconds and the length 100, so a stop at 95 just counts as complete
        // and one at 90 does not.
        bool complete;
    } cases[] = {{96, true}, {95, true}, {90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAt);
        auto clip = item(100, "", false, "", false, 5);
        clip->playWithOffset(0);
        clip->stopWithOffset(c.stopAt);
        clip->close();
        // Counting as complete doesn't move the offset: it stays where the item was stopped.
        EXPECT_EQ(clip->currentMediaState->offset, c.stopAt);
        EXPECT_EQ(clip->currentMediaState->complete, c.complete);
        EXPECT_EQ(clip->currentMediaState->mediaEvent, "CLOSE");
    }
    // Live media has no end to come close to, so closing it is what completes it.
    auto live = item(-1);
    live->playWithOffset(0);
    live->close();
    EXPECT_TRUE(live->currentMediaState->complete);
}

TEST_F(MediaModelTest, TheReportedStateNamesOnlyWhatRose) {
    auto clip = item(100, "25,50", true);
    clip->playWithOffset(0);
    clip->monitorWithOffset(30);
    // The report differs from the current state: a milestone appears in it only when the latest
    // step passed it. Going from 0 to 30 passes 25, and the segment named is the one that this
    // step finished.
    auto rose = clip->getReportMediaState();
    EXPECT_EQ(rose.milestone, 25u);
    EXPECT_EQ(rose.mediaEvent, "MILESTONE");
    EXPECT_TRUE(rose.eventFirstTime);
    EXPECT_EQ(rose.segment, "M:0-25") << "the segment just left";
    clip->monitorWithOffset(35);
    auto same = clip->getReportMediaState();
    // Moving from 30 to 35 passes nothing, so the milestone is 0 here although the item is still
    // beyond 25.
    EXPECT_EQ(same.milestone, 0u);
    EXPECT_EQ(same.mediaEvent, "MONITOR");
    EXPECT_EQ(same.segment, "M:25-50");
    clip->stopMonitor();
}

}  // namespace
