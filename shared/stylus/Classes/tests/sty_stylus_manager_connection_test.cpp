// Which stylus the manager connects, when, and how it follows and abandons connections.

#include <gtest/gtest.h>

#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

// One stylus offered to the manager. The brand is a key into the fixture's brand managers and also
// its rank in ties. The uuid links the stylus to its press count, and an empty rssi means the
// signal is unknown, which counts as in range.
struct Candidate {
    int brand;
    std::string uuid;
    std::optional<int> rssi;
    int presses;
    bool connectable = true;
};

struct ChoiceCase {
    const char* name;
    std::vector<Candidate> candidates;
    std::string chosen;
    double after;  // seconds until it is connected
};

using ChoiceTest = StylusManagerTest;

TEST_F(ChoiceTest, TheMostDesirableStylusIsConnected) {
    // The order of preference is range, then press count, then brand, then place in the brand's
    // list. Range comes first, so "near" with 30 presses beats "far" with 60. When all are
    // distant, press counts no longer matter: "first" with 30 is taken before "busier" with 60,
    // after the two-second wait for distance.
    const ChoiceCase cases[] = {
        {"in range beats a busier distant one",
         {{1, "far", -70, 60}, {2, "near", -40, 30}}, "near", 0},
        {"in range beats a busier distant one listed after it",
         {{1, "near", std::nullopt, 30}, {1, "far", -80, 60}}, "near", 0},
        {"the higher press count wins",
         {{1, "less", -40, 31}, {3, "more", -50, 45}}, "more", 0},
        {"a tie goes to the earlier brand",
         {{3, "jot", -40, 40}, {2, "wacom", -40, 40}}, "wacom", 0},
        {"a tie within a brand goes to the earlier place",
         {{2, "first", -40, 40}, {2, "second", 0, 40}}, "first", 0},
        {"all distant: the first that can connect",
         {{1, "cannot", -70, 60, false}, {2, "first", -80, 30}, {3, "busier", -90, 60}}, "first", 2.0},
        {"a stylus that cannot connect is passed over",
         {{1, "cannot", -40, 60, false}, {3, "can", -40, 30}}, "can", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh manager and clock. The test framework has already called SetUp()
        // and will call TearDown() at the end, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        wantStylus();
        ns::Dictionary counts;
        // Press counts have to be in place before the list is announced, because the choice is
        // made at that moment.
        for (const auto& candidate : c.candidates) counts[candidate.uuid] = ns::Value(candidate.presses);
        setPressCounts(counts);
        for (const auto& candidate : c.candidates)
            brands[candidate.brand]->discover(candidate.uuid, candidate.rssi, false)->connectable = candidate.connectable;
        // The candidates were added silently and are announced together. Had each been announced
        // when found, the first one in range with 30 presses would have been connected before the
        // others were listed.
        brands[1]->announceChange();
        if (c.after > 0) {
            advanceTo(c.after - 0.01);
            EXPECT_EQ(manager->currentPressureStylus(), nullptr);
            advanceTo(c.after);
        }
        ASSERT_NE(manager->currentPressureStylus(), nullptr);
        EXPECT_EQ(manager->currentPressureStylus()->UUID(), c.chosen);
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnecting);
        EXPECT_EQ(manager->activeStylus(), manager->fingerStylus()) << "the finger stays active while connecting";
    }
}

// Describes a single stylus and the time the manager should let pass, counted from its discovery,
// before it connects.
struct DelayCase {
    const char* name;
    int presses;
    std::optional<int> rssi;
    bool connectToDistantStyli;
    double delay;
};

