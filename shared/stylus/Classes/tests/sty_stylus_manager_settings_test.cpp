// Press counts, the connection switch, Bluetooth power, suspension, the drawing view, the saved dictionary
// and the device test.

#include <gtest/gtest.h>

#include <thread>

#include "platform/uikit/view.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

using SettingsTest = StylusManagerTest;

// The loop adds 35 presses to the starting 30, which would make 65, so it runs past the ceiling
// and shows that counting stops at 60. The release in each round matters: without it the later
// calls would repeat a state that is already true instead of making a new tip-down.
TEST_F(SettingsTest, EachTipDownCountsAPressUpToSixty) {
    auto stylus = connectActiveStylus("PEN");  // starts at 30
    for (int i = 0; i < 35; ++i) {
        stylus->changeIsApplyingPressure(true);
        stylus->changeIsApplyingPressure(false);
    }
    // The count is read through the lookup and from the raw table. Both must give 60, so the
    // ceiling applies to the stored number and not just to what the lookup returns.
    EXPECT_EQ(manager->pressCountForStylus(*stylus), 60);
    EXPECT_EQ(manager->stylusPressCountData().at("PEN").integerValue(), 60);
}

TEST_F(SettingsTest, DisconnectingAnActiveStylusCostsFivePressesButNotWhileSuspended) {
    struct Case {
        int presses;
        bool suspended;
        int after;
    };
    // Without suspension the result is presses minus 5, held at zero: 30 gives 25, 5 gives exactly
    // 0, and 3 gives 0 rather than -2. The suspended row keeps its 30.
    const Case cases[] = {{30, false, 25}, {3, false, 0}, {5, false, 0}, {30, true, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        // GoogleTest runs SetUp once per test, not once per row, so each row rebuilds the fixture
        // by hand. Otherwise a row would inherit the stylus, the counts and the suspension of the
        // row before. TearDown comes first because a SetUp has already run; the framework's own
        // TearDown closes the last row.
        TearDown();
        SetUp();
        auto stylus = connectActiveStylus("PEN");
        // Set after connecting, since the helper leaves its own count of 30 for the stylus and the
        // row needs another starting value.
        setPressCounts({{"PEN", ns::Value(c.presses)}});
        if (c.suspended) manager->suspend();
        stylus->changeStylusState(STYStylusStateDisconnected);
        EXPECT_EQ(manager->pressCountForStylus(*stylus), c.after);
    }
}

TEST_F(SettingsTest, AStylusWithoutAnIdentifierIsNeverCounted) {
    wantStylus();
    auto stylus = brands[1]->discover("");
    advanceTo(3.0);  // never counted, so never preferred
    ASSERT_EQ(stylus->stylusState(), STYStylusStateConnecting);
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    ASSERT_EQ(manager->activeStylus(), stylus);
    // A press and a disconnection are the two events that change a count elsewhere in these tests.
    // Both happen here, and the table must still be empty at the end, so not even a zero entry is
    // left behind.
    stylus->changeIsApplyingPressure(true);
    stylus->changeStylusState(STYStylusStateDisconnected);
    EXPECT_EQ(manager->pressCountForStylus(*stylus), 0);
    EXPECT_TRUE(manager->stylusPressCountData().empty());
}

TEST_F(SettingsTest, SavedCountsOutsideTheRangeReadWithinIt) {
    setPressCounts({{"HIGH", ns::Value(5000)}, {"LOW", ns::Value(-40)}, {"TEXT", ns::Value("many")}});
    // Counts are looked up by identifier, so a new FakeStylus that was never discovered is enough
    // to read them. 5000 reads as 60, -40 as 0, and a text value as 0.
    EXPECT_EQ(manager->pressCountForStylus(FakeStylus(1, "HIGH")), 60);
    EXPECT_EQ(manager->pressCountForStylus(FakeStylus(1, "LOW")), 0);
    EXPECT_EQ(manager->pressCountForStylus(FakeStylus(1, "TEXT")), 0);
    // A corrupt negative count must not hold a stylus back for ever.
    wantStylus();
    auto stylus = brands[1]->discover("LOW");
    // The recheck is due 3 seconds after the start, the same wait the uncounted stylus goes
    // through above, so the delay uses the corrected count and not the raw -40.
    EXPECT_NEAR(stylus->recheckTimestamp(), kStart + 3.0, 1e-9);
}

TEST_F(SettingsTest, SwitchingConnectionOffWhileActiveDisconnectsAndFallsBackToTheFinger) {
    auto stylus = connectActiveStylus();
    // Checked beforehand, because the later test for null would prove nothing if no Bluetooth
    // manager had existed.
    ASSERT_NE(manager->bluetoothManager(), nullptr);
    // The run loop is not pumped between this call and the checks: the disconnection, the fallback
    // to the finger and the release of the Bluetooth manager must all be complete when the setter
    // returns.
    manager->setShouldConnectToFirstAvailableStylus(false);
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(manager->bluetoothManager(), nullptr);
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateDisconnected);
    const auto& calls = brands[1]->calls;
    // Finding the disconnection anywhere in the list is enough, because the next check requires
    // "disable" to be last, which puts the disconnection before it.
    const auto disconnect = std::find(calls.begin(), calls.end(), "disconnect PEN-A");
    ASSERT_NE(disconnect, calls.end());
    EXPECT_EQ(calls.back(), "disable") << "support is disabled after the disconnection";
}

