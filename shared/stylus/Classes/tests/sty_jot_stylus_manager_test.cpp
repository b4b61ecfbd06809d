// The Jot adapter driven through a scripted kit: the pressure rule with its idle and full levels, the
// writing style and model name, the connection statuses with pairing, palm-rejection touches and the tip,
// with the real stylus manager choosing and following the one stylus.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/foundation/user_defaults.h"
#include "shared/stylus/Classes/sty_jot_stylus_manager.h"
#include "shared/stylus/Classes/sty_jot_writing_style.h"
#include "shared/stylus/Classes/tests/fake_jot_kit.h"
#include "shared/stylus/Classes/tests/pogo_fixture.h"

namespace stylustest {
namespace {

// Puts the Jot brand manager under the real stylus manager and plays the kit's part with
// FakeJotKit. Connection statuses take effect once the main run loop is drained, so the tests
// drain it before they look; touches, gesture hints and button notifications reach the stylus at
// once. The tests of the pressure rule skip the connection and build a stylus directly on the fake
// kit's manager. The chosen writing style lives in the standard user defaults, which outlast a
// test, so it is removed both before and after.
class JotTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        // A style left behind would override handedness and add a suffix to the stylus's name,
        // which the tests without a chosen style do not expect.
        ns::UserDefaults::standard()->removeObjectForKey(kJotWritingStyleKey);
        kit.install();
        STYJotStylusManager::registerBrandClass();
    }
    void TearDown() override {
        ns::UserDefaults::standard()->removeObjectForKey(kJotWritingStyleKey);
        FakeJotKit::uninstall();
        StylusManagerTest::TearDown();
    }

    std::shared_ptr<STYJotStylusManager> startJot() {
        wantStylus();
        auto jot = std::dynamic_pointer_cast<STYJotStylusManager>(manager->stylusBrandManagers().at(STYStylusBrandJot));
        EXPECT_NE(jot, nullptr);
        return jot;
    }

    // The kit pairs, the stylus manager starts connecting, and the kit reports the stylus connected.
    STYJotStylusPtr connectJot() {
        auto jot = startJot();
        kit.status(JotConnectionStatusPairing);
        // Draining between the two statuses makes pairing a state of its own; without it the check
        // below would run before the status had been handled.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStatePairing);
        kit.status(JotConnectionStatusConnected);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
        return std::dynamic_pointer_cast<STYJotStylus>(manager->currentPressureStylus());
    }

    // A stylus touch at a kit pressure that no kit record keeps alive.
    static std::shared_ptr<FakeJotTouch> looseTouch(unsigned kitPressure) {
        auto t = std::make_shared<FakeJotTouch>(std::make_shared<ui::Touch>());
        t->kitPressure = kitPressure;
        return t;
    }

    FakeJotKit kit;
};

// --- Pressure ---------------------------------------------------------------------------------------------