TEST_F(ChoiceTest, AFirstSeenStylusWaitsByPreferenceAndDistance) {
    // The wait is 3 s less a tenth of a second per press, and zero from 30 presses up: 15 gives
    // 1.5 s and 29 gives 0.1 s. A distant stylus waits 2 s more, so 0 presses give 5 s and 30 give
    // 2 s, unless distant styli are allowed. An unknown signal adds nothing.
    const DelayCase cases[] = {
        {"never drawn with", 0, std::nullopt, false, 3.0},
        {"15 presses", 15, -40, false, 1.5},
        {"29 presses", 29, -40, false, 0.1},
        {"30 presses", 30, -40, false, 0.0},
        {"60 presses", 60, std::nullopt, false, 0.0},
        {"distant, never drawn with", 0, -70, false, 5.0},
        {"distant, 30 presses", 30, -66, false, 2.0},
        {"distant allowed", 0, -70, true, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        manager->setConnectToDistantStyli(c.connectToDistantStyli);
        wantStylus();
        setPressCounts({{"PEN", ns::Value(c.presses)}});
        auto stylus = brands[2]->discover("PEN", c.rssi);
        // The manager stores the end of the wait on the stylus as an absolute time, set as soon as
        // the discovery is announced.
        EXPECT_NEAR(stylus->recheckTimestamp(), kStart + c.delay, 1e-6);
        if (c.delay > 0) {
            advanceTo(c.delay - 0.001);
            EXPECT_FALSE(brands[2]->called("connect PEN"));
            // The small excess keeps rounding in sums such as start + 0.1 from leaving the clock
            // just short of the timer.
            advanceTo(c.delay + 1e-6);
        }
        EXPECT_TRUE(brands[2]->called("connect PEN"));
        EXPECT_EQ(stylus->stylusState(), STYStylusStateConnecting);
    }
}

TEST_F(ChoiceTest, CancelledAttemptsBackOffFiveSecondsEachUpToTwenty) {
    // Five seconds per cancelled attempt, capped at twenty: 4 gives 20, and 9 gives 20 as well,
    // not 45.
    const std::pair<int, double> cases[] = {{1, 5.0}, {2, 10.0}, {4, 20.0}, {9, 20.0}};
    for (const auto& [cancelled, delay] : cases) {
        SCOPED_TRACE(cancelled);
        TearDown();
        SetUp();
        wantStylus();
        // With 30 presses the preference wait is zero, so the delay measured here comes from the
        // cancelled attempts alone.
        setPressCounts({{"PEN", ns::Value(30)}});
        brands[1]->announceChange();  // a look at an empty list
        auto stylus = brands[1]->discover("PEN", std::nullopt, false);
        // This time has already passed and would let the stylus connect at once. Because it is
        // older than the manager's last look, it is replaced by one worked out from the cancel
        // count.
        stylus->setRecheckTimestamp(kStart - 1);  // computed before that look
        stylus->setConnectionCancelCount(cancelled);
        brands[1]->announceChange();
        EXPECT_NEAR(stylus->recheckTimestamp(), kStart + delay, 1e-9);
        advanceTo(delay - 0.001);
        EXPECT_FALSE(brands[1]->called("connect PEN"));
        advanceTo(delay);
        EXPECT_TRUE(brands[1]->called("connect PEN"));
    }
}

TEST_F(ChoiceTest, AConnectionStuckConnectingIsAbandonedAfterSevenSeconds) {
    wantStylus();
    setPressCounts({{"PEN", ns::Value(30)}});
    auto stylus = brands[1]->discover("PEN");
    ASSERT_EQ(stylus->stylusState(), STYStylusStateConnecting);
    advanceTo(6.99);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnecting);
    advanceTo(7.0);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    // Giving up counts as a cancelled attempt, and this count sets the length of the next
    // back-off.
    EXPECT_EQ(stylus->connectionCancelCount(), 1);
    EXPECT_EQ(manager->currentPressureStylus(), nullptr);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());

    // The next look waits out the back-off, then tries again.
    brands[1]->announceChange();
    // The back-off runs from the look at 7 s, not from the first attempt: one cancelled attempt
    // adds 5 s, so the stylus is tried again at 12 s.
    EXPECT_NEAR(stylus->recheckTimestamp(), kStart + 7.0 + 5.0, 1e-9);
    advanceTo(11.99);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    advanceTo(12.0);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnecting);
}