TEST_F(SettingsTest, BluetoothPowerDecidesWhetherAStylusIsWanted) {
    // Declared before the token, so the token is destroyed first, while the vector that the
    // callback captures by reference is still alive.
    std::vector<int> states;
    auto token = ns::observeKeyPath(STYStylusManager::classObject(), "instance.bluetoothState",
                                    ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& c) { states.push_back(int(c.newValue.integerValue())); });
    auto stylus = connectActiveStylus();
    EXPECT_EQ(manager->bluetoothState(), cb::CentralManagerStatePoweredOn);

    radio->change(cb::CentralManagerStatePoweredOff);
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    // Wanting a stylus again changes nothing while the radio is off.
    manager->setShouldConnectToFirstAvailableStylus(false);
    manager->setShouldConnectToFirstAvailableStylus(true);
    // Gives work queued by the setter its chance to run. Without this the next check could pass
    // just because nothing had happened yet.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateDisconnected);

    // The switch was left on above, so the return of power alone must bring back the wanted state
    // and the scanning, with no further call to the setter.
    radio->change(cb::CentralManagerStatePoweredOn);
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateConnectedActive);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    // Only the last report and the presence of a power-off report are fixed. The exact sequence is
    // left open, so repeated reports of one state do not break the test.
    EXPECT_EQ(states.back(), cb::CentralManagerStatePoweredOn);
    EXPECT_NE(std::find(states.begin(), states.end(), int(cb::CentralManagerStatePoweredOff)), states.end());
}

TEST_F(SettingsTest, SuspensionStopsScanningAndResumeStartsItAgain) {
    wantStylus();
    ASSERT_TRUE(manager->isScanningForAvailableStyli());
    manager->suspend();
    // The repeat is deliberate: the brand must see a single "suspend", so a second call while
    // suspended is not passed on.
    manager->suspend();
    EXPECT_FALSE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(std::count(brands[2]->calls.begin(), brands[2]->calls.end(), "suspend"), 1);
    manager->resume();
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(brands[2]->calls.back(), "startScanning");
}

TEST_F(SettingsTest, ASuspendedManagerStartsNoStylusUntilItResumes) {
    wantStylus();
    setPressCounts({{"PEN", ns::Value(30)}});
    auto stylus = brands[1]->discover("PEN");
    // The suspension falls between discovery and the connected report. That report must not start
    // the stylus, yet it must not be lost either: resume has to act on it, exactly once, without a
    // second report.
    manager->suspend();
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    EXPECT_EQ(stylus->startCount, 0);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    manager->resume();
    EXPECT_EQ(stylus->startCount, 1);
    EXPECT_EQ(manager->activeStylus(), stylus);
}

TEST_F(SettingsTest, PalmRejectionAndHandednessReachEveryBrandEveryTime) {
    wantStylus();
    // Clears the "enable" and "startScanning" calls left by wantStylus, so that the exact
    // comparison below covers the three setter calls alone.
    for (auto& [brand, fake] : brands) fake->calls.clear();
    manager->setIsPalmRejectionOn(true);
    // The same value again must still reach the brands. A setter that returned early on an
    // unchanged value would leave one "palmRejection" entry instead of two.
    manager->setIsPalmRejectionOn(true);
    manager->setIsLeftHanded(false);
    for (auto& [brand, fake] : brands)
        EXPECT_EQ(fake->calls, (std::vector<std::string>{"palmRejection", "palmRejection", "handedness"}));
    EXPECT_TRUE(manager->isPalmRejectionOn());
}