TEST_F(JotTest, PressureReportsThePreviousUpdateExceptTheFirstAfterAReset) {
    STYJotStylus stylus(kit.manager);
    // A new stylus reads 0.001 and not 0, before any update or reset.
    EXPECT_FLOAT_EQ(stylus.pressure(), 0.001f);
    EXPECT_FLOAT_EQ(stylus.idlePressure(), 0.25f);
    stylus.resetPressureToIdle(0);
    struct Step {
        unsigned kit;
        float raw;
        float pressure;
    };
    // With idle at 0.25 and full at 1, the pressure is (raw - 0.25) / 0.75. 1000 / 2047 is 0.4885,
    // which gives 0.318. The first step reports itself; after that 2047 still shows the 1000
    // before it, 0 shows the 2047, and 700 shows the 0.
    const Step steps[] = {{1000, 1000.0f / 2047.0f, 0.318f}, {2047, 1000.0f / 2047.0f, 0.318f}, {0, 1.0f, 1.0f},
                          {700, 0.0f, 0.0f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.kit);
        stylus.updatePressure({looseTouch(s.kit)});
        EXPECT_FLOAT_EQ(stylus.rawPressure(), s.raw);
        EXPECT_NEAR(stylus.pressure(), s.pressure, 0.001);
    }
    // Up to 511 lies under the idle level.
    for (unsigned kitPressure : {0u, 300u, 511u}) {
        // The reset makes the next update report its own value; without it each round would show
        // the value of the round before.
        stylus.resetPressureToIdle(0);
        stylus.updatePressure({looseTouch(kitPressure)});
        EXPECT_EQ(stylus.pressure(), 0.0f) << kitPressure;
    }
    stylus.resetPressureToIdle(0);
    // 512 / 2047 is 0.2501, just over the idle level, while 511 / 2047 is 0.2496.
    stylus.updatePressure({looseTouch(512)});
    EXPECT_GT(stylus.pressure(), 0.0f);

    stylus.changeIdlePressure(0.5f);
    stylus.resetPressureToIdle(0);
    // With idle at 0.5 the range left is 0.5 wide: 1535 / 2047 is 0.7499, and 0.2499 / 0.5 gives
    // 0.4998.
    stylus.updatePressure({looseTouch(1535)});
    EXPECT_NEAR(stylus.pressure(), 0.4998, 1e-4);
}

// Random levels (equal and inverted ones among them) and kit pressures against the rule written out here.
TEST_F(JotTest, PressureFollowsItsRuleAndStaysInRangeWhateverTheLevels) {
    std::mt19937 random(7);
    std::uniform_int_distribution<unsigned> kitPressure(0, 2047);
    // 1000 / 2047 is the raw level of kit pressure 1000, which the loop below feeds in on purpose
    // to hit the idle level exactly.
    const float levels[] = {0.0f, 0.25f, 1000.0f / 2047.0f, 0.5f, 1.0f, 0.999f};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(levels) - 1);
    for (int round = 0; round < 200; ++round) {
        STYJotStylus stylus(kit.manager);
        const float idle = levels[pick(random)];
        // Every fourth round has no range between idle and full, where a plain division would be
        // by zero.
        const float full = round % 4 == 0 ? idle : levels[pick(random)];
        stylus.changeIdlePressure(idle);
        stylus.changeMaxPressure(full);
        stylus.resetPressureToIdle(0);
        unsigned previous = 0;
        for (int step = 0; step < 8; ++step) {
            // Now and then a value exactly at the idle level.
            const unsigned value = step % 3 == 2 ? 1000u : kitPressure(random);
            // The first update after the reset reports itself, and later ones the value before
            // them.
            const unsigned reported = step == 0 ? value : previous;
            stylus.updatePressure({looseTouch(value)});
            previous = value;
            // The division is done in single precision so that 1000 gives the same value as the
            // level in the list. A double quotient could land just above that level and turn an
            // expected 0 into 1 when full is not above idle.
            const double raw = static_cast<float>(reported) / 2047.0f;
            const double above = std::max(raw - idle, 0.0);
            // Where full is not above idle the rule becomes a switch: with idle 0.5 and full 0.25,
            // a raw 0.6 gives 1 and a raw 0.4 gives 0.
            const double expected = full > idle ? std::min(above / (full - idle), 1.0) : (above > 0 ? 1.0 : 0.0);
            SCOPED_TRACE(std::to_string(idle) + "/" + std::to_string(full) + " at " + std::to_string(reported));
            ASSERT_TRUE(std::isfinite(stylus.pressure()));
            EXPECT_GE(stylus.pressure(), 0.0f);
            EXPECT_LE(stylus.pressure(), 1.0f);
            EXPECT_FLOAT_EQ(stylus.pressure(), static_cast<float>(expected));
        }
    }
}

