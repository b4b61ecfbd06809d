/*
 * Follows hits through the worker's stored queue: when they are kept, sent, retried or deleted,
 * depending on the privacy status, offline tracking, the network and the kind of failure. Tracking
 * calls only start the work, so tests wait for the worker to go idle before they look at the queue
 * or the service. Failures come either from the service's scripted answers or from a transport
 * that returns an error before anything reaches the service. Pauses move the manual clock, so a
 * cool-down of 30 seconds takes no real time and can be counted. The queue lives in a file that
 * outlasts a worker, which some tests rely on and others must clear.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "analytics/tests/analytics_fixture.h"
#include "analytics/tvx_tracking.h"
#include "platform/net/url_error.h"
#include "testing/services/analytics/analytics_collection_service.h"
#include "testing/thread_gate.h"

namespace {

using test_services::AnalyticsCollectionService;
using test_services::CollectedHit;

class HitQueueTest : public AnalyticsTest {
protected:
    // Must run before startWorker in a test. Without a server the key is left out entirely rather
    // than set to an empty text.
    void configure(bool offline, const char* privacyDefault = "optedin", bool withServer = true) {
        ns::Dictionary analytics{{"rsids", ns::Value("suite")},
                                 {"ssl", ns::Value(false)},
                                 {"offlineEnabled", ns::Value(offline)},
                                 {"privacyDefault", ns::Value(privacyDefault)}};
        if (withServer) analytics["server"] = ns::Value(service_.server());
        useConfig(analytics);
        enableDebugLogging();
    }

    std::vector<std::string> sentActions() {
        std::vector<std::string> names;
        // A hit without an action gives "?", so the list keeps its length and order.
        for (const auto& hit : service_.hits()) names.push_back(hit.value("c.a.action").value_or("?"));
        return names;
    }

    // A transport that fails the first `failures` loads with `code`, then loads for real; it counts loads.
    TVXAnalyticsWorker::Transport failingFirst(int failures, long code) {
        // The numbers are captured by value because the transport is called after this method has
        // returned. With 0 failures it only counts loads.
        return [this, failures, code](const net::URLRequest& request, net::HTTPURLResponsePtr* response,
                                      ns::ErrorPtr* error) -> std::optional<ns::Data> {
            if (++loads_ <= failures) {
                *error = net::makeURLError(code, &request.url());
                return std::nullopt;
            }
            return net::URLConnection::sendSynchronousRequest(request, response, error);
        };
    }

    AnalyticsCollectionService service_;
    // Atomic, since the transport runs away from the test's thread.
    std::atomic<int> loads_{0};
};

TEST_F(HitQueueTest, UnknownStoresOptingInSendsOldestFirstOptingOutDeletes) {
    configure(true, "optunknown");
    startWorker();
    for (const char* name : {"A", "B", "C"}) TVXAnalyticsTrackAction(name, {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 3u);
    EXPECT_TRUE(service_.hits().empty());

    // The calls use 1 for opted in, 2 for opted out and 3 for unknown.
    TVXMobileConfigSetPrivacyStatus(1);
    waitIdle();
    EXPECT_EQ(sentActions(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(worker_->queueSize(), 0u);

    // Going back to unknown makes the queue store again, so D and E wait there for the opt-out to
    // delete them.
    TVXMobileConfigSetPrivacyStatus(3);
    for (const char* name : {"D", "E"}) TVXAnalyticsTrackAction(name, {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 2u);
    TVXMobileConfigSetPrivacyStatus(2);
    TVXAnalyticsTrackAction("F", {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 0u);
    // Still A, B and C: neither the deleted hits nor F, refused on arrival, were sent.
    EXPECT_EQ(service_.hits().size(), 3u);
    EXPECT_EQ(logCount("TVXMobile Debug: Analytics - Ignoring hit due to privacy status being opted out"), 1u);
}

TEST_F(HitQueueTest, OfflineStampsNeverGoBackwards) {
    configure(true);
    startWorker();
    TVXAnalyticsTrackInternal("First", {}, 1005, false);
    waitIdle();
    // 1000 is earlier than the last stamp, 1005, so the hit gets 1005 + 1 = 1006. The "ts" in its
    // context data is a separate variable and stays as it was.
    TVXAnalyticsTrackInternal("Second", {{"ts", ns::Value("1000")}}, 1000, false);
    waitIdle();
    auto hits = service_.hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].value("ts"), "1005");
    EXPECT_EQ(hits[1].value("ts"), "1006");
    EXPECT_EQ(hits[1].query.count("ts"), 1u);
    EXPECT_EQ(hits[1].value("c.ts"), "1000");  // the caller's own value is not the hit's stamp
    EXPECT_EQ(logCount("TVXMobile Debug: Analytics - Adjusting out of order hit timestamp(1000->1006)"), 1u);
}

TEST_F(HitQueueTest, WithoutOfflineTrackingHitsOlderThanFiveSecondsAreDropped) {
    configure(false);
    // With no network both hits stay in the queue while the clock moves. No worker exists yet, so
    // no change has to be passed on through the run loop.
    reachability_->set(net::NotReachable);
    startWorker();
    TVXAnalyticsTrackAction("Old", {}, false);  // stamped 1000
    waitIdle();
    clock_->setNow(1001);
    TVXAnalyticsTrackAction("Fresh", {}, false);  // stamped 1001
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 2u);
    clock_->setNow(1006);  // Old is 6 seconds old, Fresh 5
    setReachable(true);
    waitIdle();
    // The limit is inclusive: at 1006 the hit from 1001 is exactly 5 seconds old and still goes
    // out.
    EXPECT_EQ(sentActions(), std::vector<std::string>{"Fresh"});
    // Without offline tracking the stamp serves only to judge the age and isn't sent.
    EXPECT_EQ(service_.hits().at(0).value("ts"), std::nullopt);
    EXPECT_EQ(worker_->queueSize(), 0u);
}

struct Failure {
    const char* name;
    int status;             // the service's answer, when no error is scripted
    long code;              // a scripted loading error, 0 for none
    bool cut;               // the service closes the connection instead
    bool keptWithOffline;   // recoverable: kept, cooled down, sent again
};

// The names also become test names once reduced to letters and digits, so they must still differ
// after that.
const Failure kFailures[] = {
    {"server error 500", 500, 0, false, true},
    {"server error 503", 503, 0, false, true},
    {"connection cut", 200, 0, true, true},
    {"not connected (-1009)", 200, net::NSURLErrorNotConnectedToInternet, false, true},
    {"timed out (-1001)", 200, net::NSURLErrorTimedOut, false, true},
    {"data not allowed (-1020)", 200, -1020, false, true},
    {"not found 404", 404, 0, false, false},
    {"redirect without a place 302", 302, 0, false, false},
    {"cancelled authentication (-1012)", 200, net::NSURLErrorUserCancelledAuthentication, false, false},
};

class HitFailureTest : public HitQueueTest, public ::testing::WithParamInterface<Failure> {
protected:
    // Scripts only the first hit's answer. For a loading error there is nothing to prepare here,
    // as the transport from failingFirst fails before the service is reached.
    void failOnce(const Failure& f) {
        if (f.cut) {
            test_http::Answer cut = test_http::Answer::text(200, "partial");
            cut.cutAfterPieces = 0;
            service_.answerNextHitsWith({cut});
        } else if (f.code == 0) {
            test_http::Answer answer = test_http::Answer::text(f.status, "<html>answer</html>");
            service_.answerNextHitsWith({answer});
        }
    }
};

TEST_P(HitFailureTest, WithOfflineTrackingRecoverableFailuresCoolDownAndRetryOthersRemoveTheHit) {
    const Failure& f = GetParam();
    configure(true);
    failOnce(f);
    startWorker(failingFirst(f.code ? 1 : 0, f.code));
    TVXAnalyticsTrackAction("Once", {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 0u);
    // The service records a hit even when it answers with an error or cuts the connection, but a
    // scripted loading error never gets there, so that attempt is added by hand.
    std::size_t arrived = service_.hits().size() + (f.code ? 1 : 0);
    if (f.keptWithOffline) {
        // The cool-down is 30 pauses of one second, which takes the clock from 1000 to 1030. Two
        // attempts are expected: the failed one and the retry.
        EXPECT_EQ(sleeps_.load(), 30);
        EXPECT_EQ(clock_->now(), 1030.0);
        EXPECT_EQ(arrived, 2u);
        EXPECT_EQ(logCount("TVXMobile Debug: Analytics - Recoverable network error, imposing internal cooldown(30 seconds)"), 1u);
    } else {
        // Trying again would not help such a hit, so it is removed after one attempt and the queue
        // moves on without a pause.
        EXPECT_EQ(sleeps_.load(), 0);
        EXPECT_EQ(arrived, 1u);
        EXPECT_EQ(logCount("TVXMobile Warning: Analytics - Invalid hit (removed)"), 1u);
    }
}

TEST_P(HitFailureTest, WithoutOfflineTrackingEveryFailedHitIsDropped) {
    const Failure& f = GetParam();
    configure(false);
    failOnce(f);
    startWorker(failingFirst(f.code ? 1 : 0, f.code));
    TVXAnalyticsTrackAction("Once", {}, false);
    TVXAnalyticsTrackAction("Next", {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 0u);
    // With no retry there is nothing to cool down for, even after a failure that would be
    // recoverable with offline tracking.
    EXPECT_EQ(sleeps_.load(), 0);
    // The failed hit is gone; the next one goes out normally.
    std::size_t arrived = service_.hits().size() + (f.code ? 1 : 0);
    EXPECT_EQ(arrived, 2u);
    EXPECT_EQ(sentActions().back(), "Next");
}

INSTANTIATE_TEST_SUITE_P(Failures, HitFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) {
                             std::string name;
                             // The test framework accepts only letters, digits and underscores in
                             // these names: "timed out (-1001)" becomes "timedout1001".
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST_F(HitQueueTest, TheCoolDownEndsWhenTheNetworkGoesAndTheHitGoesOutWhenItComesBack) {
    configure(true);
    // The pauses take no real time, so without these gates the cool-down could be over before the
    // network goes. The sender stops in its fifth pause until the test has passed on the change.
    ThreadGate pausing, resume;
    onSleep_ = [&](int count) {
        if (count == 5) {
            pausing.open();
            ASSERT_TRUE(resume.wait());
        }
    };
    startWorker(failingFirst(1, net::NSURLErrorNotConnectedToInternet));
    TVXAnalyticsTrackAction("Patient", {}, false);
    ASSERT_TRUE(pausing.wait());
    setReachable(false);
    resume.open();
    waitIdle();
    // The loss of the network is noticed after the current pause, so no sixth one follows and the
    // hit stays in the queue.
    EXPECT_EQ(sleeps_.load(), 5);
    EXPECT_EQ(worker_->queueSize(), 1u);
    EXPECT_TRUE(service_.hits().empty());

    setReachable(true);
    waitIdle();
    // Only the first load was scripted to fail, so this second attempt reaches the service.
    EXPECT_EQ(sentActions(), std::vector<std::string>{"Patient"});
    EXPECT_EQ(worker_->queueSize(), 0u);
}

TEST_F(HitQueueTest, ARefusedConnectionWithoutOfflineTrackingDropsTheHit) {
    configure(false);
    // Stopped only after configure has taken its address, so the worker has a server to call but
    // nothing answers.
    service_.stop();
    startWorker();
    TVXAnalyticsTrackAction("Lost", {}, false);
    waitIdle();
    EXPECT_EQ(worker_->queueSize(), 0u);
    EXPECT_EQ(sleeps_.load(), 0);
}

TEST_F(HitQueueTest, ClearingEmptiesTheQueueAtOnce) {
    configure(true, "optunknown");
    startWorker();
    TVXAnalyticsTrackAction("A", {}, false);
    TVXAnalyticsTrackAction("B", {}, false);
    // Both hits must be in the queue before it is cleared, since one built later would be added
    // afterwards. The unknown status keeps them from being sent meanwhile.
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    worker_->clearAllHits();
    EXPECT_EQ(worker_->queueSize(), 0u);
}

TEST_F(HitQueueTest, StoredHitsSurviveARelaunchAndGoOutWithTheirOwnStamps) {
    configure(true, "optunknown");
    startWorker();
    TVXAnalyticsTrackAction("Before", {}, false);
    waitIdle();  // built (and stamped) before the clock moves
    clock_->setNow(1010);
    TVXAnalyticsTrackAction("Later", {}, false);
    waitIdle();
    // Nobody was asked for the analytics id yet: the user has not said yes.
    EXPECT_EQ(service_.connections(), 0u);

    // A new launch: a new worker on the same file, the configuration and identifiers read afresh.
    TVXAnalyticsWorker::setSharedInstanceForTesting(nullptr);
    // The old worker is let go before the new one starts on the same file.
    worker_.reset();
    forgetSDK();
    ns::UserDefaults::resetStandardUserDefaults();
    // Far from both stamps, so a hit stamped again on loading or sending would show up in the
    // checks below.
    clock_->setNow(5000);
    startWorker();
    EXPECT_EQ(worker_->queueSize(), 2u);
    TVXMobileConfigSetPrivacyStatus(1);
    waitIdle();
    auto hits = service_.hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].value("c.a.action"), "Before");
    EXPECT_EQ(hits[0].value("ts"), "1000");
    EXPECT_EQ(hits[1].value("ts"), "1010");
    // Opted in, the id is asked for once, and both hits go out under it (once each).
    EXPECT_EQ(service_.idRequests(), 1u);
    const std::string aid = AnalyticsCollectionService::validId();
    EXPECT_EQ(ns::UserDefaults::standard()->stringForKey(kTVXAIDDefaultsKey), aid);
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.value("aid"), aid);
        // The hits were stored before there was an id, so it is added on sending, and only once in
        // each.
        EXPECT_EQ(hit.query.count("aid"), 1u);
        EXPECT_TRUE(hit.query.wellFormed);
    }
    EXPECT_EQ(worker_->queueSize(), 0u);
}

TEST_F(HitQueueTest, NothingIsRequestedWithoutAServerOrWhileNotOptedIn) {
    struct Case {
        const char* name;
        const char* privacyDefault;
        bool withServer;
        unsigned stored;
    };
    const Case cases[] = {{"no server", "optedin", false, 1},
                          {"unknown", "optunknown", true, 1},
                          {"opted out", "optedout", true, 0}};
    // With an id stored, only the hit itself could cause a request; without one, asking for the id
    // could too. Neither may happen.
    for (bool idStored : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (idStored ? ", id stored" : ", no id yet"));
            // Each case needs its own configuration, and one already in memory would hide the new
            // bundle.
            forgetSDK();
            if (idStored) {
                ns::UserDefaults::standard()->setString("STORED", kTVXAIDDefaultsKey);
            } else {
                ns::UserDefaults::standard()->removeObjectForKey(kTVXAIDDefaultsKey);
            }
            configure(true, c.privacyDefault, c.withServer);
            // Fails nothing, but counts each load the worker attempts through this transport.
            startWorker(failingFirst(0, 0));
            TVXAnalyticsTrackAction("Quiet", {}, false);
            waitIdle();
            EXPECT_EQ(worker_->queueSize(), c.stored);
            // The next case's worker opens the same file and would count this hit as its own.
            worker_->clearAllHits();
            EXPECT_EQ(worker_->queueSize(), 0u);
        }
    }
    EXPECT_EQ(loads_.load(), 0);
    EXPECT_EQ(service_.connections(), 0u);
}

TEST_F(HitQueueTest, TheStoreIsTheDocumentedTableWith64BitStamps) {
    configure(true, "optunknown");
    startWorker();
    clock_->setNow(4102444800.0);  // 2100
    TVXAnalyticsTrackAction("Future", {}, false);
    waitIdle();
    sqlite3* db = nullptr;
    // The file is read with SQLite itself, past the worker, because installed applications hold
    // this table and later launches must be able to read it.
    ASSERT_EQ(sqlite3_open_v2((TVXGetCacheDirectory() + "/TVXMobileDataCache.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ID, URL, TIMESTAMP FROM HITS", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Columns count from 0, so 2 is TIMESTAMP. The 64-bit read matters: the 32-bit call would cut
    // the value off.
    EXPECT_EQ(sqlite3_column_int64(statement, 2), 4102444800LL);
    // SQLite's text is valid only until the next step, so it is copied here, before the check that
    // there is no second row.
    std::string url(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    EXPECT_TRUE(url.starts_with("s")) << url;
    EXPECT_NE(url.find("&ts=4102444800&"), std::string::npos) << url;
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    // The statement has to go first, as sqlite3_close refuses to close a database that still has
    // one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(HitQueueTest, IdentifiersNeverReachTheLogInTheClear) {
    configure(true);
    TVXMobileConfigSetUserIdentifier(std::string("secret-visitor"));
    startWorker();
    TVXAnalyticsTrackAction("Logged", {{"aid", ns::Value("context")}}, false);
    waitIdle();
    ASSERT_EQ(service_.hits().size(), 1u);
    // Shows that the request was logged at all; with an empty log the checks in the loop would
    // pass without testing anything.
    bool attempted = false;
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.find("secret-visitor"), std::string::npos) << line;
        EXPECT_EQ(line.find(AnalyticsCollectionService::validId()), std::string::npos) << line;
        attempted = attempted || line.starts_with("TVXMobile Debug: Analytics - Attempting to send request (");
    }
    EXPECT_TRUE(attempted);
    // Names are matched whole, so "said" keeps its value although it ends in "aid", while an "aid"
    // inside the context data is hidden too.
    EXPECT_EQ(TVXRedactIdentifiers("s1?AQB=1&aid=X&vid=Y&c.&aid=Z&.c&said=W"),
              "s1?AQB=1&aid=(hidden)&vid=(hidden)&c.&aid=(hidden)&.c&said=W");
}

}  // namespace