TEST_F(ChoiceTest, PairingIsNeverTimedOut) {
    wantStylus();
    // Must be set before the discovery: with 30 presses the connection starts at once, and the
    // fake takes its state from here.
    brands[3]->connectingState = STYStylusStatePairing;
    setPressCounts({{"JOT", ns::Value(30)}});
    auto stylus = brands[3]->discover("JOT");
    // Far beyond the seven seconds allowed for connecting. The stylus is still pairing, and
    // nothing has been added to its cancel count.
    advance(60);
    EXPECT_EQ(stylus->stylusState(), STYStylusStatePairing);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStatePairing);
    EXPECT_EQ(stylus->connectionCancelCount(), 0);
}

TEST_F(ChoiceTest, AnyOtherStateReportCancelsTheTimeOutAndAnActiveStylusTakesOver) {
    std::vector<std::shared_ptr<STYStylus>> activeStyli;
    // Observed through the class object and the "instance" key, so the observer follows the shared
    // manager's active stylus without holding the manager itself.
    auto token = ns::observeKeyPath(STYStylusManager::classObject(), "instance.activeStylus",
                                    ns::NSKeyValueObservingOptionNew, [&](const ns::KeyValueChange& change) {
                                        activeStyli.push_back(change.newValue.objectAs<STYStylus>());
                                    });
    wantStylus();
    setPressCounts({{"PEN", ns::Value(30)}});
    auto stylus = brands[2]->discover("PEN");
    // Earlier failures are put in place so that the reset to zero after a successful connection
    // can be seen.
    stylus->setConnectionCancelCount(2);
    advance(3);
    // A connected but stopped stylus is started by the manager, which is why the state read
    // afterwards is already active and startCount is one.
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    EXPECT_EQ(stylus->startCount, 1);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(manager->activeStylus(), stylus);
    EXPECT_EQ(stylus->connectionCancelCount(), 0);
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    // Only the change from finger to pen is notified. The connecting phase leaves the finger
    // active and so sends nothing.
    ASSERT_EQ(activeStyli.size(), 1u);
    EXPECT_EQ(activeStyli[0], stylus);
    // Runs past the seven-second limit, which a timer left over from the connecting phase would
    // have used to drop the working stylus.
    advance(30);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);

    // Losing it brings the finger back and starts scanning again.
    stylus->changeStylusState(STYStylusStateDisconnected);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(manager->currentPressureStylus(), nullptr);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
}

TEST_F(ChoiceTest, AvailableStyliFormOneListInBrandOrder) {
    wantStylus();
    // The styli are found in a different order from the one expected: the list goes by brand
    // number first and by order of discovery within a brand, so J0 comes last although it was
    // found first.
    brands[3]->discover("J0", std::nullopt, false);
    brands[1]->discover("P0", std::nullopt, false);
    brands[1]->discover("P1", std::nullopt, false);
    brands[2]->discover("W0", std::nullopt, false);
    ASSERT_EQ(manager->availableStyliCount(), 4);
    const char* expected[] = {"P0", "P1", "W0", "J0"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->availableStylusAtIndex(i)->UUID(), expected[i]);
    // An index at or past the count, or below zero, gives null instead of failing.
    EXPECT_EQ(manager->availableStylusAtIndex(4), nullptr);
    EXPECT_EQ(manager->availableStylusAtIndex(-1), nullptr);
}

TEST_F(ChoiceTest, NothingIsConnectedWhileNoStylusIsWanted) {
    manager->initiate();
    EXPECT_TRUE(brands.empty()) << "brand managers are made only once a stylus is wanted";
    manager->setShouldConnectToFirstAvailableStylus(true);
    ASSERT_EQ(brands.size(), 3u);
    // Switched off again once the brand managers exist, so the discovery below does reach the
    // manager. With 60 presses the stylus would be connected at once if one were wanted.
    manager->setShouldConnectToFirstAvailableStylus(false);
    setPressCounts({{"PEN", ns::Value(60)}});
    brands[1]->discover("PEN");
    advance(10);
    EXPECT_FALSE(brands[1]->called("connect PEN"));
}

}  // namespace
}  // namespace stylustest
