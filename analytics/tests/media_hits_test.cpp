/*
 * Drives media playback through the shared TVXMedia instance and checks which hits arrive and what
 * they carry. Calls such as play, stop and click pass through the media queue, then the analytics
 * queue, then the worker, and end at the local collection service. Time is simulated with two
 * clocks: the SDK's clock measures the time played, and the main run loop's manual clock fires the
 * monitors. Because TVXMedia is shared by the whole process, items left open are removed after
 * each test.
 */
#include <gtest/gtest.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_media.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;
using test_services::CollectedHit;

class MediaHitsTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // The manual clock is set before an item can be opened, so that monitors are scheduled on
        // it and tick only when a test advances it.
        ns::RunLoop::main().useManualClock(0);
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"privacyDefault", ns::Value("optedin")}});
        startWorker();
    }
    void TearDown() override {
        // The items live in the shared instance, not in the fixture, and an open one would carry
        // over into the next test.
        media()->removeAllItemsForTesting();
        AnalyticsTest::TearDown();
    }

    static std::shared_ptr<TVXMedia> media() { return TVXMedia::sharedInstance(); }

    // Playback goes on: each second of the SDK's clock is one of the run loop's, whose monitors tick. The
    // hits of each second leave before the next, as they would in real time (a hit kept waiting for
    // seconds counts as stale without offline tracking).
    void playFor(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // The SDK's clock moves first, so that a monitor fired by the run loop on the next
            // line already finds the new second.
            clock_->advance(1);
            ns::RunLoop::main().advance(1);
            hits();
        }
    }

    // Time passes once the hits so far have left (a hit kept waiting for seconds would count as stale).
    void later(double seconds) {
        hits();
        // Only the SDK's clock moves here. The run loop stands still, so no monitor ticks during
        // the jump, unlike in playFor().
        clock_->advance(seconds);
    }

    // Waits in the order a hit travels, media queue, analytics queue, worker, so that work handed
    // on by one stage is seen by the next wait. Returns all hits since the start of the test, not
    // only the new ones.
    std::vector<CollectedHit> hits() {
        TVXGetProcessingQueueMedia()->waitUntilAllOperationsAreFinished();
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        return service_.hits();
    }

    AnalyticsCollectionService service_;
};

TEST_F(MediaHitsTest, TheFirstPlaySendsTheViewAndAPlainStopNothing) {
    media()->openMediaWith(TVXMediaSettingsWith("clip", 100, "", ""), nullptr);
    EXPECT_TRUE(hits().empty()) << "opening sends nothing";
    media()->play("clip", 0);
    later(30);
    media()->stop("clip", 30);
    auto all = hits();
    // The single hit is that of the first play. The stop after 30 seconds passes no milestone and
    // ends no item, so it adds none.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value("pe"), "m_s");
    EXPECT_EQ(all[0].value("pev3"), "video");
    EXPECT_EQ(all[0].value("pev2"), "TVXINTERNAL:Media");
    EXPECT_EQ(all[0].value("c.a.internalaction"), "Media");
    EXPECT_EQ(all[0].value("c.a.media.view"), "true");
    EXPECT_EQ(all[0].value("c.a.media.name"), "clip");
    // The player name was given as an empty text, for which the hit carries a fixed placeholder.
    EXPECT_EQ(all[0].value("c.a.media.playerName"), "Not_Specified");
    EXPECT_EQ(all[0].value("c.a.media.length"), "100");
    EXPECT_EQ(all[0].value("c.a.contentType"), "video");
}

TEST_F(MediaHitsTest, MilestonesAndTrackSecondsSendLaterHits) {
    auto settings = TVXMediaSettingsWith("clip", 100, "p", "");
    settings.milestones = "25,50";
    media()->openMediaWith(settings, nullptr);
    media()->play("clip", 0);
    EXPECT_EQ(hits().size(), 1u);
    // With a length of 100 seconds, 25 seconds are 25 percent, so the first milestone is reached
    // on the last tick.
    playFor(25);
    auto all = hits();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].value("pe"), "m_i");
    EXPECT_EQ(all[1].value("c.a.media.milestone"), "25");
    EXPECT_EQ(all[1].value("c.a.media.timePlayed"), "25");
    media()->close("clip");

    // The length of 600 keeps the item far from its end, so that only the ten-second interval can
    // cause hits here.
    auto periodic = TVXMediaSettingsWith("periodic", 600, "p", "");
    periodic.trackSeconds = 10;
    std::vector<std::string> events;
    media()->openMediaWith(periodic, [&](const TVXMediaState& state) { events.push_back(state.mediaEvent); });
    media()->play("periodic", 0);
    std::size_t before = hits().size();
    playFor(20);
    all = hits();
    ASSERT_EQ(all.size(), before + 2);
    // The time played counts from the previous hit, not from the start: after 20 seconds the
    // second hit says 10 again.
    for (std::size_t i = before; i < all.size(); ++i) EXPECT_EQ(all[i].value("c.a.media.timePlayed"), "10");
    EXPECT_EQ(std::count(events.begin(), events.end(), "SECONDS"), 2);
}