TEST_F(SettingsTest, TheDrawingViewIsRegisteredOnce) {
    wantStylus();
    for (auto& [brand, fake] : brands) fake->calls.clear();
    auto view = ui::View::make({0, 0, 100, 100});
    auto other = ui::View::make({0, 0, 100, 100});
    manager->registerViewForStylus(view);
    manager->registerViewForStylus(view);
    // Neither the repeated view nor the null one adds a call. A null view is ignored and does not
    // count as a request to unregister.
    manager->registerViewForStylus(nullptr);
    EXPECT_EQ(brands[1]->calls, std::vector<std::string>{"registerView"});
    // On replacement the old view is unregistered before the new one is registered, so a brand
    // does not hold two views at a time.
    manager->registerViewForStylus(other);
    EXPECT_EQ(brands[1]->calls, (std::vector<std::string>{"registerView", "unregisterView", "registerView"}));
    EXPECT_EQ(manager->registeredView(), other);
    manager->unregisterViewForStylus();
    manager->unregisterViewForStylus();
    EXPECT_EQ(manager->registeredView(), nullptr);
    // The four calls are register, unregister, register and one last unregister; the second
    // unregisterViewForStylus finds no view and adds nothing.
    EXPECT_EQ(brands[1]->calls.size(), 4u);
}

TEST_F(SettingsTest, AnEmptyDictionaryChangesNothing) {
    wantStylus();
    manager->setIsPalmRejectionOn(true);
    setPressCounts({{"PEN", ns::Value(12)}});
    for (auto& [brand, fake] : brands) fake->calls.clear();
    const auto before = manager->toDictionary();
    manager->fromDictionary({});
    EXPECT_EQ(manager->toDictionary(), before);
    // Palm rejection is forwarded on every set, even with an unchanged value, so a missing key
    // that was treated as a default would show up here as a call.
    for (auto& [brand, fake] : brands) EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SettingsTest, TheDictionaryRoundTrips) {
    manager->setIsPalmRejectionOn(true);
    manager->setShouldConnectToFirstAvailableStylus(true);
    setPressCounts({{"PEN", ns::Value(12)}, {"OTHER", ns::Value(60)}});
    const auto saved = manager->toDictionary();
    EXPECT_EQ(saved.at("isPalmRejectionOn"), ns::Value(true));
    EXPECT_EQ(saved.at("shouldConnectToFirstAvailableStylus"), ns::Value(true));
    EXPECT_EQ(saved.at("stylusPressCountData").dictionaryValue().at("PEN"), ns::Value(12));

    // The next instance() call builds a new manager, while the fixture's pointer still refers to
    // the old one. The palm rejection check below shows that the new one starts without the saved
    // value.
    STYStylusManager::resetInstanceForTesting();
    auto restored = STYStylusManager::instance();
    EXPECT_FALSE(restored->isPalmRejectionOn());
    restored->fromDictionary(saved);
    EXPECT_EQ(restored->toDictionary(), saved);
    // Restoring the switch must also have its effect: the new manager has its Bluetooth manager,
    // not just a flag with the saved value.
    EXPECT_NE(restored->bluetoothManager(), nullptr);
}

TEST_F(SettingsTest, ObserversFollowTheActiveStylusThroughTheInstance) {
    std::vector<double> pressures;
    // The path starts at the class and runs through the instance and its active stylus, so the
    // observation has to move by itself when another stylus becomes active.
    auto token = ns::observeKeyPath(STYStylusManager::classObject(), "instance.activeStylus.pressure",
                                    ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& c) { pressures.push_back(c.newValue.realValue()); });
    manager->fingerStylus()->setPressure(0.5f);
    auto stylus = connectActiveStylus();
    stylus->setPressure(0.25f);
    manager->fingerStylus()->setPressure(0.75f);  // no longer active: not reported
    // At least three reports: 0.5 from the finger, one or more for the change of stylus, then
    // 0.25. The pressures used have exact binary forms, so they compare equal after widening from
    // float to double.
    ASSERT_GE(pressures.size(), 3u);
    EXPECT_EQ(pressures.front(), 0.5);
    EXPECT_EQ(pressures.back(), 0.25);
}

