// The desktop pen tablet as Wacom's kit: the stylus manager finds the tablet's pen, connects it through the
// Wacom adapter, and the pen's touch forces become the stylus's pressure, one event late as the adapter
// reports it.

#include <gtest/gtest.h>

#include "platform/bluetooth/pen_tablet.h"
#include "shared/stylus/Classes/pen_tablet_wacom_kit.h"
#include "shared/stylus/Classes/sty_wacom_stylus_manager.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace stylustest {
namespace {

// Hands one tablet-backed WacomManager to the Wacom adapter through the kit hook, then drives it
// with reported tablet events and hand-made touches. Proximity changes reach the stylus manager
// through queued work, so the tests drain the main run loop before they look at its state. Touch
// and button events act on the connected stylus at once and need no drain. The kit hook and the
// tablet's presence lie outside the fixture object, so teardown resets both before the manager
// fixture goes.
class PenTabletKitTest : public StylusManagerTest {
protected:
    void SetUp() override {
        StylusManagerTest::SetUp();
        kit = makePenTabletWacomManager();
        setWacomKit([this] { return kit; });
        STYWacomStylusManager::registerBrandClass();
    }
    void TearDown() override {
        // The hook's lambda captures this fixture, so it has to go before the fixture does; a
        // later call would otherwise read a destroyed object.
        setWacomKit(nullptr);
        kit.reset();
        // Entering proximity also makes the tablet present, as the drawing test checks, so both
        // are undone here even for tests that never set the presence themselves.
        cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});
        cb::setPenTabletPresent(false);
        StylusManagerTest::TearDown();
    }

    // The maximum force is 1.0, so the force given is already the fraction of full pressure.
    static ui::TouchPtr penTouch(double force) {
        auto touch = std::make_shared<ui::Touch>();
        touch->setType(ui::TouchType::Stylus);
        touch->setForce(force, 1.0);
        return touch;
    }

    std::shared_ptr<WacomManager> kit;
};

TEST_F(PenTabletKitTest, OnlyAPenThatComesNearIsFound) {
    wantStylus();
    EXPECT_EQ(manager->availableStyliCount(), 0);
    cb::setPenTabletPresent(true);
    // The scan is started by hand once the tablet is present, so the zero that follows is not for
    // want of a scan.
    manager->stylusBrandManagers().at(STYStylusBrandWacom)->startScanningForAvailableStyli();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->currentPressureStylus(), nullptr);
    EXPECT_EQ(manager->availableStyliCount(), 0);

    cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager->availableStyliCount(), 1);
}

TEST_F(PenTabletKitTest, WithRejectionOnTheMouseIsNoPalm) {
    // A pen with a high press count is picked and connected without a further call. The proximity
    // test sets no count and looks at the number of available styli instead.
    setPressCounts({{"pen-tablet", ns::Value(30)}});
    wantStylus();
    cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
    ns::RunLoop::main().runUntilIdle();
    auto stylus = std::dynamic_pointer_cast<STYWacomStylus>(manager->currentPressureStylus());
    ASSERT_NE(stylus, nullptr);
    manager->setIsPalmRejectionOn(true);
    auto pen = penTouch(0.5);
    auto finger = std::make_shared<ui::Touch>();
    auto mouse = std::make_shared<ui::Touch>();
    mouse->setType(ui::TouchType::IndirectPointer);
    struct Case {
        const char* name;
        ui::TouchSet tracked;
        ui::TouchPtr stylusTouch;  // what the stylus takes for its own among them
    } cases[] = {
        {"a finger alone is a palm", {finger}, nullptr},
        {"the mouse alone is the stylus's", {mouse}, mouse},
        {"beside a finger, the mouse", {finger, mouse}, mouse},
        {"the pen before the mouse", {mouse, pen}, pen},
        {"the pen before a finger", {finger, pen}, pen},
    };
    // Ending the touches in each round keeps one case's touches out of the next. The order tested
    // is pen, then mouse; a finger is not taken, with or without others beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stylus->touchesBeganWithEvent(c.tracked, nullptr);
        EXPECT_EQ(stylus->getPalmRejectionStylusTouch(c.tracked), c.stylusTouch);
        stylus->touchesEndedOrCancelledWithEvent(c.tracked, nullptr);
    }
    // The mouse gives no pressure: the tip stays up while it draws.
    stylus->touchesBeganWithEvent({mouse}, nullptr);
    EXPECT_FALSE(stylus->isApplyingPressure());
    stylus->touchesEndedOrCancelledWithEvent({mouse}, nullptr);
}

