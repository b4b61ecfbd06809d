// The Wacom adapter driven through a scripted kit: pressure and stylus events, the list of devices by
// identifier, connection through the kit's selected device, disconnection, palm rejection and the
// application-state notifications, with the real stylus manager where the choice of stylus matters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/stylus/Classes/sty_wacom_stylus_manager.h"
#include "shared/stylus/Classes/tests/fake_wacom_kit.h"
#include "shared/stylus/Classes/tests/pogo_fixture.h"

namespace stylustest {
namespace {

// Keeps states apart from tip and button events, so the order between the two kinds is not
// recorded.
class RecordingStylusDelegate : public STYStylusDelegate {
public:
    void stylusStateChanged(int state) override { states.push_back(state); }
    void stylusButtonPressed(int button, bool pressed) override {
        events.push_back((pressed ? "down " : "up ") + std::to_string(button));
    }
    void stylusTipPressed(bool pressed) override { events.push_back(pressed ? "tip down" : "tip up"); }
    std::vector<int> states;
    std::vector<std::string> events;
};

// Runs the adapter on the scripted kit, either under the real stylus manager through
// connectDevice() or alone through lonelyBrandManager(). Much of the adapter's work is queued on
// the main run loop, so the tests let it run until idle before they look at the result.
class WacomTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        // The kit goes in before the brand class is registered, so a Wacom brand manager made from
        // then on finds it.
        kit.install();
        STYWacomStylusManager::registerBrandClass();
    }
    void TearDown() override {
        FakeWacomKit::uninstall();
        StylusManagerTest::TearDown();
    }

    // A Wacom brand manager on its own, telling `list` of its changes.
    std::shared_ptr<STYWacomStylusManager> lonelyBrandManager() {
        // The stylus manager does not know this one, so entries stay in its list for the test to
        // inspect. Under the real manager a chosen stylus leaves the list.
        auto wacom = std::make_shared<STYWacomStylusManager>();
        wacom->setDelegate(list);
        return wacom;
    }

    // The stylus manager picks a discovered device the user draws with a lot, and the kit connects it.
    std::shared_ptr<STYWacomStylus> connectDevice(const std::shared_ptr<FakeWacomDevice>& device) {
        // The press count and the wish for a stylus must be in place before the discovery, because
        // the manager makes its choice when the device is announced.
        setPressCounts({{*device->uuid, ns::Value(30)}});
        wantStylus();
        kit.manager->tell<WacomDiscoveryCallback>([&](WacomDiscoveryCallback& c) { c.deviceDiscovered(device); });
        ns::RunLoop::main().runUntilIdle();
        // By this point the manager has asked the kit for the device, exactly once. The connection
        // itself waits for the kit's report, which the next call plays.
        EXPECT_EQ(kit.manager->count("select " + *device->name), 1);
        kit.connect(device);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
        // The cast gives null if another brand's stylus is current, so callers check the result
        // before using it.
        return std::dynamic_pointer_cast<STYWacomStylus>(manager->currentPressureStylus());
    }

    FakeWacomKit kit;
    std::shared_ptr<RecordingListDelegate> list = std::make_shared<RecordingListDelegate>();
};

// --- Stylus events ----------------------------------------------------------------------------------------

TEST_F(WacomTest, PressureLagsOneEventWhileTheTipFollowsTheCurrentOne) {
    auto stylus = connectDevice(kit.device("A"));
    ASSERT_NE(stylus, nullptr);
    struct Step {
        float event;
        float reported;
        bool tip;
    };
    // The reported value comes from the event before, the tip from the event itself. The first
    // event reports 0 because nothing preceded it; 2047 then reports 1023 / 2047, as the fraction
    // of 1023.5 is dropped. The 0 reports 1.0 with the tip already up. 3000 is clipped to 2047 and
    // shows as 1.0 one event later, while 0.5 is cut to 0 and lifts the tip.
    const Step steps[] = {{1023.5f, 0.0f, true}, {2047.0f, 1023.0f / 2047.0f, true}, {0.0f, 1.0f, false},
                          {3000.0f, 0.0f, true}, {0.5f, 1.0f, false},                {0.0f, 0.0f, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.event);
        kit.pressure(s.event);
        EXPECT_FLOAT_EQ(stylus->pressure(), s.reported);
        EXPECT_FLOAT_EQ(stylus->rawPressure(), s.reported);
        EXPECT_EQ(stylus->isApplyingPressure(), s.tip);
    }
}

