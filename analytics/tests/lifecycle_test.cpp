/*
 * Plays an application's life against the lifecycle code: launches, stays in the background,
 * returns and whole process restarts, all on a clock that the tests move by hand. Application
 * events reach the lifecycle code as notifications, its work runs on the processing queue, and the
 * resulting hits are sent to a local collection service, where the tests read them. What must
 * survive a restart, such as the start and pause dates, is kept in the user defaults. Hits have to
 * be read through the fixture's helpers, which wait for the queue and then for the sending to
 * finish.
 */
#include <gtest/gtest.h>

#include <thread>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_lifecycle.h"
#include "analytics/tvx_timed_actions.h"
#include "analytics/tvx_tracking.h"
#include "platform/uikit/application.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;
using test_services::CollectedHit;

// Wednesday 11 March 2026, 10:00 GMT.
constexpr double kWednesdayMorning = 1773223200;

class LifecycleTest : public AnalyticsTest {
protected:
    // The clock and the bundle are set before the lifecycle handling begins, so that no session
    // can start with another time or configuration. Tests begin with the application not yet
    // launched and call launch() themselves.
    void SetUp() override {
        AnalyticsTest::SetUp();
        ui::Application::resetForTesting();
        clock_->setNow(kWednesdayMorning);
        useLaunchBundle(demoInfo());
        enableDebugLogging();
        startWorker();
        startLifecycle();
    }
    // Lifecycle and application are reset before the base class takes down what they rely on, the
    // reverse of the order in SetUp().
    void TearDown() override {
        TVXLifecycleResetForTesting();
        ui::Application::resetForTesting();
        AnalyticsTest::TearDown();
    }

    // The lifecycleTimeout of 300 seconds is the limit the tests play around: a pause of 100
    // continues the session, one of 400 ends it.
    void useLaunchBundle(const ns::Dictionary& info) {
        useBundle(configText({{"rsids", ns::Value("suite")},
                              {"server", ns::Value(service_.server())},
                              {"ssl", ns::Value(false)},
                              {"offlineEnabled", ns::Value(true)},
                              {"lifecycleTimeout", ns::Value(300)},
                              {"privacyDefault", ns::Value("optedin")}}),
                  info);
    }

    // What the application's start-up does.
    static void startLifecycle() {
        // Registered first, so that the function is in place before any launch notification can
        // arrive.
        TVXSetLifecycleStartFunction(TVXLifecycleStartSession);
        TVXNotificationHandlerBeginLifecycle();
    }

    // The process ends (without leaving the foreground, unless the test did) and starts again.
    void newProcess(const ns::Dictionary& info = demoInfo()) {
        // Queued work may still produce hits, so the queue is drained before waiting for the
        // sending; forgetting the SDK earlier could lose them. The clock and the service are not
        // reset, so time runs on and hits add up across processes.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        forgetSDK();
        TVXLifecycleResetForTesting();
        ui::Application::resetForTesting();
        // Makes the next process read its state from what was stored, as a real restart would.
        ns::UserDefaults::resetStandardUserDefaults();
        useLaunchBundle(info);
        enableDebugLogging();
        startLifecycle();
    }

    void launch(const ns::Dictionary& options = {}, bool inBackground = false) {
        ui::Application::sharedApplication()->launch(options, inBackground);
    }
    static void background() { ui::Application::sharedApplication()->enterBackground(); }
    static void foreground() { ui::Application::sharedApplication()->enterForeground(); }

    // Every hit received so far, and the lifecycle hits among them.
    std::vector<CollectedHit> hits() {
        // The order matters: an operation still in the queue could add a hit after waitIdle() had
        // returned.
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        return service_.hits();
    }
    // Keeps the order of arrival, so back() is the latest session start. The list covers the whole
    // test, earlier processes included.
    std::vector<CollectedHit> lifecycleHits() {
        std::vector<CollectedHit> found;
        for (auto& hit : hits())
            if (hit.value("c.a.internalaction") == "Lifecycle") found.push_back(hit);
        return found;
    }

    // Gives nullopt when the key is missing or holds something other than a date; the tests use
    // this to see that a pause has been cleared.
    static std::optional<double> storedDate(const char* key) {
        ns::Value value = ns::UserDefaults::standard()->objectForKey(key);
        if (!value.isDate()) return std::nullopt;
        return value.dateValue().unixTime();
    }

