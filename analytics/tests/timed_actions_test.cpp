/*
 * Checks timed actions from start to end through the real stores and the worker, down to the hits
 * a local collection service receives. A started action and its context data are kept in an SQLite
 * file; ending it works out the durations and turns it into one ordinary hit. The test clock is
 * moved by hand, so the durations can be compared exactly. The work runs on queues, so the helpers
 * drain these before they look at a result.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_timed_actions.h"
#include "testing/services/analytics/analytics_collection_service.h"

namespace {

using test_services::AnalyticsCollectionService;
using test_services::CollectedHit;

// The fixture's worker is started last in SetUp(), after the configuration names the local
// service, so its hits go there.
class TimedActionsTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        useConfig({{"rsids", ns::Value("suite")},
                   {"server", ns::Value(service_.server())},
                   {"ssl", ns::Value(false)},
                   {"privacyDefault", ns::Value("optedin")}});
        enableDebugLogging();
        startWorker();
    }

    std::vector<CollectedHit> sent() {
        // The queues are drained in the order the work passes through them: the timed action is
        // finished first, its hit is then made on the analytics queue, and the worker stores and
        // sends it. Another order could return before the last hit has arrived.
        TVXGetProcessingQueueTimedActions()->waitUntilAllOperationsAreFinished();
        TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
        waitIdle();
        return service_.hits();
    }

    // CONTEXTDATA rows of the stored action (read from the file, as another process would).
    static int contextRows(const std::string& key) {
        // Pending writes must reach the file before a second connection reads it.
        TVXGetProcessingQueueTimedActions()->waitUntilAllOperationsAreFinished();
        sqlite3* db = nullptr;
        std::string path = TVXGetCacheDirectory() + "/TVXMobileTimedEventsCache.sqlite";
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM CONTEXTDATA WHERE KEY=?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // A count is 0 or more, so -1 marks a query that failed and cannot be mistaken for "no
        // rows".
        int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    AnalyticsCollectionService service_;
};

TEST_F(TimedActionsTest, DurationsCountTheWholeTimeAndTheTimeInTheApplication) {
    struct Case {
        const char* name;
        double pause;  // reported by a lifecycle start
        double endAfter;
        const char* total;
        const char* inApp;
    };
    // In the second case the action ends 100 seconds after its start and a pause of 30 was
    // reported, so the total is 100 and the time in the application 100 - 30 = 70. In the first,
    // 0.9 seconds gives "0": fractions are dropped, not rounded up.
    const Case cases[] = {
        {"same second", 0, 0.9, "0", "0"},
        {"a pause of 30 seconds", 30, 100, "100", "70"},
        {"no pause", 0, 45, "45", "45"},
    };
    double start = clock_->now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock_->setNow(start);
        TVXAnalyticsTrackTimedActionStart(c.name, {{"k", ns::Value("v")}});
        if (c.pause > 0) {
            // The clock moves past the pause before it is reported, as it would when the
            // application comes back.
            clock_->advance(c.pause);
            TVXAnalyticsTrackTimedActionUpdateAdjustedStartTime(static_cast<int>(c.pause));
        }
        clock_->setNow(start + c.endAfter);
        TVXAnalyticsTrackTimedActionEnd(c.name, nullptr);
        auto hits = sent();
        ASSERT_FALSE(hits.empty());
        // The service keeps the hits of the earlier cases too, so the last one belongs to this
        // case.
        const auto& hit = hits.back();
        EXPECT_EQ(hit.value("c.a.action"), c.name);
        EXPECT_EQ(hit.value("c.a.action.time.total"), c.total);
        EXPECT_EQ(hit.value("c.a.action.time.inapp"), c.inApp);
        EXPECT_EQ(hit.value("c.k"), "v");
        EXPECT_FALSE(TVXAnalyticsTrackTimedActionExists(c.name));
        // The longest case lasts 100 seconds, so a step of 1000 keeps the clock from going back
        // between cases.
        start += 1000;
    }
}

TEST_F(TimedActionsTest, ExistsAnswersAfterTheQueuedWork) {
    // No queue is drained between these calls, so each answer has to take account of the start or
    // end just before it. An empty name is simply not found.
    EXPECT_FALSE(TVXAnalyticsTrackTimedActionExists("edit"));
    TVXAnalyticsTrackTimedActionStart("edit", {});
    EXPECT_TRUE(TVXAnalyticsTrackTimedActionExists("edit"));
    TVXAnalyticsTrackTimedActionEnd("edit", nullptr);
    EXPECT_FALSE(TVXAnalyticsTrackTimedActionExists("edit"));
    EXPECT_FALSE(TVXAnalyticsTrackTimedActionExists(""));
}

TEST_F(TimedActionsTest, ARestartDropsTheOldStartAndItsData) {
    TVXAnalyticsTrackTimedActionStart("edit", {{"old", ns::Value("1")}});
    clock_->advance(50);
    TVXAnalyticsTrackTimedActionStart("edit", {{"new", ns::Value("2")}});
    // The second start came at 50 seconds and the end at 60, so the total is 10 and not 60.
    clock_->advance(10);
    TVXAnalyticsTrackTimedActionEnd("edit", nullptr);
    auto hits = sent();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].value("c.a.action.time.total"), "10");
    EXPECT_FALSE(hits[0].value("c.old"));
    EXPECT_EQ(hits[0].value("c.new"), "2");
}

TEST_F(TimedActionsTest, UpdatesReplaceValuesKeyByKey) {
    TVXAnalyticsTrackTimedActionStart("edit", {{"a", ns::Value("1")}, {"b", ns::Value("1")}});
    TVXAnalyticsTrackTimedActionUpdate("edit", {{"a", ns::Value("2")}});
    TVXAnalyticsTrackTimedActionUpdate("edit", {{"a", ns::Value("3")}, {"n", ns::Value(5)}});
    // An empty update changes nothing and only logs the warning counted below.
    TVXAnalyticsTrackTimedActionUpdate("edit", {});
    // The key was set three times and still has one row, so an update replaces the row instead of
    // adding another.
    EXPECT_EQ(contextRows("a"), 1);
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Cannot update timed action with blank context data, skipping."), 1u);
    // Updating an unknown action neither creates it nor touches "edit", whose value for the key
    // stays "3".
    TVXAnalyticsTrackTimedActionUpdate("never started", {{"a", ns::Value("9")}});
    TVXAnalyticsTrackTimedActionEnd("edit", nullptr);
    auto hits = sent();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].value("c.a"), "3");
    EXPECT_EQ(hits[0].value("c.b"), "1");
    EXPECT_EQ(hits[0].value("c.n"), "5");
    // Ending the action also deletes its context rows, so a later action of the same name starts
    // empty.
    EXPECT_EQ(contextRows("a"), 0);
}

TEST_F(TimedActionsTest, TheLogicBlockSeesTheDurationsAndMayCancelOrChangeTheData) {
    TVXAnalyticsTrackTimedActionStart("kept", {{"a.action.time.total", ns::Value("caller")}});
    TVXAnalyticsTrackTimedActionStart("cancelled", {});
    clock_->advance(20);
    // The test clock cannot yield -1 here, so a value of 20 shows that the block was really
    // called.
    double seenInApp = -1, seenTotal = -1;
    TVXAnalyticsTrackTimedActionEnd("kept", [&](double inApp, double total, ns::Dictionary& data) {
        seenInApp = inApp;
        seenTotal = total;
        data["added"] = "yes";
        // The start data and the block each try to set one of the duration keys. Both lose to the
        // measured 20, so the durations are written after the block has run, while its other
        // additions are kept.
        data["a.action.time.inapp"] = "caller";
        return true;
    });
    // Returning false stops the hit but not the ending: the action is gone afterwards and cannot
    // be ended again.
    TVXAnalyticsTrackTimedActionEnd("cancelled", [](double, double, ns::Dictionary&) { return false; });
    EXPECT_EQ(seenInApp, 20);
    EXPECT_EQ(seenTotal, 20);
    auto hits = sent();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].value("c.a.action"), "kept");
    EXPECT_EQ(hits[0].value("c.added"), "yes");
    EXPECT_EQ(hits[0].value("c.a.action.time.total"), "20");
    EXPECT_EQ(hits[0].value("c.a.action.time.inapp"), "20");
    EXPECT_FALSE(TVXAnalyticsTrackTimedActionExists("cancelled"));
    EXPECT_EQ(logCount("TVXMobile Debug: Analytics - Not finishing timed action due to block cancellation(cancelled)"), 1u);
}

TEST_F(TimedActionsTest, EndingWhatNeverStartedSendsNothing) {
    TVXAnalyticsTrackTimedActionEnd("ghost", nullptr);
    // The empty name is refused at the start and again at the end, each with its own warning, and
    // not reported as an action that had not yet begun.
    TVXAnalyticsTrackTimedActionStart("", {});
    TVXAnalyticsTrackTimedActionEnd("", nullptr);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Attempted to end timed action that had not yet begun(ghost) ignoring."), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Cannot start timed action with a nil or empty action"), 1u);
    EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Cannot end timed action with a nil or empty action"), 1u);
}

TEST_F(TimedActionsTest, StartedActionsOutliveTheProcess) {
    TVXAnalyticsTrackTimedActionStart("long", {{"k", ns::Value("v")}});
    TVXCloseTimedActionsForTesting();  // the next launch opens the same file
    // The start time comes from the file, so the 500 seconds that pass while it is closed count in
    // full.
    clock_->advance(500);
    EXPECT_TRUE(TVXAnalyticsTrackTimedActionExists("long"));
    TVXAnalyticsTrackTimedActionEnd("long", nullptr);
    auto hits = sent();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].value("c.a.action.time.total"), "500");
    EXPECT_EQ(hits[0].value("c.k"), "v");
}

}  // namespace