TEST_F(WacomTest, DeviceBoundsWithoutARangeKeepThePressureFiniteAndInRange) {
    auto device = kit.device("A");
    auto stylus = connectDevice(device);
    ASSERT_NE(stylus, nullptr);
    // Mixes ordinary values with huge, negative, infinite and NaN ones. The pairs of bounds below
    // include two of zero width, where scaling would divide by zero, and one that is reversed, 900
    // to 100.
    const float events[] = {2000.0f, 0.0f,    1e9f, -1e9f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 700.0f, 500.0f, 0.5f, 501.0f};
    for (const auto& [minimum, maximum] : {std::pair{0, 0}, std::pair{500, 500}, std::pair{900, 100}, std::pair{0, 2047}}) {
        // The bounds change on a device that is already connected, so the stylus has to cope with
        // a range that moves between two events.
        device->minimum = minimum;
        device->maximum = maximum;
        for (float event : events) {
            SCOPED_TRACE(std::to_string(minimum) + ".." + std::to_string(maximum) + " at " + std::to_string(event));
            kit.pressure(event);
            EXPECT_TRUE(std::isfinite(stylus->pressure()));
            EXPECT_GE(stylus->pressure(), 0.0f);
            EXPECT_LE(stylus->pressure(), 1.0f);
            EXPECT_EQ(stylus->rawPressure(), stylus->pressure());
        }
    }
    // With equal bounds every value is clipped to the bound itself: no pressure and no tip.
    device->minimum = device->maximum = 0;
    kit.pressure(100.0f);
    EXPECT_FALSE(stylus->isApplyingPressure());
    // A second event is needed because pressure lags by one: the first call only makes 100 the
    // previous value, and this one reports it. The tip could be checked after the first.
    kit.pressure(100.0f);
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.0f);
}

TEST_F(WacomTest, StylusEventsOtherThanBatteryNeedAWacomStylusCurrent) {
    auto device = kit.device("A");
    auto stylus = std::make_shared<STYWacomStylus>(device, false);
    EXPECT_EQ(stylus->batteryLevel(), 0);
    EXPECT_EQ(stylus->name(), "A");
    // A Jot stylus is current.
    wantStylus();
    setPressCounts({{"JOT", ns::Value(30)}});
    auto jot = brands[STYStylusBrandJot]->discover("JOT");
    // Reaching a connected state makes the Jot stylus the manager's current one. The Wacom stylus
    // under test is not known to the manager at all.
    jot->changeStylusState(STYStylusStateConnectedStopped);
    ASSERT_EQ(manager->currentPressureStylus(), jot);

    // The fields are the type, the pressure, the button number and the battery level, and each
    // type reads its own. Battery levels are taken even while another brand's stylus is current.
    stylus->stylusEvent({WacomStylusEventTypeBatteryLevel, 0, 0, 55});
    EXPECT_EQ(stylus->batteryLevel(), 55);
    stylus->stylusEvent({WacomStylusEventTypeButtonDown, 0, 1, 0});
    stylus->stylusEvent({WacomStylusEventTypePressure, 2047, 0, 0});
    // Sent twice on purpose: a single event would report zero through the one-event lag even if it
    // were accepted. After two, a pressure of zero shows that both were ignored.
    stylus->stylusEvent({WacomStylusEventTypePressure, 2047, 0, 0});
    EXPECT_FALSE(stylus->isButton1Pressed());
    EXPECT_FALSE(stylus->isApplyingPressure());
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.0f);
}

TEST_F(WacomTest, ButtonsReachTheManagerByNumber) {
    auto stylus = connectDevice(kit.device("A"));
    ASSERT_NE(stylus, nullptr);
    // Unlike the Jot case above, this stylus is the manager's current one, so its button events
    // get through.
    kit.event({WacomStylusEventTypeButtonDown, 0, 2, 0});
    EXPECT_TRUE(stylus->isButton2Pressed());
    kit.event({WacomStylusEventTypeButtonUp, 0, 2, 0});
    EXPECT_FALSE(stylus->isButton2Pressed());
    kit.event({WacomStylusEventTypeButtonDown, 0, 1, 0});
    EXPECT_TRUE(stylus->isButton1Pressed());
    kit.event({7, 0, 1, 0});  // an unknown type changes nothing
    EXPECT_TRUE(stylus->isButton1Pressed());
}