    // The "c.a.*" values of a lifecycle hit, without the device values every hit carries.
    static std::map<std::string, std::string> metrics(const CollectedHit& hit) {
        std::map<std::string, std::string> found;
        for (const auto& [name, value] : hit.query.values()) {
            if (!name.starts_with("c.a.") || name == "c.a.internalaction") continue;
            // Cuts off only "c.", so "c.a.Launches" is found under "a.Launches", the name the
            // context data uses too.
            std::string key = name.substr(2);
            if (key == "a.Resolution" || key == "a.DeviceName" || key == "a.OSVersion" || key == "a.CarrierName") continue;
            found[key] = value;
        }
        return found;
    }

    // Belongs to the fixture, not to the simulated process, and therefore outlives newProcess().
    AnalyticsCollectionService service_;
};

TEST_F(LifecycleTest, TheFirstLaunchCountsTheInstall) {
    launch();
    auto found = lifecycleHits();
    ASSERT_EQ(found.size(), 1u);
    // Comparing the whole map also rules out extra values, such as days since a last use that
    // never happened. Days of the week count from Sunday as 1, so Wednesday is 4.
    EXPECT_EQ(metrics(found[0]), (std::map<std::string, std::string>{{"a.InstallEvent", "InstallEvent"},
                                                                     {"a.InstallDate", "3/11/2026"},
                                                                     {"a.DailyEngUserEvent", "DailyEngUserEvent"},
                                                                     {"a.MonthlyEngUserEvent", "MonthlyEngUserEvent"},
                                                                     {"a.LaunchEvent", "LaunchEvent"},
                                                                     {"a.Launches", "1"},
                                                                     {"a.AppID", "Demo 1.2 (120)"},
                                                                     {"a.HourOfDay", "10"},
                                                                     {"a.DayOfWeek", "4"}}));
    // The start is stamped one second before the clock, 1773223199 here, which puts it ahead of
    // anything tracked at the moment of launch.
    EXPECT_EQ(found[0].value("ts"), std::to_string(static_cast<long long>(kWednesdayMorning) - 1));
    auto context = TVXLifecycleGetContextData();
    ASSERT_TRUE(context);
    // The context data does include the device values that metrics() filters out of the hits.
    EXPECT_EQ(context->at("a.CarrierName"), ns::Value("Unknown"));
    EXPECT_EQ(context->at("a.Launches"), ns::Value("1"));
    EXPECT_EQ(storedDate("YRDL_START"), kWednesdayMorning);
    EXPECT_FALSE(ns::UserDefaults::standard()->boolForKey("RWLX7"));
}

TEST_F(LifecycleTest, AShortStayInTheBackgroundResumesTheSession) {
    launch();
    TVXAnalyticsTrackTimedActionStart("drawing", {});
    clock_->advance(50);
    background();
    EXPECT_EQ(storedDate("YRDL_PAUSE"), kWednesdayMorning + 50);
    EXPECT_TRUE(ns::UserDefaults::standard()->boolForKey("RWLX7"));
    clock_->advance(100);
    foreground();
    EXPECT_EQ(lifecycleHits().size(), 1u);
    // The session continues, but its start moves forward by the 100 seconds of the pause. Now
    // minus start is then 150 - 100 = 50, the time actually spent in the foreground.
    EXPECT_EQ(storedDate("YRDL_START"), kWednesdayMorning + 100);
    EXPECT_FALSE(storedDate("YRDL_PAUSE"));
    clock_->advance(10);
    TVXAnalyticsTrackTimedActionEnd("drawing", nullptr);
    auto all = hits();
    // The action ran from 0 to 160 on the clock; taking off the pause of 100 leaves 60 in the
    // application.
    EXPECT_EQ(all.back().value("c.a.action.time.total"), "160");
    EXPECT_EQ(all.back().value("c.a.action.time.inapp"), "60");
}