TEST_F(JotTest, FilteredPressureNeverReadsZeroAndTimesGoThroughSinglePrecision) {
    STYJotStylus stylus(kit.manager);
    EXPECT_FLOAT_EQ(stylus.lowPassFilter().RC(), 0.4f);
    stylus.setPressure(0.0f);
    // A pressure of 0 comes back as 0.001, even with the filter off.
    EXPECT_FLOAT_EQ(stylus.getFilteredPressureWithTimestamp({}, 100000.0, 10, false, false), 0.001f);
    stylus.setPressure(1.0f);
    EXPECT_FLOAT_EQ(stylus.getFilteredPressureWithTimestamp({}, 100000.003, 10, false, false), 1.0f);
    // 100000.003 s is 100000003 ms. Floats of that size lie 8 apart, so the stored time is
    // 100000000 and the 3 ms since the call before are lost.
    EXPECT_EQ(stylus.timeStamp(), static_cast<double>(static_cast<float>(100000.003 * 1000.0)));
    EXPECT_EQ(std::fmod(stylus.timeStamp(), 8.0), 0.0);
    // A later filter level does not reach the filter made with the stylus.
    stylus.setLowPassFilterLevel(0.9f);
    stylus.getFilteredPressureWithTimestamp({}, 100000.1, 10, true, true);
    EXPECT_FLOAT_EQ(stylus.lowPassFilter().RC(), 0.4f);
}

// --- Writing style and name -------------------------------------------------------------------------------

TEST_F(JotTest, WritingStyleFollowsHandednessWithoutAChosenStyle) {
    manager->setIsLeftHanded(true);
    auto stylus = connectJot();
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(kit.manager->style, 4u);
    // Style 4 came from handedness and not from a choice, so the name carries no suffix.
    EXPECT_EQ(stylus->name(), "Adonit Jot Touch 4");
    manager->setIsLeftHanded(false);
    // A change of hand reaches the kit of a connected stylus within the call, without draining the
    // run loop.
    EXPECT_EQ(kit.manager->style, 1u);
}

TEST_F(JotTest, AChosenWritingStyleOutsideTheRangeCountsAsOneAndNamesTheStylus) {
    ns::UserDefaults::standard()->setInteger(7, kJotWritingStyleKey);
    manager->setIsLeftHanded(true);
    auto stylus = connectJot();
    ASSERT_NE(stylus, nullptr);
    // 7 becomes 1 even though the user is left-handed: a chosen style, valid or not, takes
    // precedence over handedness, which alone would give 4.
    EXPECT_EQ(kit.manager->style, 1u);
    EXPECT_EQ(stylus->name(), "Adonit Jot Touch 4 (RM)");

    // A style chosen meanwhile is applied on resume.
    ns::UserDefaults::standard()->setInteger(5, kJotWritingStyleKey);
    // Resuming reads the key again, and both the kit's style and the suffix in the name follow it.
    manager->stylusBrandManagers().at(STYStylusBrandJot)->resumeBrandStylus();
    EXPECT_EQ(kit.manager->style, 5u);
    EXPECT_EQ(stylus->name(), "Adonit Jot Touch 4 (LD)");
}

TEST_F(JotTest, ModelNamesAndSuffixes) {
    EXPECT_EQ(STYJotStylus::modelName(0), "JotModelUndefined");
    EXPECT_EQ(STYJotStylus::modelName(3), "Adonit Jot Script");
    EXPECT_EQ(STYJotStylus::modelName(6), "Jot Unknown");
    // The suffix brings its own leading space, so it can be put straight after the model name.
    // Numbers outside the known ones get a fallback text.
    EXPECT_EQ(STYJotStylus::writingStyleSuffix(0), " (RU)");
    EXPECT_EQ(STYJotStylus::writingStyleSuffix(4), " (LM)");
    EXPECT_EQ(STYJotStylus::writingStyleSuffix(9), " (Unknown)");
}

