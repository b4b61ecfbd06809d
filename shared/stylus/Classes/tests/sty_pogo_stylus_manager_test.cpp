// The Pogo adapter driven through a scripted kit: discovery, connection, reports of the connected pen,
// disconnection and shutdown, with the real stylus manager choosing and following the pen.

#include <gtest/gtest.h>

#include "platform/foundation/key_value_observing.h"
#include "shared/stylus/Classes/tests/pogo_fixture.h"

namespace stylustest {
namespace {

// --- The stylus on its own --------------------------------------------------------------------------------

TEST_F(PogoTest, PressureIsClippedAtTheFullLevelAndScaled) {
    // The stylus is used alone here: raw pressure goes in through setPressure and comes out of
    // getFilteredPressure, with no manager taking part.
    auto p = kit.peripheral("A");
    STYPogoStylus stylus(p, nullptr, nullptr);
    EXPECT_FLOAT_EQ(stylus.maxPressure(), 0.9f);
    // Raw pressure is cut off at 0.9 and divided by it, so 0.45 gives 0.5, while 0.95 and 3.0 both
    // end at 1.0 instead of passing the top of the range.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& [kitPressure, expected] : cases) {
        stylus.setPressure(kitPressure);
        // The last two arguments say whether a new stroke starts and whether to filter. With both
        // false the scaled sample comes back unblended, and filteredPressure() must still report
        // that same result.
        EXPECT_FLOAT_EQ(stylus.getFilteredPressure({}, 10, false, false), expected) << kitPressure;
        EXPECT_FLOAT_EQ(stylus.filteredPressure(), expected);
    }
}

// Each request, filtered or not, stamps the time that the next filtered one measures its step
// from. If only filtered requests did so, the sample after a pause in filtering would be blended
// with too long a step.
TEST_F(PogoTest, FilteredPressureMeasuresItsStepFromEveryRequest) {
    auto p = kit.peripheral("A");
    STYPogoStylus stylus(p, nullptr, nullptr);
    const float rc = stylus.lowPassFilterLevel();
    // A low-pass step: the result moves from previous towards input by the fraction dt / (rc +
    // dt), so a longer step gives the new sample more weight. Taking rc from the stylus keeps the
    // expected values right if the filter level is changed.
    auto blend = [rc](float previous, float input, float dt) { return previous + dt / (rc + dt) * (input - previous); };

    // The first filtered request has no previous time: a full step, whatever the clock reads.
    stylus.setPressure(0.9f);
    EXPECT_FLOAT_EQ(stylus.getFilteredPressure({}, 10, false, true), blend(0.0f, 1.0f, 1.0f));
    const float afterFirst = stylus.filteredPressure();

    // An unfiltered request 100 ms later still moves the stored time...
    advance(0.1);
    stylus.setPressure(0.0f);
    EXPECT_FLOAT_EQ(stylus.getFilteredPressure({}, 10, false, false), 0.0f);
    // The clock counts in seconds and the stylus stamps in milliseconds, hence the factor of 1000.
    EXPECT_DOUBLE_EQ(stylus.timeStamp(), clock->now() * 1000.0);
    // ...so a filtered one 5 ms after it blends a quarter step, not a full one.
    advance(0.005);
    stylus.setPressure(0.45f);
    // The expected blend starts from the first filtered result, not from the 0.0 just returned:
    // the unfiltered request moves the time but not the value that filtering continues from.
    EXPECT_NEAR(stylus.getFilteredPressure({}, 10, false, true), blend(afterFirst, 0.5f, 0.25f), 1e-4);
    // A new stroke starts from the sample itself.
    advance(0.005);
    // The third argument drops the filter's history, so 0.45 / 0.9 = 0.5 comes back whole even
    // though filtering is on. Without this, each stroke would begin with a trace of the one
    // before.
    EXPECT_FLOAT_EQ(stylus.getFilteredPressure({}, 10, true, true), 0.5f);
}

TEST_F(PogoTest, SignalAndRange) {
    struct Case {
        const char* name;
        bool connected;
        std::optional<int> rssi;
        std::optional<int> reported;
        bool inRange;
    };
    // The limit is inclusive: -80 is in range and -81 is not. An unknown signal counts as in
    // range, so a pen without a reading is not held back. A connected pen at -95 reports -80, the
    // weakest value still in range, so a poor reading cannot make a pen in use look distant.
    const Case cases[] = {
        {"connected", true, -95, -80, true},   {"-80 dBm", false, -80, -80, true},
        {"-81 dBm", false, -81, -81, false},   {"unknown", false, std::nullopt, std::nullopt, true},
        {"zero", false, 0, 0, true},           {"near", false, -30, -30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = kit.peripheral("A", c.rssi);
        p->connected = c.connected;
        STYPogoStylus stylus(p, nullptr, nullptr);
        EXPECT_EQ(stylus.RSSI(), c.reported);
        EXPECT_EQ(stylus.isInRange(), c.inRange);
        EXPECT_EQ(stylus.isConnectedOrPairing(), c.connected);
    }
}

TEST_F(PogoTest, IdentityNameAndConnectability) {
    auto p = kit.peripheral("A");
    p->parent->uuid = std::array<std::uint8_t, 16>{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    STYPogoStylus stylus(p, nullptr, nullptr);
    // The sixteen bytes are written in array order as uppercase hex, grouped 4-2-2-2-6 with
    // dashes.
    EXPECT_EQ(stylus.UUID(), "12345678-9ABC-DEF0-0123-456789ABCDEF");
    EXPECT_EQ(stylus.brand(), STYStylusBrandPogo);
    EXPECT_TRUE(stylus.isPressureStylus());
    EXPECT_TRUE(stylus.supportsPalmRejection());
    EXPECT_EQ(stylus.batteryLevel(), 80);
    // The identifier is read through the peripheral's parent at each call, so changes made after
    // construction show up. A missing identifier and a missing parent both give an empty string,
    // and callers have to allow for that.
    p->parent->uuid.reset();
    EXPECT_EQ(stylus.UUID(), "");
    p->parent.reset();
    EXPECT_EQ(stylus.UUID(), "");

    auto unnamed = kit.peripheral("B");
    unnamed->name.reset();
    EXPECT_EQ(STYPogoStylus(unnamed, nullptr, nullptr).name(), "Pogo Connect");

    EXPECT_TRUE(stylus.canConnect());
    // A peripheral in the middle of connecting is refused as long as the stylus holds no pen. Once
    // setPen has attached one, the same flag no longer blocks it.
    p->beingConnected = true;
    EXPECT_FALSE(stylus.canConnect());
    auto pen = std::make_shared<FakePen>(p);
    stylus.setPen(pen);
    EXPECT_TRUE(stylus.canConnect()) << "a pen the kit connected by itself may be taken over";
}

// --- Discovery and the list -------------------------------------------------------------------------------

TEST_F(PogoTest, DiscoveryAnnouncesNewPensOnlyWhileScanning) {
    // The adapter is built by hand here instead of through startPogo(), so that the recorder is
    // its delegate and sees each announcement.
    auto pogo = std::make_shared<STYPogoStylusManager>();
    auto recorder = std::make_shared<RecordingListDelegate>();
    pogo->setDelegate(recorder);
    pogo->startScanningForAvailableStyli();
    ASSERT_NE(kit.manager, nullptr);
    EXPECT_EQ(kit.manager->count("penInputOverNetwork NO"), 1);
    // Announcements for a restarted scan arrive on a later turn, so the loop has to run before
    // their absence proves anything.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder->announcements.empty()) << "an empty list is not announced";

    auto a = kit.discover("A");
    // A pen found during a scan is announced from inside the kit's callback, without waiting for a
    // turn of the loop.
    EXPECT_EQ(recorder->announcements, std::vector<int>{STYStylusBrandPogo});
    // Automatic connection is switched on when a pen enters the list. The same count after the
    // repeated discovery below shows that it is not requested again.
    EXPECT_EQ(kit.manager->count("autoconnect YES A"), 1);
    kit.discover("B");
    EXPECT_EQ(pogo->availableStyliCount(), 2);
    EXPECT_EQ(pogo->availableStylusAtIndex(1)->name(), "B");

    // Seen again without a pen: nothing.
    kit.delegate()->pogoManagerDidDiscoverPeripheral(*kit.manager, a);
    EXPECT_EQ(recorder->announcements.size(), 2u);
    EXPECT_EQ(pogo->availableStyliCount(), 2);
    EXPECT_EQ(kit.manager->count("autoconnect YES A"), 1);

    // A name and battery update reaches the entry; a missing name becomes the default.
    a->name.reset();
    a->battery = 15;
    kit.update(a);
    EXPECT_EQ(pogo->availableStylusAtIndex(0)->name(), "Pogo Connect");
    EXPECT_EQ(pogo->availableStylusAtIndex(0)->batteryLevel(), 15);

    pogo->stopScanningForAvailableStyli();
    // Found with the scan stopped, C joins the list, which grows to three, but the announcement
    // count stays at two. The delegate hears of it when scanning resumes.
    kit.discover("C");
    EXPECT_EQ(recorder->announcements.size(), 2u);
    EXPECT_EQ(pogo->availableStyliCount(), 3);
    EXPECT_NE(pogo->stylusControl(), nullptr) << "stopping the scan keeps the kit";

    // Scanning again announces the pens found meanwhile, on a later turn, once.
    pogo->startScanningForAvailableStyli();
    // The second start comes before the loop has run and must not queue a second announcement: the
    // count goes from two to three, not four. Both starts reuse the existing kit manager.
    pogo->startScanningForAvailableStyli();
    EXPECT_EQ(recorder->announcements.size(), 2u);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder->announcements.size(), 3u);
    EXPECT_EQ(kit.managersMade, 1);
}

TEST_F(PogoTest, WithoutAKitNothingHappens) {
    // The kit has to go before startPogo(), because starting the scan is what creates the kit
    // manager.
    FakePogoKit::uninstall();
    auto pogo = startPogo();
    EXPECT_EQ(pogo->stylusControl(), nullptr);
    EXPECT_EQ(pogo->availableStyliCount(), 0);
    // Disabling with no kit present must also end quietly, leaving no pending work that fails when
    // the loop runs.
    pogo->disableStylusSupport();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
}

// --- Connection -------------------------------------------------------------------------------------------

TEST_F(PogoTest, APenIsConnectedAndStarted) {
    auto pogo = startPogo();
    EXPECT_NE(kit.manager, nullptr) << "scanning starts the kit";
    EXPECT_EQ(kit.manager->count("penInputOverNetwork NO"), 1);
    auto pen = connectPen("A");
    auto stylus = current();
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(stylus->pen(), pen);
    // Reaching the active state means the manager also started the stylus after the connection.
    // Starting it is not a separate step for the caller.
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(manager->activeStylus(), stylus);
    // The pressure response is set for this pen exactly once on its way to becoming active.
    EXPECT_EQ(kit.manager->count("pressureResponse 1 A"), 1);
}

TEST_F(PogoTest, ASecondPenIsSentAwayOnTheNextTurn) {
    startPogo();
    auto first = connectPen("A");
    // B is connected by the kit while A is already in use, so no choice by the manager precedes
    // this callback.
    auto second = kit.connect(kit.discover("B"));
    EXPECT_EQ(current()->pen(), first) << "another pen connecting does not take the connected stylus's place";
    EXPECT_EQ(kit.manager->count("disconnect B"), 0) << "not from inside the kit's callback";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(kit.manager->count("disconnect B"), 1);
    // The kit's report that B has gone must not be mistaken for the loss of A. The checks after it
    // confirm that A keeps its place, its state and its connection.
    kit.disconnect(second);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(current()->pen(), first);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(kit.manager->count("disconnect A"), 0);
}

TEST_F(PogoTest, APenTheKitConnectedByItselfCompletesAtOnceAndOtherPensAreDropped) {
    auto pogo = startPogo();
    auto a = kit.discover("A", -40);
    auto b = kit.discover("B", -40);
    // Both pens connect before the manager chose either (it waits for pens it has not drawn with).
    kit.connect(b);
    kit.connect(a);
    // Three seconds is the full wait for a pen in range that has no recorded presses. Until it
    // ends, both pens are connected in the kit but neither is the manager's stylus.
    advance(3.0);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    // Which of the two is kept is left open, so the checks work from the name of the pen that was
    // chosen.
    const std::string kept = current()->name();
    const std::string other = kept == "A" ? "B" : "A";
    EXPECT_EQ(kit.manager->count("connect " + kept), 0) << "the pen was connected already";
    EXPECT_EQ(kit.manager->count("disconnect " + other), 1);
    EXPECT_EQ(kit.manager->count("disconnect " + kept), 0);
}

// --- Reports of the connected pen -------------------------------------------------------------------------

TEST_F(PogoTest, ReportsReachOnlyTheConnectedPen) {
    startPogo();
    auto pen = connectPen("A");
    // The stranger is a pen the adapter never attached to its stylus. Its reports go through the
    // same kit callbacks and have to be filtered out by comparing pens.
    auto stranger = std::make_shared<FakePen>(kit.peripheral("X"));
    auto stylus = current();

    int tipNotices = 0;
    auto token = ns::observeKeyPath(stylus, "isApplyingPressure", 0, [&](const ns::KeyValueChange&) { ++tipNotices; });

    kit.pressure(stranger, 0.5f);
    kit.buttonDown(stranger);
    kit.tipDown(stranger);
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.0f);
    EXPECT_FALSE(stylus->isButton1Pressed());
    EXPECT_EQ(tipNotices, 0);

    kit.pressure(pen, 0.7f);
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.7f);
    EXPECT_FLOAT_EQ(stylus->rawPressure(), 0.7f);
    // A tip-up without a tip-down zeroes the pressure and tells nobody about the tip.
    kit.tipUp(pen);
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.0f);
    EXPECT_FLOAT_EQ(stylus->rawPressure(), 0.0f);
    EXPECT_EQ(tipNotices, 0);
    kit.tipDown(pen);
    // A repeated tip-down is absorbed: observers are told of changes in the tip state, not of each
    // report, so the count stays at one until the tip lifts.
    kit.tipDown(pen);
    EXPECT_TRUE(stylus->isApplyingPressure());
    EXPECT_EQ(tipNotices, 1);
    kit.tipUp(pen);
    EXPECT_FALSE(stylus->isApplyingPressure());
    EXPECT_EQ(tipNotices, 2);

    kit.buttonDown(pen);
    EXPECT_TRUE(stylus->isButton1Pressed());
    EXPECT_FALSE(stylus->isButton2Pressed());
    kit.buttonUp(pen);
    EXPECT_FALSE(stylus->isButton1Pressed());

    // The counter moves only when the two types differ: 2 to 2 is ignored, 1 to 2 counts once.
    kit.touchType(pen, 2, 2);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 0);
    kit.touchType(pen, 1, 2);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 1);
    kit.touchType(stranger, 1, 2);
    EXPECT_EQ(stylus->touchTypeChangedCounter(), 1);
}