TEST_F(LifecycleTest, ALongStayInTheBackgroundBeginsANewSession) {
    launch();
    clock_->advance(50);
    background();
    clock_->advance(400);
    foreground();
    auto found = lifecycleHits();
    ASSERT_EQ(found.size(), 2u);
    auto second = metrics(found[1]);
    // The length runs from the start to the pause, 50 seconds; the 400 in the background do not
    // count.
    EXPECT_EQ(second["a.PrevSessionLength"], "50");
    EXPECT_EQ(second["a.Launches"], "2");
    EXPECT_EQ(second["a.DaysSinceFirstUse"], "0");
    EXPECT_EQ(second["a.DaysSinceLastUse"], "0");
    EXPECT_FALSE(second.count("a.DailyEngUserEvent"));
    EXPECT_FALSE(second.count("a.InstallEvent"));
    EXPECT_FALSE(second.count("a.CrashEvent"));
    // Unlike a resumed session, a new one starts at the moment of return, 50 + 400 seconds after
    // the launch.
    EXPECT_EQ(storedDate("YRDL_START"), kWednesdayMorning + 450);
}

TEST_F(LifecycleTest, HowTheLastProcessEndedDecidesTheNextLaunch) {
    // Killed in the foreground: a crash, and no length of the session it cut short.
    launch();
    // No background() comes before this, so the stored state is that of a process that vanished
    // while in use.
    newProcess();
    // The five seconds beyond two full days leave the day count at 2.
    clock_->advance(2 * 86400 + 5);
    launch();
    auto found = lifecycleHits();
    ASSERT_EQ(found.size(), 2u);
    auto crashed = metrics(found[1]);
    EXPECT_EQ(crashed["a.CrashEvent"], "CrashEvent");
    EXPECT_FALSE(crashed.count("a.PrevSessionLength"));
    EXPECT_EQ(crashed["a.DaysSinceFirstUse"], "2");
    EXPECT_EQ(crashed["a.DailyEngUserEvent"], "DailyEngUserEvent");

    // Ended in the background and started again within the time-out: the old session goes on.
    background();
    // The pause date is in the defaults and survives the restart, so the 100 seconds are measured
    // across two processes and stay below the limit of 300. The count of hits remains at two.
    newProcess();
    clock_->advance(100);
    launch();
    EXPECT_EQ(lifecycleHits().size(), 2u);
    EXPECT_FALSE(storedDate("YRDL_PAUSE"));
}

TEST_F(LifecycleTest, ASecondEntryIntoTheBackgroundKeepsTheFirstPause) {
    launch();
    clock_->advance(10);
    background();
    clock_->advance(50);
    // Posted by hand to deliver a second notification with no return to the foreground between
    // them. Taking the later time would count 50 seconds of background as use and make the pause
    // look shorter than it was.
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidEnterBackgroundNotification,
                                                  ui::Application::sharedApplication());
    EXPECT_EQ(storedDate("YRDL_PAUSE"), kWednesdayMorning + 10);
}

TEST_F(LifecycleTest, UpgradesAreCountedFromTheLaunchAfterThem) {
    launch();
    background();
    // Longer than the time-out, so that the next launch begins a new session and sends a hit.
    clock_->advance(1000);
    ns::Dictionary newer = demoInfo();
    newer["CFBundleVersion"] = ns::Value("121");
    newProcess(newer);
    launch();
    auto found = lifecycleHits();
    ASSERT_EQ(found.size(), 2u);
    auto upgrade = metrics(found[1]);
    EXPECT_EQ(upgrade["a.UpgradeEvent"], "UpgradeEvent");
    // The launch that finds the new version reports only the upgrade itself; the counters relative
    // to it appear from the following session on.
    EXPECT_FALSE(upgrade.count("a.LaunchesSinceUpgrade"));
    EXPECT_FALSE(upgrade.count("a.DaysSinceLastUpgrade"));
    EXPECT_FALSE(upgrade.count("a.CrashEvent"));

    background();
    clock_->advance(86400);
    foreground();
    found = lifecycleHits();
    ASSERT_EQ(found.size(), 3u);
    auto next = metrics(found[2]);
    EXPECT_FALSE(next.count("a.UpgradeEvent"));
    EXPECT_EQ(next["a.DaysSinceLastUpgrade"], "1");
    // Launch 2 was the upgrade, so launch 3 is the first one after it.
    EXPECT_EQ(next["a.LaunchesSinceUpgrade"], "1");
    EXPECT_EQ(next["a.Launches"], "3");
}

