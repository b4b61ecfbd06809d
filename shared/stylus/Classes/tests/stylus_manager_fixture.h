#pragma once
// The stylus manager on a manual clock at 100 s, with scripted brand managers for brands 1 to 3, a device
// model the manager accepts and a radio that reads powered on until a test says otherwise.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/central_manager.h"
#include "platform/bluetooth/device_model.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "shared/stylus/Classes/tests/fake_brand_manager.h"

namespace stylustest {

class FakeRadio : public cb::CentralStateSource {
public:
    int state() const override { return value; }
    void change(int state) {
        value = state;
        cb::centralStateDidChange();
        ns::RunLoop::main().runUntilIdle();
    }
    int value = cb::CentralManagerStatePoweredOn;
};

class RecordingButtonDelegate : public STYStylusManagerDelegate {
public:
    void stylusHardwareButtonClick(int button) override { events.push_back("click " + std::to_string(button)); }
    void stylusHardwareButtonDoubleClick(int button) override {
        events.push_back("double " + std::to_string(button));
    }
    void stylusHardwareButtonLongPress(int button) override { events.push_back("long " + std::to_string(button)); }
    std::vector<std::string> events;
};

class StylusManagerTest : public ::testing::Test {
protected:
    static constexpr double kStart = 100.0;

    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(kStart);
        STYStylusManager::resetInstanceForTesting();
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        cb::setHardwareModelForTesting("iPad3,1");
        radio = std::make_shared<FakeRadio>();
        cb::setCentralStateSource(radio);
        for (int brand : {STYStylusBrandPogo, STYStylusBrandWacom, STYStylusBrandJot}) {
            STYStylusBrandManagerClasses::registerClass(
                brand, {[] { return STYStylusManager::isBluetoothLEiPad(); },
                        [this, brand] {
                            auto made = std::make_shared<FakeBrandManager>(brand);
                            brands[brand] = made;
                            return made;
                        }});
        }
        manager = STYStylusManager::instance();
        ns::RunLoop::main().runUntilIdle();
    }

    void TearDown() override {
        manager.reset();
        STYStylusManager::resetInstanceForTesting();
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        cb::setCentralStateSource(nullptr);
        cb::setHardwareModelForTesting(std::nullopt);
        ns::RunLoop::main().resetForTesting();
    }

    // The user wants a pressure stylus and the application has started the manager.
    void wantStylus() {
        manager->setShouldConnectToFirstAvailableStylus(true);
        manager->initiate();
        ns::RunLoop::main().runUntilIdle();
    }

    void setPressCounts(const ns::Dictionary& counts) {
        manager->fromDictionary({{STYStylusManager::kStylusPressCountDataKey, ns::Value(counts)}});
    }

    // Connects a stylus of brand 1 all the way to state 4 and returns it.
    std::shared_ptr<FakeStylus> connectActiveStylus(const std::string& uuid = "PEN-A") {
        wantStylus();
        setPressCounts({{uuid, ns::Value(30)}});
        auto stylus = brands[STYStylusBrandPogo]->discover(uuid);
        stylus->changeStylusState(STYStylusStateConnectedStopped);  // the manager starts it
        EXPECT_EQ(stylus->stylusState(), STYStylusStateConnectedActive);
        EXPECT_EQ(manager->activeStylus(), stylus);
        return stylus;
    }

    void advance(double seconds) { ns::RunLoop::main().advance(seconds); }
    // To a time after the start; the step is exact, so the clock lands on the time itself.
    void advanceTo(double secondsAfterStart) { ns::RunLoop::main().advance(kStart + secondsAfterStart - clock->now()); }

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<FakeRadio> radio;
    std::map<int, std::shared_ptr<FakeBrandManager>> brands;
    std::shared_ptr<STYStylusManager> manager;
};

}  // namespace stylustest