TEST_F(MediaHitsTest, APlayAtTheEndCompletesAndRemovesTheItem) {
    media()->openMediaWith(TVXMediaSettingsWith("short", 100, "p", ""), nullptr);
    // Offset 100 of 100 completes the item within the play itself, so it is already gone when
    // close() is called, and that close adds no second hit.
    media()->play("short", 100);
    EXPECT_TRUE(media()->openItemNamesForTesting().empty());
    media()->close("short");
    auto all = hits();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value("pe"), "m_s");
}

TEST_F(MediaHitsTest, ACallbacksOwnTrackReplacesTheClicksHit) {
    media()->openMediaWith(TVXMediaSettingsWith("clip", 100, "p", ""), [](const TVXMediaState& state) {
        // The callback runs for other events too; testing clicked limits its own hit to the click.
        if (state.clicked) TVXMedia::sharedInstance()->track("clip", {{"mine", ns::Value("1")}});
    });
    media()->play("clip", 0);
    later(5);
    media()->click("clip", 5);
    auto all = hits();
    // One hit for the play and one for the click. The callback's hit takes the place of the
    // automatic one and carries its own data together with the media keys.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].value("pe"), "m_i");
    EXPECT_EQ(all[1].value("c.mine"), "1");
    EXPECT_EQ(all[1].value("c.a.media.clicked"), "true");
    EXPECT_EQ(all[1].value("c.a.media.name"), "clip");
}

TEST_F(MediaHitsTest, OpeningForAKnownPlayerClosesTheOlderItem) {
    media()->openMediaWith(TVXMediaSettingsWith("first", 100, "p", "player-1"), nullptr);
    media()->play("first", 0);
    later(5);
    // The last setting is the player's identifier. Opening "second" with the same one closes
    // "first", which sends the 5 seconds played so far; "second" itself has sent nothing yet.
    media()->openMediaWith(TVXMediaSettingsWith("second", 100, "p", "player-1"), nullptr);
    EXPECT_EQ(media()->openItemNamesForTesting(), (std::vector<std::string>{"second"}));
    auto all = hits();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].value("c.a.media.name"), "first");
    EXPECT_EQ(all[1].value("c.a.media.timePlayed"), "5");
}

TEST_F(MediaHitsTest, NamesAreCleanedOnEveryCall) {
    EXPECT_EQ(TVXMedia::cleanName("a\nb\rc--**--d"), "abcd");
    // The escape in the name is a line break between "sh" and "ow", so the cleaned name is "show".
    // The later calls find the item only because they clean their names in the same way.
    media()->openMediaWith(TVXMediaSettingsWith("sh\now", 100, "p\r", ""), nullptr);
    media()->play("show", 0);
    media()->close("show\n");
    auto all = hits();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].value("c.a.media.name"), "show");
    EXPECT_EQ(all[0].value("c.a.media.playerName"), "p");
    EXPECT_TRUE(media()->openItemNamesForTesting().empty());
}

TEST_F(MediaHitsTest, AdvertisementsSendTheirOwnKeysAndTheCPMOnce) {
    media()->openMediaWith(TVXMediaAdSettingsWith("ad", 30, "p", "Feature", "pre", 2, "1.5"), nullptr);
    // An advertisement without the name of its parent media is not opened, which is why only "ad"
    // is listed at the end.
    media()->openMediaWith(TVXMediaAdSettingsWith("orphan", 30, "p", "", "pre", 1, ""), nullptr);
    media()->play("ad", 0);
    later(3);
    media()->click("ad", 3);
    auto all = hits();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].value("pev3"), "videoAd");
    EXPECT_EQ(all[0].value("c.a.contentType"), "videoAd");
    EXPECT_EQ(all[0].value("c.a.media.ad.name"), "ad");
    // For an advertisement the media name is that of the parent, and its own name goes into the ad
    // key.
    EXPECT_EQ(all[0].value("c.a.media.name"), "Feature");
    EXPECT_EQ(all[0].value("c.a.media.ad.pod"), "pre");
    EXPECT_EQ(all[0].value("c.a.media.ad.podPosition"), "2");
    EXPECT_EQ(all[0].value("c.a.media.ad.view"), "true");
    EXPECT_EQ(all[0].value("c.a.media.ad.CPM"), "1.5");
    // The CPM goes out with the first hit only, so that it isn't counted again for the click.
    EXPECT_FALSE(all[1].value("c.a.media.ad.CPM"));
    EXPECT_EQ(all[1].value("c.a.media.ad.clicked"), "true");
    EXPECT_EQ(media()->openItemNamesForTesting(), (std::vector<std::string>{"ad"}));
}

TEST_F(MediaHitsTest, AClosedItemsMonitorCallsNothing) {
    int calls = 0;
    media()->openMediaWith(TVXMediaSettingsWith("clip", 100, "p", ""), [&](const TVXMediaState&) { ++calls; });
    media()->play("clip", 0);
    playFor(2);
    media()->close("clip");
    // The callback writes to a local counter, so the media queue is drained before the counter is
    // read; otherwise a late call could still change it.
    TVXGetProcessingQueueMedia()->waitUntilAllOperationsAreFinished();
    int atClose = calls;
    // Taken after the close, so that a hit sent by the close itself is part of the baseline.
    std::size_t hitsAtClose = hits().size();
    playFor(5);
    EXPECT_EQ(calls, atClose);
    EXPECT_EQ(hits().size(), hitsAtClose);
    EXPECT_FALSE(ns::RunLoop::main().nextFireDate()) << "no timer is left";
}

}  // namespace