TEST_F(SettingsTest, TheDeviceTestRefusesPhonesEarlyTabletsAndDesktops) {
    // The test works by refusal: a model that matches no refused one is accepted, as the desktop
    // name with a trailing space shows. Among the second tablets the border lies between 2,4,
    // which is refused, and 2,5, which is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"iPhone5,1", false}, {"iPod5,1", false},  {"iPad1,1", false},  {"iPad10,1", false},
        {"iPad2,1", false},   {"iPad2,4", false},  {"i386", false},     {"x86_64", false},
        {"iPad2,5", true},    {"iPad3,1", true},   {"iPad4,2", true},   {cb::kPenTabletHardwareModel, true},
        {"x86_64 ", true},    {"", true},
    };
    for (const auto& [model, accepted] : cases) EXPECT_EQ(STYStylusManager::isBluetoothLEModel(model), accepted) << model;
}

TEST_F(SettingsTest, ADesktopWithoutAPenTabletHasOnlyTheFinger) {
    cb::setHardwareModelForTesting(std::nullopt);  // the desktop's own answer
    EXPECT_FALSE(STYStylusManager::isBluetoothLEiPad());
    EXPECT_FALSE(STYStylusManager::areActiveStyliSupported());
    wantStylus();
    EXPECT_TRUE(brands.empty());
    EXPECT_TRUE(manager->stylusBrandManagers().empty());
    // Scanning reports that a search is on, even with no brand to carry it out. This lets a brand
    // that becomes supported later join without a new request.
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateDisconnected);
}

TEST_F(SettingsTest, ABrandSupportedOnlyOnceTheRadioPowersOnJoinsTheSearch) {
    // A desktop whose pen tablet shows up after start-up, with the connection switch left on from before.
    cb::setHardwareModelForTesting(std::nullopt);
    radio->value = cb::CentralManagerStateUnsupported;
    wantStylus();
    ASSERT_TRUE(manager->stylusBrandManagers().empty());
    ASSERT_TRUE(manager->isScanningForAvailableStyli());

    // The model has to change before the radio reports, because that report is what makes the
    // manager look again at which brands are supported.
    cb::setHardwareModelForTesting("iPad3,1");
    radio->change(cb::CentralManagerStatePoweredOn);
    ASSERT_EQ(manager->stylusBrandManagers().size(), 3u);
    for (auto& [brand, fake] : brands) EXPECT_EQ(fake->calls, (std::vector<std::string>{"enable", "startScanning"}));
    setPressCounts({{"PEN", ns::Value(30)}});
    auto stylus = brands[STYStylusBrandWacom]->discover("PEN");
    // Reaching the active state shows that a late brand is fully wired: the state changes of its
    // styli arrive at the manager like those of a brand present from the start.
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    EXPECT_EQ(manager->activeStylus(), stylus);

    // A later report creates nothing twice.
    radio->change(cb::CentralManagerStatePoweredOn);
    radio->change(cb::CentralManagerStateResetting);
    radio->change(cb::CentralManagerStatePoweredOn);
    EXPECT_EQ(manager->stylusBrandManagers().size(), 3u);
    EXPECT_EQ(std::count(brands[1]->calls.begin(), brands[1]->calls.end(), "enable"), 1);
}

TEST_F(SettingsTest, ABrandSupportedWhileTheSwitchIsOffWaitsForIt) {
    cb::setHardwareModelForTesting(std::nullopt);
    // Starts the manager with the switch still off, so the radio's report comes when no stylus is
    // wanted and must create no brand managers.
    manager->initiate();
    cb::setHardwareModelForTesting("iPad3,1");
    radio->change(cb::CentralManagerStatePoweredOn);
    EXPECT_TRUE(manager->stylusBrandManagers().empty());
    manager->setShouldConnectToFirstAvailableStylus(true);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->stylusBrandManagers().size(), 3u);
    EXPECT_TRUE(manager->isScanningForAvailableStyli());
}

TEST_F(SettingsTest, ABrandMissingFromTheTableIsSkipped) {
    STYStylusBrandManagerClasses::removeAllClassesForTesting();
    // Each entry pairs a support check with a factory. The factory captures this to store its fake
    // in the fixture, so it may only run while this fixture is alive.
    STYStylusBrandManagerClasses::registerClass(STYStylusBrandWacom, {[] { return true; }, [this] {
                                                                           auto made = std::make_shared<FakeBrandManager>(2);
                                                                           brands[2] = made;
                                                                           return made;
                                                                       }});
    // One supported brand is enough for the answer to be true, although the other brands have no
    // entry.
    EXPECT_TRUE(STYStylusManager::areActiveStyliSupported());
    wantStylus();
    EXPECT_EQ(manager->stylusBrandManagers().size(), 1u);
    EXPECT_EQ(manager->stylusBrandManagers().count(STYStylusBrandWacom), 1u);
}

