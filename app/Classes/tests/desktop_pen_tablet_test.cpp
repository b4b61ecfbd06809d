// A desktop's pen tablet, through the desktop host and the application's own start-up: the start-up makes
// the tablet's pen a pressure stylus, so its pressure reaches the page, the header offers the stylus button,
// the state display tells of the connection, and the mouse still draws beside it.

#include <gtest/gtest.h>

#include <string>

#include "app/Classes/tests/desktop_app_fixture.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/orientation.h"
#include "shared/stylus/Classes/sty_stylus_state_hud.h"

namespace {

class DesktopPenTabletTest : public DesktopAppTest {
protected:
    std::shared_ptr<NavSketchHeaderView> header() const {
        return std::dynamic_pointer_cast<NavSketchHeaderView>(screen()->navSketchHeaderView());
    }
    STYStylusManager& stylus() const { return *STYStylusManager::instance(); }
    // The pen comes near the page, and the stylus layer connects it: a pen it has never drawn with waits
    // 3 s before it is connected.
    void bringThePen() {
        penNear({512, 600});
        settle(4);
    }
    static float height(const geom::Box<float>& box) { return box.y1 - box.y0; }
};

TEST_F(DesktopPenTabletTest, ThePensPressureReachesTheStrokesWidth) {
    // A system lists its tablet at start-up, or only once the pen is used.
    for (const bool listedAtStartUp : {true, false}) {
        SCOPED_TRACE(listedAtStartUp ? "listed at start-up" : "seen when the pen comes near");
        if (listedAtStartUp) cb::setPenTabletPresent(true);
        openFirstPage();
        bringThePen();
        EXPECT_TRUE(stylus().shouldConnectToFirstAvailableStylus()) << "no menu needed";
        ASSERT_EQ(stylus().pressureStylusState(), STYStylusStateConnectedActive);
        ASSERT_EQ(stylus().activeStylus()->brand(), STYStylusBrandWacom);
        ASSERT_TRUE(header());
        EXPECT_FALSE(header()->stylusButton()->isHidden());

        const std::size_t before = figures().size();
        const int undo = state().undoCount();
        penStroke({300, 300}, {650, 300}, 0.1);
        settle();
        penStroke({300, 450}, {650, 450}, 1.0);
        settle();
        const auto boxes = figures();
        ASSERT_EQ(boxes.size(), before + 2);
        EXPECT_EQ(state().undoCount(), undo + 2);
        // The pencil is 8 wide at full pressure, and never thinner than a tenth of that.
        const float light = height(boxes[before]), firm = height(boxes[before + 1]);
        EXPECT_NEAR(light, 0.8f, 0.15f);
        EXPECT_NEAR(firm, 8.0f, 0.5f);

        // Its barrel buttons are the stylus's.
        desktop->sendTabletForTesting(delegate->window(), host::MouseAction::Move, {512, 600}, 0, 1);
        EXPECT_TRUE(stylus().activeStylus()->isButton1Pressed());
        penNear({512, 600});
        EXPECT_FALSE(stylus().activeStylus()->isButton1Pressed());

        TearDown();
        SetUp();
    }
}

TEST_F(DesktopPenTabletTest, TheStateDisplayTellsOfTheConnection) {
    cb::setPenTabletPresent(true);
    openFirstPage();
    std::vector<int> states;
    auto watching = ns::observeKeyPath(STYStylusManager::classObject(), "instance.pressureStylusState", 0,
                                       [&](const ns::KeyValueChange&) { states.push_back(stylus().pressureStylusState()); });
    penNear({512, 600});
    host.step(3.5);
    ASSERT_EQ(stylus().pressureStylusState(), STYStylusStateConnectedActive);
    auto display = STYStylusStateHUD::sharedDisplay();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->currentHud(), display->stylusConnectedHud());
    ASSERT_TRUE(display->window());
    EXPECT_FALSE(display->window()->isHidden());
    // The 1024 x 768 window reads landscape, and the box stands upright in it, unturned.
    EXPECT_TRUE(ui::isLandscape(ui::statusBarOrientation()));
    const auto box = display->stylusConnectedHud();
    EXPECT_NEAR(box->transform().a, 1, 1e-6);
    EXPECT_NEAR(box->transform().b, 0, 1e-6);
    EXPECT_EQ(box->bounds().size, display->window()->bounds().size);
    // While it shows, the pen draws on the page beneath it.
    const std::size_t before = figures().size();
    penStroke({300, 300}, {650, 300}, 1.0);
    host.step(0.1);
    EXPECT_EQ(figures().size(), before + 1);
    EXPECT_EQ(display->currentHud(), display->stylusConnectedHud());
    settle(3);
    EXPECT_EQ(display->window(), nullptr) << "the box fades and its window goes";

    // The pen leaving the tablet disconnects it; the finger is the stylus again.
    cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});
    host.step(0.2);
    EXPECT_EQ(stylus().pressureStylusState(), STYStylusStateDisconnected);
    EXPECT_EQ(stylus().activeStylus()->brand(), STYStylusBrandFinger);
    EXPECT_EQ(display->currentHud(), display->stylusDisconnectedHud());
    EXPECT_EQ(states.back(), STYStylusStateDisconnected);
}

TEST_F(DesktopPenTabletTest, TheMouseStillDrawsWhileThePenIsConnected) {
    // With palm rejection on, the tablet's kit takes the mouse for the stylus's touch when the pen is away,
    // not for a resting palm: its drags and clicks draw as they do with palm rejection off.
    for (const bool palmRejection : {false, true}) {
        SCOPED_TRACE(palmRejection ? "palm rejection on" : "palm rejection off");
        cb::setPenTabletPresent(true);
        openFirstPage();
        bringThePen();
        ASSERT_EQ(stylus().activeStylus()->brand(), STYStylusBrandWacom);
        stylus().setIsPalmRejectionOn(palmRejection);

        const std::size_t before = figures().size();
        const int undo = state().undoCount();
        mouseStroke({300, 500}, {650, 520});
        settle();
        ASSERT_EQ(figures().size(), before + 1);
        EXPECT_EQ(state().undoCount(), undo + 1);
        EXPECT_GT(figures().back().x1 - figures().back().x0, 100) << "the whole drag is drawn";
        // A click draws a dot.
        mouse(host::MouseAction::Press, {700, 300});
        mouse(host::MouseAction::Release, {700, 300});
        settle();
        EXPECT_EQ(figures().size(), before + 2);
        // And the pen still draws after them.
        penStroke({300, 600}, {650, 600}, 1.0);
        settle();
        EXPECT_EQ(figures().size(), before + 3);

        TearDown();
        SetUp();
    }
}

}  // namespace
