/*
 * Checks how the engine's network state decides whether synchronizing may run, and how the engine
 * follows changes in reachability. The state is either stored directly through its setter or comes
 * from the fixture's network, in which case the main run loop has to turn before the engine shows
 * it. Time is moved by advancing that loop, so the sixty-second recheck is tested without waiting.
 * Results are read from the engine, from posted notifications and from the log. Most tests
 * initialise the engine first, since before that a new state is merely stored.
 */
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value_object.h"
#include "sync/tests/sync_fixture.h"

namespace tse::testing {
namespace {

using SyncEngineNetworkTest = SyncTest;

// Counts the restriction notices posted while it lives.
class RestrictionCounter {
public:
    // The observer keeps this object's address, so a counter has to stay where it was built.
    RestrictionCounter()
        : token_(ns::NotificationCenter::defaultCenter()->addObserver(
              kTavexSyncEngineNetworkStateRestrictionNotification, nullptr,
              [this](const ns::Notification&) { ++count; })) {}
    // Declared before the token, so it is already zero when the observer is registered.
    int count = 0;

private:
    ns::ObserverToken token_;
};

// With minimum 2, state 0 alone is refused, and even then a job need not abort. With minimum 1,
// state 1 alone is allowed, and each other state also asks for an abort: state 2 gives one
// restriction notice from the first question and true from the second.
TEST_F(SyncEngineNetworkTest, GatingTable) {
    initialise();
    struct Case {
        int minimum;
        int state;
        bool allows;
        bool requiresAborting;
    } cases[] = {
        {2, -1, true, false}, {2, 0, false, false}, {2, 1, true, false}, {2, 2, true, false},
        {1, -1, false, true}, {1, 0, false, true},  {1, 1, true, false}, {1, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "minimum " << c.minimum << " state " << c.state);
        engine->setMinimumNetworkStateForSynchronizing(c.minimum);
        engine->setNetworkState(c.state);
        // Created after the setters, because setting a state below the minimum can post a
        // restriction notice of its own.
        RestrictionCounter restrictions;
        EXPECT_EQ(engine->networkStateAllowsSynchronizing(), c.allows);
        EXPECT_EQ(restrictions.count, c.allows ? 0 : 1);
        // A fresh counter, so the notice from the question before is not counted again.
        RestrictionCounter abortRestrictions;
        EXPECT_EQ(engine->networkStateRequiresAborting(), c.requiresAborting);
        EXPECT_EQ(abortRestrictions.count, 0);  // no job is running
    }
}

TEST_F(SyncEngineNetworkTest, StateChangesOnlyStoreBeforeInitialisation) {
    RestrictionCounter restrictions;
    engine->setNetworkState(0);
    EXPECT_EQ(engine->networkState(), 0);
    EXPECT_EQ(restrictions.count, 0);
    initialise();
    // The state is 0 already; setting the same value again still leads to a synchronize attempt.
    engine->setNetworkState(0);  // below the minimum: the skipped synchronize says why
    EXPECT_EQ(restrictions.count, 1);
}

TEST_F(SyncEngineNetworkTest, OfflineStartsTheSixtySecondRecheckAndOnlineStopsIt) {
    initialise();
    EXPECT_EQ(engine->networkState(), 1);
    EXPECT_FALSE(engine->hasNetworkStateTimer());

    std::vector<int> announced;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        kTavexSyncEngineNetworkStateChangedNotification, nullptr, [&](const ns::Notification& note) {
            auto state = std::dynamic_pointer_cast<ns::ValueObject>(note.object());
            // -9 is no network state, so a notification without a usable number shows up in the
            // list.
            announced.push_back(state ? int(state->value().integerValue(-9)) : -9);
        });
    network->set(net::NotReachable);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(engine->networkState(), 0);
    EXPECT_TRUE(engine->hasNetworkStateTimer());
    EXPECT_EQ(announced, std::vector<int>{0});
    EXPECT_TRUE(logged("Network state changed: offline"));

    engine->startNetworkStateTimer();  // a second start keeps the one timer
    engine->setDebug(true);
    // Cleared so that the count below covers this stretch alone. One line at second 60 and none at
    // 59 fixes the interval, and a doubled timer would show as two lines.
    log.clear();
    ns::RunLoop::main().advance(59);
    EXPECT_FALSE(logged("Polling network state."));
    ns::RunLoop::main().advance(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Polling network state."), 1);

    network->set(net::ReachableViaWWAN);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(engine->networkState(), 2);
    EXPECT_FALSE(engine->hasNetworkStateTimer());
    EXPECT_EQ(announced, (std::vector<int>{0, 2}));
    log.clear();
    // Two full intervals, so a timer that was still running would have polled.
    ns::RunLoop::main().advance(120);
    EXPECT_FALSE(logged("Polling network state."));
}

TEST_F(SyncEngineNetworkTest, FacadeMadeOfflineRunsTheTimerBeforeInitialisation) {
    TSESyncEngine::resetSharedForTesting();
    // Reachability is set before the new facade is made, because the facade takes its first state
    // from it.
    network->set(net::NotReachable);
    engine = TSESyncEngine::get();
    EXPECT_EQ(engine->networkState(), 0);
    EXPECT_TRUE(engine->hasNetworkStateTimer());
    network->set(net::ReachableViaWiFi);
    ns::RunLoop::main().advance(60);
    EXPECT_EQ(engine->networkState(), 1);
    EXPECT_FALSE(engine->hasNetworkStateTimer());
}

TEST_F(SyncEngineNetworkTest, SyncFromCloudMarksThatSynchronizingIsNeeded) {
    initialise();
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineSyncFromCloudNotification);
    EXPECT_TRUE(engine->needsSynchronizing());
    // Put back to false so that the second notification is judged by itself: a failed event
    // registration must not ask for synchronizing.
    engine->setNeedsSynchronizing(false);
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineEventRegistrationFailedNotification);
    EXPECT_FALSE(engine->needsSynchronizing());
}

TEST_F(SyncEngineNetworkTest, SkippedSynchronizeIsLoggedInDebugModeOnly) {
    initialise();
    engine->setNeedsSynchronizing(true);
    // The setter has already tried to synchronize and been skipped, yet nothing is logged while
    // debug mode is off.
    EXPECT_TRUE(log.empty());
    engine->setDebug(true);
    engine->synchronize();
    // The line gives the four conditions. Here synchronizing is needed and the network allows it,
    // so isStarted="0" is what holds it back.
    EXPECT_TRUE(logged(R"(Synchronizing skipped: isStarted="0" isSynchronizing="0" needsSynchronizing="1" networkAllowsForSynchronizing="1")"));
}

}  // namespace
}  // namespace tse::testing