TEST_F(WacomTest, StoredTimesGoThroughSinglePrecision) {
    auto stylus = std::make_shared<STYWacomStylus>(kit.device("A"), false);
    double previous = 0;
    for (int i = 0; i < 40; ++i) {
        // In milliseconds these times lie near 100,000,000, between 2^26 and 2^27, where
        // neighbouring floats are 8 apart. A step of 1.3 ms is therefore often lost, and the
        // stored time stays put or jumps by 8.
        const double seconds = 100000.0 + i * 0.0013;
        // The last flag alternates, so the time is shown to be stored with either value of it.
        stylus->getFilteredPressureWithTimestamp({}, seconds, 10, false, i % 2 == 0);
        EXPECT_EQ(std::fmod(stylus->timeStamp(), 8.0), 0.0) << i;
        EXPECT_EQ(stylus->timeStamp(), static_cast<double>(static_cast<float>(seconds * 1000.0)));
        if (i > 0) { EXPECT_EQ(std::fmod(stylus->timeStamp() - previous, 8.0), 0.0); }
        previous = stylus->timeStamp();
    }
}

TEST_F(WacomTest, FilteredPressureIsThePressureItselfAndTheFingerDrawsAtIdle) {
    auto stylus = std::make_shared<STYWacomStylus>(kit.device("A"), false);
    stylus->setPressure(0.6f);
    EXPECT_FLOAT_EQ(stylus->getFilteredPressureWithTimestamp({}, 1.0, 10, false, false), 0.6f);
    // Neither the later time nor the two flags alter the result: 0.6 comes back as it was set,
    // with no smoothing.
    EXPECT_FLOAT_EQ(stylus->getFilteredPressureWithTimestamp({}, 1.5, 10, true, true), 0.6f);
    // The base stylus gives 1.0 here, so code that draws with a finger gets a different pressure
    // once this brand's stylus answers.
    EXPECT_FLOAT_EQ(stylus->pressureForFinger(), 0.0f);
    EXPECT_EQ(stylus->RSSI(), -1);
    EXPECT_TRUE(stylus->isInRange());
}

// --- The list ---------------------------------------------------------------------------------------------

TEST_F(WacomTest, ADeviceConnectedAtScanEntersOnceMarkedConnected) {
    auto a = kit.device("A");
    kit.manager->connected = {a, kit.device("B"), kit.device("C")};
    // Three devices are connected but one is selected. The list gets the selected one alone, which
    // is why the count below is 1 and not 3.
    kit.manager->selected = a;
    auto wacom = lonelyBrandManager();
    wacom->startScanningForAvailableStyli();
    ASSERT_EQ(wacom->availableStyliCount(), 1);
    auto entry = wacom->availableStyli()[0];
    EXPECT_TRUE(entry->isConnected());
    EXPECT_EQ(entry->UUID(), "WACOM-A");
    EXPECT_EQ(entry->pen(), a);
    EXPECT_EQ(list->announcements, (std::vector<int>{STYStylusBrandWacom}));

    // The same identifier again, discovered or connected, changes nothing.
    wacom->deviceDiscovered(a);
    // Discoveries are handled on a later turn. Without this one a wrongly added duplicate would
    // still be waiting and the count would prove nothing.
    ns::RunLoop::main().runUntilIdle();
    wacom->startScanningForAvailableStyli();
    EXPECT_EQ(wacom->availableStyliCount(), 1);
    EXPECT_EQ(list->announcements.size(), 1u);

    // A new device enters unconnected and is announced though no scan asked for it.
    wacom->stopScanningForAvailableStyli();
    // Lets the queued emptying happen before the next discovery, so that the single entry counted
    // below is the new device and not the old one.
    ns::RunLoop::main().runUntilIdle();
    wacom->deviceDiscovered(kit.device("D"));
    // This is the same device as in the line before, reported again within one turn. The check for
    // duplicates must therefore also hold for discoveries that are queued together.
    wacom->deviceDiscovered(kit.devices.back());
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(wacom->availableStyliCount(), 1);
    EXPECT_FALSE(wacom->availableStyli()[0]->isConnected());
    // One announcement came from the scan and one from the new device. Emptying the list and
    // repeating the discovery added none.
    EXPECT_EQ(list->announcements.size(), 2u);
}

TEST_F(WacomTest, ADiscoveredEntryIsMarkedConnectedWhenTheKitConnectsIt) {
    auto a = kit.device("A");
    auto wacom = lonelyBrandManager();
    wacom->deviceDiscovered(a);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(wacom->availableStyliCount(), 1);
    EXPECT_FALSE(wacom->availableStyli()[0]->isConnected());
    kit.manager->connected = {a};
    // The kit's state is set by hand with no callback, so the scan that follows has to find the
    // connection by asking the kit.
    kit.manager->selected = a;
    wacom->startScanningForAvailableStyli();
    // The existing entry is marked instead of a second one being added. The change of mark is
    // announced like a new entry, which makes two announcements.
    ASSERT_EQ(wacom->availableStyliCount(), 1);
    EXPECT_TRUE(wacom->availableStyli()[0]->isConnected());
    EXPECT_EQ(list->announcements.size(), 2u);
}