TEST_F(SettingsTest, FilterSettingsReachTheFingerAndTheCurrentStylus) {
    manager->updateVelocityStylus(2, 0.3f, 0.2f, 3.0f);
    EXPECT_EQ(manager->velocityStylus()->velocityType(), 2);
    EXPECT_EQ(manager->velocityStylus()->velocityFilterLevel(), 0.3f);
    EXPECT_EQ(manager->velocityStylus()->minVelocity(), 0.2f);
    EXPECT_EQ(manager->velocityStylus()->maxVelocity(), 3.0f);
    manager->setVelocityType(1);
    EXPECT_EQ(manager->fingerStylus()->velocityType(), 1);
    // 0.9 differs from the 0.7 set below, so a value kept back from this call and applied later
    // would be noticed.
    manager->updatePressureStylusFilterLevel(0.9f);  // no current stylus: nothing
    auto stylus = connectActiveStylus();
    manager->updatePressureStylusFilterLevel(0.7f);
    EXPECT_EQ(stylus->lowPassFilterLevel(), 0.7f);
}

TEST_F(SettingsTest, TerminateDropsTheSingletonAndObserversFollowTheNewOne) {
    std::vector<std::int64_t> states;
    auto token = ns::observeKeyPath(STYStylusManager::classObject(), "instance.pressureStylusState",
                                    ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& c) { states.push_back(c.newValue.integerValue(-1)); });
    auto before = connectActiveStylus();
    manager->terminate();
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(before->stylusState(), STYStylusStateDisconnected);
    auto fresh = STYStylusManager::instance();
    EXPECT_NE(fresh, manager);
    // Drops the reports made by connecting and terminating, so the list can tell the new manager's
    // report from the old one's.
    states.clear();
    fresh->stylusStateChanged(STYStylusStateConnecting);
    manager->stylusStateChanged(STYStylusStateConnectedStopped);  // the old one is no longer observed
    EXPECT_EQ(states, std::vector<std::int64_t>{STYStylusStateConnecting});
}

TEST_F(SettingsTest, SavedCountsThatAreNotADictionaryArePassedOver) {
    setPressCounts({{"PEN", ns::Value(12)}});
    // The key is present but holds text. The count of 12 must survive, so a value of the wrong
    // type is treated like a missing key and does not clear the table.
    manager->fromDictionary({{STYStylusManager::kStylusPressCountDataKey, ns::Value("broken")}});
    EXPECT_EQ(manager->pressCountForStylus(FakeStylus(1, "PEN")), 12);
}

}  // namespace
}  // namespace stylustest

namespace stylustest {
namespace {

TEST_F(SettingsTest, WantingAStylusEnablesSupportBeforeScanning) {
    wantStylus();
    EXPECT_EQ(manager->stylusBrandManagers().size(), 3u);
    // The whole list is compared, so the order counts: "enable" comes first and there is no extra
    // call.
    for (auto& [brand, fake] : brands) EXPECT_EQ(fake->calls, (std::vector<std::string>{"enable", "startScanning"}));
    EXPECT_EQ(manager->desiredStylusState(), STYStylusStateConnectedActive);
}

TEST_F(SettingsTest, ABluetoothReportFromAnotherThreadIsHandledOnTheMainThread) {
    wantStylus();
    auto central = manager->bluetoothManager();
    ASSERT_NE(central, nullptr);
    std::vector<bool> onMainThread;
    auto token = ns::observeKeyPath(manager, "bluetoothState", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange&) {
                                        onMainThread.push_back(ns::RunLoop::isMainThread());
                                    });
    std::thread elsewhere([&] { manager->centralManagerDidUpdateState(*central); });
    // The join makes the next check meaningful: the call has returned, so an observer run directly
    // on the other thread would already have left its entry. The list is still empty because the
    // work waits for the main run loop.
    elsewhere.join();
    EXPECT_TRUE(onMainThread.empty());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
    EXPECT_EQ(manager->bluetoothState(), cb::CentralManagerStatePoweredOn);
}

}  // namespace
}  // namespace stylustest
