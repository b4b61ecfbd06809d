// The brush display, driven through its own interface as the drawing screen drives it: the choice of
// size or opacity by the first clear movement, the mapping of drags to values with its dead zone and
// limits, the placement on pad and phone, the pop animations, and drags with no settings loaded.

#include <gtest/gtest.h>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/sketch/hud/brush_hud.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"

namespace {

// Each test places a press, feeds pan phases to the display and then reads the brush settings, the
// widgets and the readout. Phase 1 begins a drag, 2 moves it and 3 ends it. The display takes its
// start values from the active settings when the press is placed, so tests set size and opacity
// first. Animations advance when the host is stepped.
constexpr cg::Point kPress{500, 500};

class BrushHUDTest : public CommandTest {
protected:
    // The idiom is set before the display is made, and the settings start at size 8 and opacity
    // 0.5, the values the expected results are worked out from.
    void SetUp() override {
        CommandTest::SetUp();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        window = host.makeWindow({0, 0, 1024, 768});
        makeHUD();
        brush().setBrushSize(8);
        brush().setOpacity(0.5f);
    }
    void TearDown() override {
        // Running animations finish while the display and its window still exist.
        host.runUntilIdle();
        if (hud) hud->removeFromSuperview();
        hud.reset();
        window.reset();
        // The idiom outlives the test, so the phone test would otherwise change the ones after it.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }
    // Replaces the current display, so a test that changes the idiom can get one built under the
    // new one.
    void makeHUD() {
        if (hud) hud->removeFromSuperview();
        hud = BrushHUD::make(window->bounds());
        window->addSubview(hud);
    }
    StrokeSettingsData& brush() { return *appData().activeBrushSettings(); }
    // A whole press: down at the press point, one move by (dx, dy) from it.
    void press(cg::Point at, double dx, double dy) {
        // The location comes first because it loads the start values that the move is measured
        // from. No end phase is sent, so the drag stays open.
        hud->setInitialLocation(at);
        hud->setHidden(false);
        hud->handlePanGesture(1, at);
        hud->handlePanGesture(2, {at.x + dx, at.y + dy});
    }
    std::string readout() const { return hud->readoutWidget()->readoutValue(); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<BrushHUD> hud;
};

// The values fit a range of 59.5 spread over 200 points beyond a dead zone of 25, rounded to
// halves: 105 up gives 8 + 80 × 59.5 / 200 = 31.8, shown as 32.0, and 26 up gives 8.3, shown as
// 8.5. Larger drags stop at 60 and 0.5.
TEST_F(BrushHUDTest, VerticalDragsSetTheSizeOnThePad) {
    struct Case {
        double dy;
        float want;
        const char* shown;
    } cases[] = {
        {-105, 32.0f, "32.0"}, {-26, 8.5f, "8.5"}, {-225, 60.0f, "60.0"}, {-400, 60.0f, "60.0"},
        {225, 0.5f, "0.5"},   {300, 0.5f, "0.5"}, {-25, 8.0f, "8.0"},   {20, 8.0f, "8.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        // Put back before each press, since the last case changed the size the next one would
        // start from.
        brush().setBrushSize(8);
        press(kPress, 0, c.dy);
        EXPECT_EQ(hud->panType(), BrushHUD::kPanVertical);
        EXPECT_FLOAT_EQ(brush().brushSize(), c.want);
        EXPECT_FLOAT_EQ(hud->sizeWidget()->brushSize(), c.want);
        EXPECT_EQ(readout(), c.shown);
        EXPECT_FLOAT_EQ(brush().opacity(), 0.5f) << "the other value stays";
        hud->setHidden(true);
        host.step(0.2);
    }
}

// The same mapping over a range of 0.99: 100 to the left leaves 75 points past the dead zone, so
// 0.5 − 75 × 0.99 / 200 = 0.12875. The readout is a whole percentage padded to three characters.
TEST_F(BrushHUDTest, HorizontalDragsSetTheOpacity) {
    struct Case {
        double dx;
        float want;
        const char* shown;
    } cases[] = {{-100, 0.12875f, " 13"}, {225, 1.0f, "100"}, {-300, 0.01f, "  1"}, {24, 0.5f, " 50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        brush().setOpacity(0.5f);
        press(kPress, c.dx, 0);
        EXPECT_EQ(hud->panType(), BrushHUD::kPanHorizontal);
        EXPECT_NEAR(brush().opacity(), c.want, 1e-6);
        EXPECT_NEAR(hud->opacityWidget()->opacity(), c.want, 1e-6);
        EXPECT_EQ(readout(), c.shown);
        EXPECT_FLOAT_EQ(brush().brushSize(), 8.0f);
        hud->setHidden(true);
        host.step(0.2);
    }
}

TEST_F(BrushHUDTest, TheFirstClearMovementChoosesOnceForThePress) {
    hud->setInitialLocation(kPress);
    hud->setHidden(false);
    hud->handlePanGesture(1, kPress);
    // Each axis moves less than 5 points, though the straight distance is exactly 5.
    hud->handlePanGesture(2, {kPress.x + 3, kPress.y - 4});
    EXPECT_EQ(hud->panType(), BrushHUD::kPanUndecided) << "under 5 points nothing is chosen";
    EXPECT_EQ(hud->readoutWidget()->alpha(), 0.0);
    EXPECT_FLOAT_EQ(brush().brushSize(), 8.0f);
    hud->handlePanGesture(2, {kPress.x + 10, kPress.y - 10});
    EXPECT_EQ(hud->panType(), BrushHUD::kPanVertical) << "a tie chooses the size";
    // Had the type switched to opacity, 200 points across would have raised it to its limit of 1.
    hud->handlePanGesture(2, {kPress.x + 200, kPress.y - 105});
    EXPECT_FLOAT_EQ(brush().brushSize(), 32.0f);
    EXPECT_FLOAT_EQ(brush().opacity(), 0.5f) << "the type stays for the press";
    // Values are worked out from the start of the press, not from the last move, so going back
    // restores 8.
    hud->handlePanGesture(2, {kPress.x - 200, kPress.y - 10});
    EXPECT_FLOAT_EQ(brush().brushSize(), 8.0f) << "inside 25 points the start value returns";
    EXPECT_FALSE(hud->handlePanGesture(3, kPress));
    host.step(0.5);
    EXPECT_EQ(hud->readoutWidget()->alpha(), 1.0);
    EXPECT_EQ(hud->opacityWidget()->alpha(), 0.0) << "the other widget collapsed away";
    EXPECT_EQ(hud->readoutWidget()->transform(), BrushHUD::restTransform());
    // The next press starts undecided.
    hud->setInitialLocation(kPress);
    hud->handlePanGesture(1, kPress);
    EXPECT_EQ(hud->panType(), BrushHUD::kPanUndecided);
    // No step has run since the new press, so the widget comes back without an animation.
    EXPECT_EQ(hud->opacityWidget()->alpha(), 1.0);
}

TEST_F(BrushHUDTest, WidgetsSitAboveThePress) {
    // With a widget of 154 by 72, x is 400.4 − 154 = 246.4 and y is 300.6 − 50 − 72 = 178.6. The
    // size widget starts 25 points right of the press. The fractions show that locations are kept
    // unrounded while frames are rounded.
    hud->setInitialLocation({400.4, 300.6});
    EXPECT_NEAR(hud->opacityWidget()->location().x, 246.4, 1e-9) << "its right edge at the press";
    EXPECT_NEAR(hud->opacityWidget()->location().y, 178.6, 1e-9) << "its bottom 50 points above";
    EXPECT_NEAR(hud->sizeWidget()->location().x, 425.4, 1e-9);
    EXPECT_NEAR(hud->sizeWidget()->location().y, 180.6, 1e-9);
    hud->setHidden(false);
    host.step(0.2);
    EXPECT_EQ(hud->sizeWidget()->frame(), (cg::Rect{425, 181, 70, 70})) << "whole points, at rest";
    EXPECT_EQ(hud->opacityWidget()->frame(), (cg::Rect{246, 179, 154, 72}));
    EXPECT_NEAR(hud->backgroundView()->alpha(), 0.3, 1e-6);
}

TEST_F(BrushHUDTest, OnThePhoneTheWidgetsKeepTheirPlace) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    // The display is rebuilt so that it is made under the phone idiom.
    makeHUD();
    hud->setInitialLocation({100, 500});
    const cg::Point opacity = hud->opacityWidget()->location();
    const cg::Point size = hud->sizeWidget()->location();
    EXPECT_EQ(size, (cg::Point{512 + 80 + 5, 380}));
    // Just x differs from the first press, so this checks that the widgets do not follow it
    // sideways.
    hud->setInitialLocation({900, 500});
    EXPECT_EQ(hud->opacityWidget()->location(), opacity);
    EXPECT_EQ(hud->sizeWidget()->location(), size);
    // 50 points past the dead zone, over 100 instead of 200, give 8 + 29.75 = 37.75, which rounds
    // up to 38.
    press({900, 500}, 0, -75);
    EXPECT_FLOAT_EQ(brush().brushSize(), 38.0f) << "100 points is the divisor";
}

TEST_F(BrushHUDTest, HidingCollapsesAndLeavesTheReadoutAtRest) {
    press(kPress, 0, -105);
    host.step(0.5);
    ASSERT_EQ(hud->readoutWidget()->alpha(), 1.0);
    hud->setHidden(true);
    // Short enough to land in the middle of the collapse.
    host.step(0.04);
    EXPECT_FALSE(hud->isHidden()) << "hidden only at the end of the collapse";
    host.step(0.2);
    EXPECT_TRUE(hud->isHidden());
    EXPECT_EQ(hud->readoutWidget()->transform(), BrushHUD::restTransform());
    EXPECT_EQ(hud->sizeWidget()->transform(), BrushHUD::collapsedTransform());
    EXPECT_EQ(hud->backgroundView()->alpha(), 0.0);
}

TEST_F(BrushHUDTest, APressAtTheOriginKeepsThePreviousPress) {
    press(kPress, 0, -105);
    hud->setHidden(true);
    host.step(0.2);
    hud->setInitialLocation({0, 0});
    EXPECT_EQ(hud->initialLocation(), kPress);
    // The drag had left the size at 32, so reading 8 shows that the press at the origin loaded
    // nothing.
    EXPECT_FLOAT_EQ(hud->initialBrushSize(), 8.0f) << "the initial values of the previous press";
}

TEST_F(BrushHUDTest, DragsWithNoSettingsLoadedChangeNothing) {
    // No press has loaded a settings record (a press at the origin loads none).
    hud->setInitialLocation({0, 0});
    hud->setHidden(false);
    // The moves go far enough to choose the size and change it, had a start value been loaded.
    for (cg::Point p : {cg::Point{0, 0}, cg::Point{0, -200}, cg::Point{0, -300}}) hud->handlePanGesture(2, p);
    EXPECT_FLOAT_EQ(brush().brushSize(), 8.0f);
    EXPECT_FLOAT_EQ(brush().opacity(), 0.5f);
    EXPECT_EQ(readout(), "");
}

}  // namespace