TEST_F(PogoTest, PalmRejectionNamesThePenTouchOnlyWhileTheTipIsDown) {
    startPogo();
    auto pen = connectPen("A");
    auto stylus = current();
    auto palm = std::make_shared<ui::Touch>();
    auto penTouch = std::make_shared<ui::Touch>();
    // The kit decides which touches belong to the pen, and the stylus looks them up in this set.
    // That works with the tip up too, whereas palm rejection also requires the tip to be down.
    kit.manager->penTouches = {penTouch};
    EXPECT_TRUE(stylus->touchIsStylus(penTouch));
    EXPECT_FALSE(stylus->touchIsStylus(palm));
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm, penTouch}), nullptr);
    kit.tipDown(pen);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm, penTouch}), penTouch);
    // With the tip down but no pen touch in the set the answer is null. The palm is not offered as
    // a substitute.
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm}), nullptr);
}

// --- Disconnection and shutdown ---------------------------------------------------------------------------

TEST_F(PogoTest, AKitDisconnectionEndsInStateZeroAndLeavesTheList) {
    auto pogo = startPogo();
    auto pen = connectPen("A");
    // The kit's callback only records the loss. The state and the list change on the next turn, so
    // code that reads them straight after the callback still sees an active pen.
    kit.disconnect(pen);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive) << "completed on the next turn";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(pogo->availableStyliCount(), 0);
    EXPECT_NE(pogo->stylusControl(), nullptr) << "support is still enabled";
}