TEST_F(WacomTest, StoppingTheScanEmptiesTheListOnTheNextTurnSilently) {
    auto wacom = lonelyBrandManager();
    wacom->deviceDiscovered(kit.device("A"));
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(list->announcements.size(), 1u);
    wacom->stopScanningForAvailableStyli();
    EXPECT_EQ(kit.manager->count("stopDiscovery"), 1);
    // The entry is still there right after the call, so code running in the same turn can finish
    // with the list. It goes on the next turn, without an announcement.
    EXPECT_EQ(wacom->availableStyliCount(), 1);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(wacom->availableStyliCount(), 0);
    EXPECT_EQ(list->announcements.size(), 1u);
}

// --- Connection -------------------------------------------------------------------------------------------

TEST_F(WacomTest, ConnectingSelectsTheDeviceAndCompletesOnTheKitsReport) {
    auto a = kit.device("A");
    auto stylus = connectDevice(a);
    ASSERT_NE(stylus, nullptr);
    EXPECT_TRUE(stylus->isConnected());
    EXPECT_EQ(stylus->pen(), a);  // the kit's selected device
    EXPECT_EQ(manager->activeStylus(), stylus);
    // The chosen stylus is taken out of the list of available ones once it is in use.
    EXPECT_EQ(manager->stylusBrandManagers().at(STYStylusBrandWacom)->availableStyliCount(), 0);
    EXPECT_EQ(kit.manager->registered.size(), 2u);  // the brand manager and the stylus
}

TEST_F(WacomTest, AnAlreadyConnectedStylusGoesStraightToConnected) {
    auto a = kit.device("A");
    kit.manager->connected = {a};
    kit.manager->selected = a;
    auto wacom = lonelyBrandManager();
    wacom->startScanningForAvailableStyli();
    ASSERT_EQ(wacom->availableStyliCount(), 1);
    auto stylus = wacom->availableStyli()[0];
    auto states = std::make_shared<RecordingStylusDelegate>();
    wacom->startConnectingToAvailableStylus(stylus, states);
    // Even with the device already connected, the report waits for the next turn. The caller is
    // not called back from inside its own call to connect.
    EXPECT_TRUE(states->states.empty());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(states->states, (std::vector<int>{STYStylusStateConnectedStopped}));
    // The kit already holds the device, so it is not asked to select it again.
    EXPECT_EQ(kit.manager->count("select A"), 0);
    EXPECT_EQ(wacom->availableStyliCount(), 0);
}

TEST_F(WacomTest, ADeviceConnectingWhileAnotherBrandIsConnectedIsDeselected) {
    auto pogo = connectActiveStylus();
    auto a = kit.device("A");
    // The kit connects the device unasked while the Pogo stylus is active. The adapter hands it
    // back by deselecting it, and the active stylus keeps both its place and its state.
    kit.connect(a);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(kit.manager->count("deselect A"), 1);
    EXPECT_EQ(manager->currentPressureStylus(), pogo);
    EXPECT_EQ(pogo->stylusState(), STYStylusStateConnectedActive);
}

TEST_F(WacomTest, ADeviceConnectingByItselfJoinsTheListConnected) {
    wantStylus();
    auto a = kit.device("A");
    // Set before the connection, since the manager picks the stylus as soon as it hears of it.
    setPressCounts({{"WACOM-A", ns::Value(30)}});
    kit.connect(a);
    ns::RunLoop::main().runUntilIdle();
    // The stylus manager chose it and, being connected, it completed at once.
    auto stylus = std::dynamic_pointer_cast<STYWacomStylus>(manager->currentPressureStylus());
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(kit.manager->count("select A"), 0);
}

TEST_F(WacomTest, DisconnectionReturnsTheStylusToStateZeroAndDeregistersIt) {
    auto a = kit.device("A");
    auto stylus = connectDevice(a);
    ASSERT_NE(stylus, nullptr);
    // This only asks the kit to let go of the device. The stylus reaches the disconnected state
    // after the kit's own report, which the next call to the kit plays.
    manager->disconnectPressureStylus();
    EXPECT_EQ(kit.manager->count("deselect A"), 1);
    kit.disconnect(a);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_FALSE(stylus->isConnected());
    EXPECT_EQ(kit.manager->registered.size(), 1u);  // the brand manager only
    // Stylus events no longer reach it.
    kit.event({WacomStylusEventTypeBatteryLevel, 0, 0, 12});
    EXPECT_NE(stylus->batteryLevel(), 12);
}

