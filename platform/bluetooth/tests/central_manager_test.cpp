/*
 * Checks how a central manager learns its state and passes it to its delegate. A test makes a
 * manager, runs the main run loop until idle so that queued reports arrive, then compares the
 * recorded list of states. State source, pen tablet flag, hardware model override and main run
 * loop are shared by the whole process, so the fixture puts them back after each test.
 */
#include "platform/bluetooth/central_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bluetooth/device_model.h"
#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/run_loop.h"

namespace {

// Keeps the states in order of arrival, so one comparison checks both their values and the number
// of calls.
class RecordingDelegate : public cb::CentralManagerDelegate {
public:
    void centralManagerDidUpdateState(cb::CentralManager& central) override { states.push_back(central.state()); }
    std::vector<int> states;
};

class SettableSource : public cb::CentralStateSource {
public:
    int state() const override { return value; }
    int value = cb::CentralManagerStatePoweredOn;
};

class CentralManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().useManualClock(0);
    }
    void TearDown() override {
        cb::setCentralStateSource(nullptr);
        cb::setPenTabletPresent(false);
        cb::setHardwareModelForTesting(std::nullopt);
        ns::RunLoop::main().resetForTesting();
    }
};

TEST_F(CentralManagerTest, StartsUnknownAndReportsTheSourceStateOnALaterPass) {
    auto source = std::make_shared<SettableSource>();
    cb::setCentralStateSource(source);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto central = cb::CentralManager::make(delegate);
    EXPECT_EQ(central->state(), cb::CentralManagerStateUnknown);
    EXPECT_TRUE(delegate->states.empty());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->states, std::vector<int>{cb::CentralManagerStatePoweredOn});

    // Assigning the value signals nothing by itself; the announcement below is what makes the
    // manager read the source again.
    source->value = cb::CentralManagerStatePoweredOff;
    cb::centralStateDidChange();
    ns::RunLoop::main().runUntilIdle();
    // An announcement without a change tells nobody.
    cb::centralStateDidChange();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->states,
              (std::vector<int>{cb::CentralManagerStatePoweredOn, cb::CentralManagerStatePoweredOff}));
}

TEST_F(CentralManagerTest, AReleasedCentralManagerReportsNothing) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto central = cb::CentralManager::make(delegate);
    // The run loop has not run since make(), so the first report is still due when the manager
    // goes away.
    central.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->states.empty());
}

TEST_F(CentralManagerTest, TheDesktopFollowsThePenTablet) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto central = cb::CentralManager::make(delegate);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cb::hardwareModel(), "x86_64");
    cb::setPenTabletPresent(true);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cb::hardwareModel(), cb::kPenTabletHardwareModel);
    // The first entry comes from the pass before the tablet appeared, the second from the change.
    EXPECT_EQ(delegate->states,
              (std::vector<int>{cb::CentralManagerStateUnsupported, cb::CentralManagerStatePoweredOn}));

    // The tablet is still present here, so this shows that the override wins over it.
    cb::setHardwareModelForTesting("iPad3,1");
    EXPECT_EQ(cb::hardwareModel(), "iPad3,1");
}

}  // namespace