TEST_F(LifecycleTest, LaunchesNobodySawStartNoSession) {
    // The last two cases launch in the foreground, so there the launch option alone must hold the
    // session back. The Newsstand key does so even with an empty list.
    const struct {
        ns::Dictionary options;
        bool inBackground;
        const char* line;
    } cases[] = {
        {{}, true, "the application is in the background"},
        {{{ui::ApplicationLaunchOptionsNewsstandDownloadsKey, ns::Value(ns::Array{})}}, false,
         "it was triggered by a Newsstand download request"},
        {{{ui::ApplicationLaunchOptionsLocationKey, ns::Value(true)}}, false, "it was triggered by a location change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case needs an application that has not been launched yet. As hits add up over
        // processes, the empty list below also covers the cases before.
        newProcess();
        launch(c.options, c.inBackground);
        EXPECT_TRUE(lifecycleHits().empty());
        EXPECT_EQ(logCount(std::string("TVXMobile Debug: Analytics - App start detected but suppressing lifecycle hit "
                                       "because ") +
                           c.line),
                  1u);
    }
    // A suppressed launch only postpones the session: it starts once the user brings the
    // application to the front.
    newProcess();
    launch({}, true);
    foreground();
    EXPECT_EQ(lifecycleHits().size(), 1u);
}

TEST_F(LifecycleTest, TrackingCallsRightAfterLaunchShareOneStartThatComesFirst) {
    // A background launch starts no session, so the start is still open when the two tracking
    // calls compete for it.
    launch({}, true);
    std::thread other([] { TVXAnalyticsTrackAction("first", {}, true); });
    TVXAnalyticsTrackAction("second", {}, true);
    // Both calls must have been made before hits() drains the queue.
    other.join();
    auto all = hits();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].value("c.a.internalaction"), "Lifecycle");
    long long now = static_cast<long long>(kWednesdayMorning);
    EXPECT_EQ(all[0].value("ts"), std::to_string(now - 1));
    // The two actions may arrive in either order, so only their time is checked, not which is
    // which.
    for (int i : {1, 2}) EXPECT_EQ(all[i].value("ts"), std::to_string(now));
}

TEST_F(LifecycleTest, DaysAndMonthsChangeAtTheDevicesMidnight) {
    const struct {
        const char* name;
        double lastUse;  // GMT
        bool newDay, newMonth;
        const char* hour;
    } cases[] = {
        // 23:50 on 31 March five hours west of Greenwich, then 00:10 on 1 April there.
        {"local midnight", 1775019000, true, true, "0"},
        // 18:50 on 15 April there, then 19:10: midnight passed only in Greenwich.
        {"Greenwich midnight", 1776297000, false, false, "19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto facts = AnalyticsTest::facts();
        facts.secondsFromGMT = -5 * 3600;
        TVXSetSystemFactsForTesting(facts);
        newProcess();
        clock_->setNow(c.lastUse);
        launch();
        background();
        // 1200 seconds exceed the time-out, so the return sends a hit of its own, and that is the
        // one examined.
        clock_->advance(1200);
        foreground();
        auto found = lifecycleHits();
        ASSERT_FALSE(found.empty());
        auto m = metrics(found.back());
        EXPECT_EQ(m.count("a.DailyEngUserEvent") == 1, c.newDay);
        EXPECT_EQ(m.count("a.MonthlyEngUserEvent") == 1, c.newMonth);
        EXPECT_EQ(m["a.HourOfDay"], c.hour);
        // The defaults are kept between the cases, so the install was already counted by the first
        // launch of the loop.
        EXPECT_FALSE(m.count("a.InstallEvent")) << "one install only";
    }
}

TEST_F(LifecycleTest, KeepAliveContinuesTheSessionAfterAnyPause) {
    launch();
    background();
    // Set while the application is already paused, and still in time, because the decision falls
    // on the return. Without it, 5000 seconds would be far beyond the limit of 300 and a second
    // hit would follow.
    TVXMobileConfigSetLifecycleKeepAlive(true);
    clock_->advance(5000);
    foreground();
    EXPECT_EQ(lifecycleHits().size(), 1u);
    EXPECT_FALSE(storedDate("YRDL_PAUSE"));
}

}  // namespace