TEST_F(WacomTest, DisablingWithAWacomStylusCurrentDeregistersEverything) {
    auto stylus = connectDevice(kit.device("A"));
    ASSERT_NE(stylus, nullptr);
    auto wacom = std::dynamic_pointer_cast<STYWacomStylusManager>(manager->stylusBrandManagers().at(STYStylusBrandWacom));
    wacom->disableStylusSupport();
    // No run-loop turn and no report from the kit come before these checks: disabling has to
    // deregister both objects and reset the stylus within the call itself.
    EXPECT_FALSE(wacom->isRegisteredForNotifications());
    EXPECT_TRUE(kit.manager->registered.empty());
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
}

// --- Kit housekeeping -------------------------------------------------------------------------------------

TEST_F(WacomTest, TrackerSetUpPalmRejectionAndApplicationState) {
    // Switched on before the brand manager is made, so the checks below show that a new one passes
    // the current mode on to the tracker without being told.
    manager->setIsPalmRejectionOn(true);
    auto wacom = lonelyBrandManager();
    EXPECT_EQ(kit.manager->tracker->pressureTimeOffset, STYWacomStylusManager::kPressureTimeOffset);
    EXPECT_TRUE(kit.manager->tracker->rejection);
    // The tracker counts changes of the mode. Updating with the mode unchanged must leave the
    // count alone, so repeated calls do not disturb the tracker.
    const int changes = kit.manager->tracker->rejectionChanges;
    wacom->updatePalmRejectionMode();
    EXPECT_EQ(kit.manager->tracker->rejectionChanges, changes);

    wacom->enableStylusSupport();
    // The second call finds the support already on. Registering twice with the kit could deliver
    // callbacks twice, so the count must stay at 1.
    wacom->enableStylusSupport();
    EXPECT_EQ(kit.manager->count("register"), 1);

    wacom->suspendBrandStylus();
    wacom->resumeBrandStylus();
    EXPECT_EQ(kit.manager->count("background"), 1);
    EXPECT_EQ(kit.manager->count("foreground"), 1);
}

TEST_F(WacomTest, TouchesGoToTheTrackerWhichPicksTheStylusTouch) {
    auto stylus = std::make_shared<STYWacomStylus>(kit.device("A"), false);
    auto palm = std::make_shared<ui::Touch>();
    auto tip = std::make_shared<ui::Touch>();
    auto other = std::make_shared<ui::Touch>();
    stylus->touchesBeganWithEvent({palm, tip}, nullptr);
    stylus->touchesMovedWithEvent({tip}, nullptr);
    stylus->touchesEndedOrCancelledWithEvent({palm}, nullptr);
    const auto& feeds = kit.manager->tracker->feeds;
    // Three calls give three feeds. A set of touches is passed on whole, as the first feed with
    // palm and tip shows, and not split touch by touch.
    ASSERT_EQ(feeds.size(), 3u);
    EXPECT_EQ(feeds[0].step, "add");
    EXPECT_EQ(feeds[0].touches, (ui::TouchSet{palm, tip}));
    EXPECT_EQ(feeds[1].step, "move");
    EXPECT_EQ(feeds[2].step, "remove");

    // The tracker also names a touch that is not in the set asked about. The answer must come from
    // both sets, so palm and tip give the tip, and the palm alone gives null.
    kit.manager->tracker->stylusTouches = {other, tip};
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm, tip}), tip);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({palm}), nullptr);
}

TEST_F(WacomTest, WithoutAKitNothingHappens) {
    // The fixture uninstalls the kit again in its tear-down, so uninstalling has to tolerate being
    // called twice.
    FakeWacomKit::uninstall();
    auto wacom = lonelyBrandManager();
    wacom->enableStylusSupport();
    wacom->startScanningForAvailableStyli();
    wacom->updatePalmRejectionMode();
    auto stylus = std::make_shared<STYWacomStylus>(kit.device("A"), true);
    // A device was handed to the constructor, yet without a kit there is no pen. Callers therefore
    // have to allow for a null one.
    EXPECT_EQ(stylus->pen(), nullptr);
    stylus->touchesBeganWithEvent({std::make_shared<ui::Touch>()}, nullptr);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({}), nullptr);
    EXPECT_EQ(wacom->availableStyliCount(), 0);
}

}  // namespace
}  // namespace stylustest