TEST_F(PenTabletKitTest, TheTabletsPenDrawsWithItsPressure) {
    setPressCounts({{"pen-tablet", ns::Value(30)}});
    wantStylus();
    cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
    EXPECT_TRUE(cb::isPenTabletPresent());
    ns::RunLoop::main().runUntilIdle();
    auto stylus = std::dynamic_pointer_cast<STYWacomStylus>(manager->currentPressureStylus());
    ASSERT_NE(stylus, nullptr);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_EQ(manager->activeStylus(), stylus);
    EXPECT_EQ(stylus->name(), "Pen tablet");

    auto pen = penTouch(0.5);
    auto finger = std::make_shared<ui::Touch>();
    stylus->touchesBeganWithEvent({finger, pen}, nullptr);
    EXPECT_TRUE(stylus->isApplyingPressure());
    // The touch began at 0.5, but nothing came before it to report, so the stylus still reads 0.
    EXPECT_FLOAT_EQ(stylus->pressure(), 0.0f);
    pen->setForce(1.0, 1.0);
    stylus->touchesMovedWithEvent({pen}, nullptr);
    // The move carries 1.0 and reads back the 0.5 of the start. Half of 2047 is 1023.5, cut to
    // 1023, so the value is about 0.4998 and not exactly 0.5.
    EXPECT_FLOAT_EQ(stylus->pressure(), 1023.0f / 2047.0f);

    // With palm rejection on, the pen's touch is the stylus's and the finger a palm.
    manager->setIsPalmRejectionOn(true);
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({finger, pen}), pen);
    manager->setIsPalmRejectionOn(false);
    // Without rejection the pen has no precedence, and the finger comes back although the pen is
    // in the same set.
    EXPECT_EQ(stylus->getPalmRejectionStylusTouch({finger, pen}), finger);

    stylus->touchesEndedOrCancelledWithEvent({pen, finger}, nullptr);
    EXPECT_FALSE(stylus->isApplyingPressure());
    // The end brings out the last value still held back, the 1.0 of the move, so the pressure is
    // at its highest just when the tip is up.
    EXPECT_FLOAT_EQ(stylus->pressure(), 1.0f);

    // Finger touches carry no pressure events.
    stylus->touchesBeganWithEvent({finger}, nullptr);
    EXPECT_FALSE(stylus->isApplyingPressure());

    // Barrel buttons are the stylus's buttons.
    cb::reportPenTabletEvent({cb::PenTabletEventKind::ButtonDown, 1});
    EXPECT_TRUE(stylus->isButton1Pressed());
    cb::reportPenTabletEvent({cb::PenTabletEventKind::ButtonUp, 1});
    cb::reportPenTabletEvent({cb::PenTabletEventKind::ButtonDown, 2});
    EXPECT_FALSE(stylus->isButton1Pressed());
    EXPECT_TRUE(stylus->isButton2Pressed());
    cb::reportPenTabletEvent({cb::PenTabletEventKind::ButtonUp, 2});

    // The pen going away disconnects it; coming back connects it again.
    cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stylus->stylusState(), STYStylusStateDisconnected);
    // Both sides have to let go: the kit drops its selected device and the manager falls back to
    // the finger stylus.
    EXPECT_EQ(kit->getSelectedDevice(), nullptr);
    EXPECT_EQ(manager->activeStylus(), manager->fingerStylus());
    cb::reportPenTabletEvent({cb::PenTabletEventKind::EnterProximity});
    ns::RunLoop::main().runUntilIdle();
    // The state is read a whole connection timeout later, so a reconnection that was merely under
    // way, or that the timeout ended, would not pass.
    advance(STYStylusManager::kConnectionTimeout);
    EXPECT_EQ(manager->pressureStylusState(), STYStylusStateConnectedActive);
    EXPECT_NE(kit->getSelectedDevice(), nullptr);
}

}  // namespace
}  // namespace stylustest