TEST_F(JotTest, AScriptReadsFullPressureUntilItsFirstTouch) {
    for (unsigned model : {3u, 1u}) {
        SCOPED_TRACE(model);
        kit.manager->model = model;
        auto stylus = connectJot();
        ASSERT_NE(stylus, nullptr);
        // Model 3 starts at 1 and model 1 at 0, and both count as idle, so idle cannot be told
        // from a pressure of 0.
        const float idle = model == 3 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(stylus->pressure(), idle);
        EXPECT_TRUE(stylus->isIdlePressure());
        EXPECT_EQ(stylus->batteryLevel(), 90);
        kit.palm()->jotStylusTouchBegan({kit.touch(1535)});
        // From the first touch on both models follow the same rule: 1535 / 2047 is 0.7499, and
        // 0.4999 / 0.75 gives 0.6665.
        EXPECT_NEAR(stylus->pressure(), 0.6665, 1e-3);
        manager->disconnectPressureStylus();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(kit.manager->count("forget"), 1);
        // Rebuilding the fixture by hand gives the second model a fresh start, including the count
        // of forget calls, which has to be 1 in both rounds. The framework's own TearDown then
        // matches the last SetUp.
        TearDown();
        SetUp();
    }
}

// --- Connection -------------------------------------------------------------------------------------------

TEST_F(JotTest, PairingWaitsForTheKitsConnectedStatus) {
    auto jot = startJot();
    EXPECT_TRUE(kit.manager->enabled);
    EXPECT_EQ(jot->availableStyliCount(), 0);
    kit.status(JotConnectionStatusScanning);
    ns::RunLoop::main().runUntilIdle();
    // Scanning alone makes no stylus; the first one appears with the pairing status.
    EXPECT_EQ(jot->availableStyliCount(), 0);

    kit.status(JotConnectionStatusPairing);
    ns::RunLoop::main().runUntilIdle();
    auto stylus = jot->theStylus();
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(jot->availableStylusAtIndex(0), stylus);
    // There is at most the one stylus, so the index is not looked at: 5 and -1 give the same
    // object as 0.
    EXPECT_EQ(jot->availableStylusAtIndex(5), stylus);
    EXPECT_EQ(jot->availableStylusAtIndex(-1), stylus);
    EXPECT_EQ(stylus->stylusState(), STYStylusStatePairing);
    // Pairing reported again while the stylus pairs changes nothing.
    kit.status(JotConnectionStatusPairing);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(jot->theStylus(), stylus);
    EXPECT_EQ(stylus->stylusState(), STYStylusStatePairing);

    kit.status(JotConnectionStatusConnected);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(manager->activeStylus(), stylus);
    // Connected reported again while active changes nothing.
    kit.status(JotConnectionStatusConnected);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);
}

TEST_F(JotTest, TheOffStatusDuringPairingDropsTheStylus) {
    auto jot = startJot();
    kit.status(JotConnectionStatusPairing);
    ns::RunLoop::main().runUntilIdle();
    auto stylus = jot->theStylus();
    ASSERT_NE(stylus, nullptr);
    ASSERT_EQ(stylus->stylusState(), STYStylusStatePairing);
    kit.status(JotConnectionStatusOff);
    ns::RunLoop::main().runUntilIdle();
    // The test's own pointer keeps the stylus alive after the brand manager has dropped it, so its
    // last state can still be read.
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(jot->theStylus(), nullptr);
    EXPECT_EQ(jot->availableStyliCount(), 0);
}

TEST_F(JotTest, AConnectedStatusWithoutPairingConnectsThroughState2) {
    auto jot = startJot();
    // Connected arrives with no stylus there yet, so this one status has to create it and take it
    // all the way to active.
    kit.status(JotConnectionStatusConnected);
    ns::RunLoop::main().runUntilIdle();
    auto stylus = jot->theStylus();
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);

    kit.status(JotConnectionStatusDisconnected);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(jot->theStylus(), nullptr);
}

