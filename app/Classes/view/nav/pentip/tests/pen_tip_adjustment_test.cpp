/*
 * Drags a touch over the background while the size or opacity widget shows, and checks what
 * reaches the model, the widget and the readout. openWidget builds a fresh menu and brings the
 * widget up; dragUp then sends the movements and lifts, which also closes the menu. The tests
 * therefore put the tool and its starting value into the model before openWidget.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/pentip/tests/pen_tip_fixture.h"

namespace {

class PenTipAdjustment : public PenTipFixture {
protected:
    // Opens the menu and turns the button into its widget.
    void openWidget(bool size) {
        makeMenu();
        click();
        press(size ? *menu->sizeButton() : *menu->opacityButton());
    }
    // A drag on the background, upwards for positive points; the readout as the last movement left it.
    std::string dragUp(cg::Float points) {
        // The touch starts left of the buttons and moves in four equal steps; y grows downwards,
        // so 100 points up passes 575, 550, 525 and 500.
        auto touch = host.touchDown(window, {100, 600});
        for (int i = 1; i <= 4; ++i) {
            host.step(0.02);
            host.touchMove(touch, {100, 600 - points * i / 4});
        }
        // Taken before the lift, because lifting closes the menu.
        const std::string readout = menu->readoutWidget()->readoutValue();
        host.touchUp(touch);
        host.step(0.2);
        return readout;
    }
};

// The rows fit 0.3 of size per point, held between 0.5 and 60: 100 points up gives 10 + 30 = 40,
// 200 down would give -50 and stops at 0.5, and 400 up would give 130 and stops at 60.
TEST_F(PenTipAdjustment, SizeDragTable) {
    const struct {
        float initial;
        cg::Float up;
        float size;
        const char* readout;
    } cases[] = {{10, 100, 40, "40.0"}, {10, 20, 16, "16.0"}, {10, -200, 0.5f, "0.5"},
                 {10, -300, 0.5f, "0.5"}, {10, 400, 60, "60.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.up));
        brush()->setBrushSize(c.initial);
        openWidget(true);
        ASSERT_FALSE(menu->sizeWidget()->isHidden());
        EXPECT_FLOAT_EQ(menu->initialSize(), c.initial);
        EXPECT_EQ(dragUp(c.up), c.readout);
        EXPECT_FLOAT_EQ(brush()->brushSize(), c.size);
        EXPECT_FLOAT_EQ(menu->sizeWidget()->size(), c.size);
        EXPECT_TRUE(menu->isHidden()) << "lifting closes the menu";
        EXPECT_EQ(tracked().back(), "PenTipSizeSelected");
        // The next case builds another menu, and the ground view would otherwise keep this one on
        // screen.
        menu->removeFromSuperview();
    }
}

// The opening shows the stored 10.3 as it is; only a movement rounds it. Back at the starting
// point the offset is 0, yet 10.3 goes to the nearest half, 10.5.
TEST_F(PenTipAdjustment, ASizeBetweenStepsIsRoundedByADragThatEndsWhereItBegan) {
    brush()->setBrushSize(10.3f);
    openWidget(true);
    EXPECT_EQ(menu->readoutWidget()->readoutValue(), "10.3");
    auto touch = host.touchDown(window, {100, 600});
    host.step(0.02);
    host.touchMove(touch, {100, 570});
    host.step(0.02);
    host.touchMove(touch, {100, 600});
    EXPECT_FLOAT_EQ(brush()->brushSize(), 10.5f);
    EXPECT_EQ(menu->readoutWidget()->readoutValue(), "10.5");
    host.touchUp(touch);
    host.step(0.2);
}

// From 0.5, 50 points add 0.2475, which is 0.00495 a point; the limits are 0.01 and 1. The readout
// is a whole percentage padded to three characters, so 0.7475 reads " 75".
TEST_F(PenTipAdjustment, OpacityDragTable) {
    const struct {
        cg::Float up;
        float opacity;
        const char* readout;
    } cases[] = {{50, 0.7475f, " 75"}, {-400, 0.01f, "  1"}, {400, 1.0f, "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.up));
        brush()->setOpacity(0.5f);
        openWidget(false);
        ASSERT_FALSE(menu->opacityWidget()->isHidden());
        EXPECT_EQ(menu->readoutWidget()->readoutValue(), " 50");
        EXPECT_EQ(dragUp(c.up), c.readout);
        EXPECT_NEAR(brush()->opacity(), c.opacity, 1e-5);
        EXPECT_NEAR(menu->opacityWidget()->opacity(), c.opacity, 1e-5);
        EXPECT_EQ(tracked().back(), "PenTipOpacitySelected");
        menu->removeFromSuperview();
    }
}

// The initial 50 is the eraser's own size, not the brush's 7. A drag of 400 points runs into the
// same upper limit of 60.
TEST_F(PenTipAdjustment, TheEraserDragSetsTheEraserSizeAndLeavesTheBrush) {
    brush()->setBrushSize(7);
    select(kEraser);
    openWidget(true);
    EXPECT_FLOAT_EQ(menu->initialSize(), 50);
    dragUp(400);
    EXPECT_FLOAT_EQ(appData()->eraserSize(), 60);
    EXPECT_FLOAT_EQ(brush()->brushSize(), 7);
}

// The brush's opacity is noted first, to show that a drag with the bucket selected leaves it
// alone. The widget takes its colour from the bucket too.
TEST_F(PenTipAdjustment, TheBucketDragSetsTheBucketOpacity) {
    const float brushOpacity = brush()->opacity();
    appData()->paintBucketSettings()->setOpacity(0.5f);
    appData()->paintBucketSettings()->setColor(rgb(0, 0, 1));
    select(kPaintBucket);
    openWidget(false);
    EXPECT_EQ(menu->opacityWidget()->color(), appData()->paintBucketSettings()->color());
    dragUp(-400);
    EXPECT_FLOAT_EQ(appData()->paintBucketSettings()->opacity(), 0.01f);
    EXPECT_FLOAT_EQ(brush()->opacity(), brushOpacity);
}

TEST_F(PenTipAdjustment, TheReadoutSitsBesideTheWidgetAwayFromTheToolbar) {
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        appData()->setToolbarPosition(position);
        openWidget(true);
        const cg::Point widget = menu->sizeWidget()->center();
        // Position 0 puts the readout 74 points left of the widget's centre, position 1 the same
        // distance to the right.
        EXPECT_EQ(menu->readoutWidget()->center(), cg::Point(widget.x + (position ? 74 : -74), widget.y));
        EXPECT_FALSE(menu->readoutWidget()->isHidden());
        EXPECT_FALSE(menu->buttonContainer()->isUserInteractionEnabled());
        tapBackground();
        menu->removeFromSuperview();
    }
}

// The touch does not count as a background tap either: the menu stays open and no action is sent.
TEST_F(PenTipAdjustment, ADragWhileTheButtonsShowDoesNothing) {
    brush()->setBrushSize(10);
    makeMenu();
    click();
    dragUp(100);
    EXPECT_FLOAT_EQ(brush()->brushSize(), 10);
    EXPECT_FALSE(menu->isHidden());
    EXPECT_TRUE(tracked().empty());
}

// Showing a widget is not yet a choice. Without a movement the action stays at abort, and the
// closing also resets the menu to its buttons.
TEST_F(PenTipAdjustment, OpeningAWidgetAndTappingSendsAbort) {
    openWidget(false);
    tapBackground();
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
    click();
    EXPECT_TRUE(menu->opacityWidget()->isHidden()) << "the next opening shows the buttons";
    EXPECT_TRUE(menu->buttonContainer()->isUserInteractionEnabled());
}

}  // namespace