TEST_F(PogoTest, DisablingSupportWaitsForTheConnectedPenEverySecond) {
    auto pogo = startPogo();
    auto pen = connectPen("A");
    pogo->disableStylusSupport();
    // Support reads as disabled at once, although the kit itself stays until the connected pen has
    // gone.
    EXPECT_FALSE(pogo->isEnabled());
    for (int second = 1; second <= 3; ++second) {
        advance(1.0);
        EXPECT_NE(pogo->stylusControl(), nullptr) << second;
    }
    // The clock does not move after this, so the shutdown follows from the disconnection itself
    // and needs no further one-second check.
    kit.disconnect(pen);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pogo->stylusControl(), nullptr);
    EXPECT_EQ(pogo->availableStyliCount(), 0);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
}

TEST_F(PogoTest, ADisconnectionWithBluetoothOffCompletesWithoutTheKit) {
    auto pogo = startPogo();
    connectPen("A");
    // With the radio off no report from the kit can be relied on. The disconnect is still
    // requested, but the state drops to disconnected within this call, with neither a kit callback
    // nor a turn of the loop.
    radio->change(cb::CentralManagerStatePoweredOff);
    EXPECT_EQ(kit.manager->count("disconnect A"), 1);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(pogo->stylusControl(), nullptr) << "support was disabled, so the kit is shut down";
    EXPECT_EQ(pogo->availableStyliCount(), 0);
}

}  // namespace
}  // namespace stylustest