TEST_F(JotTest, ButtonsAndBatteryReachTheStylus) {
    auto stylus = connectJot();
    ASSERT_NE(stylus, nullptr);
    kit.battery(33);
    EXPECT_EQ(stylus->batteryLevel(), 33);
    // Posted notifications act before post returns, which is why no drain stands between them and
    // the checks.
    FakeJotKit::post(kJotButton2DownNotification);
    EXPECT_TRUE(stylus->isButton2Pressed());
    FakeJotKit::post(kJotButton2UpNotification);
    FakeJotKit::post(kJotButton1DownNotification);
    EXPECT_FALSE(stylus->isButton2Pressed());
    EXPECT_TRUE(stylus->isButton1Pressed());
    FakeJotKit::post(kJotButton1UpNotification);
    EXPECT_FALSE(stylus->isButton1Pressed());
}

TEST_F(JotTest, ShutdownWaitsForTheCurrentJotStylus) {
    auto stylus = connectJot();
    ASSERT_NE(stylus, nullptr);
    auto jot = std::dynamic_pointer_cast<STYJotStylusManager>(manager->stylusBrandManagers().at(STYStylusBrandJot));
    jot->disableStylusSupport();
    advance(1.0);
    // A second after the request the control is still there, because the stylus is still the
    // manager's current one.
    EXPECT_NE(jot->stylusControl(), nullptr);
    manager->disconnectPressureStylus();
    ns::RunLoop::main().runUntilIdle();
    // With the stylus gone, the waiting shutdown gets another second of the test's clock to
    // finish; it then releases the control and disables the kit.
    advance(1.0);
    EXPECT_EQ(jot->stylusControl(), nullptr);
    EXPECT_FALSE(kit.manager->enabled);
    // The kit's notifications no longer reach the brand manager.
    kit.status(JotConnectionStatusConnected);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(jot->theStylus(), nullptr);
}

// --- Palm rejection and the tip ---------------------------------------------------------------------------

class TipRecorder : public STYStylusDelegate {
public:
    void stylusStateChanged(int) override {}
    void stylusButtonPressed(int, bool) override {}
    void stylusTipPressed(bool pressed) override {
        tips.push_back(pressed);
        // The pressure is read inside the callback, since afterwards the order of the reset and
        // the report could no longer be told.
        pressures.push_back(stylus->pressure());
    }
    // Not owned, and used without a null check, so it has to be set before the first tip report
    // and outlive the last one.
    STYStylus* stylus = nullptr;
    std::vector<bool> tips;
    std::vector<float> pressures;
};

TEST_F(JotTest, TipUpResetsThePressureBeforeTheTipIsReported) {
    auto jot = startJot();
    kit.status(JotConnectionStatusPairing);
    ns::RunLoop::main().runUntilIdle();
    auto stylus = jot->theStylus();
    ASSERT_NE(stylus, nullptr);
    auto recorder = std::make_shared<TipRecorder>();
    recorder->stylus = stylus.get();
    stylus->setDelegate(recorder);

    // Touches already reach the stylus while it is pairing; this test never reports it connected.
    kit.palm()->jotStylusTouchBegan({kit.touch(2047)});
    EXPECT_FLOAT_EQ(stylus->pressure(), 1.0f);
    // The kit's gesture hints serve as the tip: disabling gestures reports it down, enabling them
    // reports it up.
    kit.palm()->jotSuggestsToDisableGestures();
    kit.palm()->jotSuggestsToEnableGestures();
    EXPECT_EQ(recorder->tips, (std::vector<bool>{true, false}));
    // If the tip were reported first, this would still be the 1.0 of the touch at 2047.
    EXPECT_FLOAT_EQ(recorder->pressures[1], 0.0f);
    EXPECT_TRUE(stylus->isIdlePressure());
}

TEST_F(JotTest, PalmRejectionTouchesAreKeptByTheTouchesOwnIdentity) {
    manager->setIsPalmRejectionOn(true);
    auto jot = startJot();
    // Rejection was turned on before the brand manager started, so it has to be passed to the kit
    // at the start and not just on a change.
    EXPECT_TRUE(kit.manager->reject);
    kit.status(JotConnectionStatusPairing);
    ns::RunLoop::main().runUntilIdle();
    auto stylus = jot->theStylus();
    ASSERT_NE(stylus, nullptr);

    auto tip = kit.touch(900);
    auto palm = std::make_shared<ui::Touch>();
    kit.palm()->jotStylusTouchBegan({tip});
    // The kit's touch wraps a ui::Touch, and that inner touch is what is looked up in the set; the
    // palm was never announced by the kit, so it is passed over.
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm, tip->touch()}), tip->touch());
    kit.palm()->jotStylusTouchMoved({tip});
    kit.palm()->jotStylusTouchEnded({tip});
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm, tip->touch()}), nullptr);

    // A stylus touch that goes away without its end: newer touches, wherever they are made, are not it.
    {
        auto gone = looseTouch(900);
        // No end or cancel follows, so the stylus gets no call to forget this touch when the block
        // lets go of it.
        kit.palm()->jotStylusTouchBegan({gone});
    }
    for (int i = 0; i < 50; ++i) {
        // A new touch may be given the address of the freed one. A record kept by bare address
        // would then take it for the stylus, and fifty tries make such reuse likely to show.
        auto fresh = std::make_shared<ui::Touch>();
        ASSERT_EQ(stylus->getPalmRejectionStylusTouch({fresh}), nullptr) << i;
    }

    // A cancelled touch is forgotten without a pressure update; turning rejection off forgets them all.
    auto other = kit.touch(100);
    kit.palm()->jotStylusTouchBegan({other});
    // The touch at 100 came after one at 900, so the stylus now shows the 900, about 0.253. A
    // pressure update on cancelling would bring out the 100, which lies under the idle level and
    // reads 0.
    const float pressure = stylus->pressure();
    kit.palm()->jotStylusTouchCancelled({other});
    EXPECT_EQ(stylus->pressure(), pressure);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({other->touch()}), nullptr);
    auto kept = kit.touch(100);
    kit.palm()->jotStylusTouchBegan({kept});
    manager->setIsPalmRejectionOn(false);
    // The touch in progress is dropped at once, without waiting for its end.
    EXPECT_EQ(stylus->stylusTouchCount(), 0u);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({kept->touch()}), nullptr);
}

TEST_F(JotTest, StrokesFollowTheKitsPositionOfATouch) {
    STYJotStylus stylus(kit.manager);
    auto t = kit.touch(100);
    t->location = {12, 34};
    // The position comes from the kit's record for this touch and not from the touch itself, whose
    // location was never set.
    EXPECT_EQ(stylus.locationInView(t->touch(), nullptr), (cg::Point{12, 34}));
    FakeJotKit::uninstall();
    // With the kit gone there is no record to ask, and the answer is the origin rather than a
    // failure.
    EXPECT_EQ(stylus.locationInView(t->touch(), nullptr), (cg::Point{0, 0}));
}

TEST_F(JotTest, WithoutAKitNothingHappens) {
    // The kit has to go before the stylus manager starts, so that the adapter finds none when it
    // is made.
    FakeJotKit::uninstall();
    auto jot = startJot();
    EXPECT_EQ(jot->stylusControl(), nullptr);
    EXPECT_EQ(jot->availableStyliCount(), 0);
    // These calls check nothing themselves; they have to get through without a stylus control.
    jot->updatePalmRejectionMode();
    jot->updateLeftOrRightHanded();
    jot->disableStylusSupport();
    // The fake's manager object outlives the uninstall, so it can still hold a connected status,
    // and the notification posted for it must not bring up a stylus.
    kit.manager->status = JotConnectionStatusConnected;
    FakeJotKit::post(kJotConnectionStatusNotification);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(jot->availableStyliCount(), 0);
}

}  // namespace
}  // namespace stylustest
