/*
 * Exercises the drawing tool strip through simulated touches and stepped time: its layout, its
 * link to the model, the slide in and out, the time-out and the brush type popover. A test makes a
 * strip with makeMenu, usually slides it in with open, and then touches tiles by window position.
 * Results are read from the strip, from the app's settings and from two recorders, one for the
 * selected-state reports and one for the close message. Elapsed time matters throughout, since
 * host.step moves animations, the press recogniser and the five-second time-out alike.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/view/nav/drawing_tools/drawing_tool_menu.h"
#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"

namespace {

// Records the changes of the button's selected state; every report of a held press repeats the same one.
struct RecordingMenuDelegate : DrawingToolMenuDelegate {
    std::vector<bool> calls;
    void selectDrawingTool(bool selected) override {
        if (calls.empty() || calls.back() != selected) calls.push_back(selected);
    }
};

struct CloseTarget : ns::Object {
    int closes = 0;
    CloseTarget() { registerSelector("closed", [this] { ++closes; }); }
};

class DrawingToolStrip : public DrawingToolsFixture {
protected:
    // A strip in the ground, anchored at (100, 200) on the left or (600, 200) on the right.
    std::shared_ptr<DrawingToolMenu> makeMenu() {
        auto m = DrawingToolMenu::createDrawingToolMenu();
        m->setHidden(true);
        ground->addSubview(m);
        m->setStartingPointX(m->isToolbarPositionLeft() ? 100 : 600);
        m->setStartingPointY(200);
        delegate = std::make_shared<RecordingMenuDelegate>();
        m->setDelegate(delegate);
        closeTarget = std::make_shared<CloseTarget>();
        m->setCloseTarget(closeTarget, "closed");
        return m;
    }
    // The centre of a tile (1 to 4 brush slots, 5 the bucket) in window points.
    cg::Point tileCentre(const DrawingToolMenu& m, int n) const {
        // Tile frames are relative to the background view, which is the part that slides, so the
        // centre is right for touching only once the strip has finished opening.
        const cg::Rect f = m.drawButton(n)->frame();
        return window->convertPointFromView({f.midX(), f.midY()}, m.backgroundView().get());
    }
    void open(DrawingToolMenu& m) {
        m.showDrawToolMenu(true, true);
        host.step(0.5);
    }
    void longPress(const DrawingToolMenu& m, int n) {
        auto touch = host.touchDown(window, tileCentre(m, n));
        // Held for 0.7 s, long enough for the press to be recognised before the finger lifts.
        host.step(0.7);
        host.touchUp(touch);
        host.step(0.1);
    }

    std::shared_ptr<RecordingMenuDelegate> delegate;
    std::shared_ptr<CloseTarget> closeTarget;
};

TEST_F(DrawingToolStrip, LayoutTable) {
    struct Case {
        bool pad, left;
        std::vector<cg::Float> x;
        bool slot1Divider;
        cg::Rect anchor;
        std::vector<float> offsets;
    };
    // Five tiles of 100 or 41 points make the strip 500 or 205 wide, and the right-hand side
    // mirrors the order. An offset is the tile's centre less the anchor's centre: on the pad at
    // the left, slot 1 gives 50 − (20 + 180) = −150; on the phone at the right it gives 184.5 −
    // (51 + 72) = 61.5.
    const Case cases[] = {
        {true, true, {0, 100, 200, 300, 400}, false, {20, -5, 360, 60}, {-150, -50, 50, 150}},
        {true, false, {400, 300, 200, 100, 0}, false, {120, -5, 360, 60}, {150, 50, -50, -150}},
        {false, true, {0, 41, 82, 123, 164}, true, {10, -5, 144, 41}, {-61.5f, -20.5f, 20.5f, 61.5f}},
        {false, false, {164, 123, 82, 41, 0}, true, {51, -5, 144, 41}, {61.5f, 20.5f, -20.5f, -61.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + (c.left ? "left" : "right"));
        setLayout(c.pad, c.left);
        auto m = makeMenu();
        EXPECT_EQ(m->bounds().size, c.pad ? cg::Size(500, 60) : cg::Size(205, 41));
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(m->drawButton(n)->frame().minX(), c.x[n - 1]) << "tile " << n;
            EXPECT_EQ(m->drawButton(n)->showBorder(), n > 1 || c.slot1Divider) << "tile " << n;
            EXPECT_EQ(m->drawButton(n)->isToolbarPositionLeft(), c.left);
        }
        EXPECT_EQ(m->popoverAnchorRect(), c.anchor);
        open(*m);
        // The strip's toolbar-facing edge lies on the anchor.
        EXPECT_EQ(m->frame().minX(), c.left ? 100 : 600 - m->frame().width());
        for (int n = 1; n <= 4; ++n) {
            longPress(*m, n);
            EXPECT_FLOAT_EQ(m->popoverOffset(), c.offsets[n - 1]) << "slot " << n;
            m->dismissToolSelectionPopover(false);
        }
        m->removeFromSuperview();
    }
}

TEST_F(DrawingToolStrip, IconsAndColoursFollowTheModel) {
    auto m = makeMenu();
    EXPECT_EQ(m->drawButton(1)->iconName(), "icon_pencil.png");
    EXPECT_EQ(m->drawButton(4)->iconName(), "icon_pen.png");
    EXPECT_EQ(m->paintBucketButton()->iconName(), "icon_fill.png");
    EXPECT_TRUE(m->drawButton(1)->isSelected());
    EXPECT_FALSE(m->drawButton(2)->isSelected());

    // No call is made on the strip between these changes and the checks: it must follow the model
    // by itself.
    appData()->brush3Settings()->setColor(rgb(0, 1, 0));
    EXPECT_EQ(m->drawButton(3)->toolColor(), appData()->brush3Settings()->color());
    appData()->setBrush2Settings(AppData::setDefaultPenSettings());
    EXPECT_EQ(m->drawButton(2)->iconName(), "icon_pen.png");
    // This goes to the settings object just put in, so the strip must have moved its observation
    // to it. A type without an icon gives an empty name.
    appData()->brush2Settings()->setBrushType("crayon");
    EXPECT_EQ(m->drawButton(2)->iconName(), "");
    appData()->setToolSelected(kEraser);
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(m->drawButton(n)->isSelected());
    appData()->setToolSelected(kPaintBucket);
    EXPECT_TRUE(m->paintBucketButton()->isSelected());
}

TEST_F(DrawingToolStrip, OpensAndClosesOnceAndTimesOutAfterFiveSeconds) {
    auto m = makeMenu();
    m->showDrawToolMenu(true, true);
    EXPECT_TRUE(m->isShown());
    EXPECT_FALSE(m->isHidden());
    EXPECT_TRUE(m->clipsToBounds());
    host.step(3);
    EXPECT_EQ(m->backgroundView()->frame().minX(), 0);
    // A second open changes nothing, not even the timer.
    m->setStartingPointX(300);
    m->showDrawToolMenu(true, true);
    EXPECT_EQ(m->frame().minX(), 100);
    // Now 5.1 s after the first opening but 2.1 s after the second, so a closed strip here shows
    // that the second did not restart the timer.
    host.step(2.1);
    EXPECT_FALSE(m->isShown());
    host.step(0.3);
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(m->backgroundView()->frame().minX(), -500);
    EXPECT_EQ(closeTarget->closes, 1);
    // A second close changes nothing.
    m->showDrawToolMenu(false, true);
    host.step(0.3);
    EXPECT_EQ(closeTarget->closes, 1);
}

TEST_F(DrawingToolStrip, TouchDownSelectsAtOnceAndRestartsTheTimer) {
    auto m = makeMenu();
    open(*m);
    host.step(4);
    auto touch = host.touchDown(window, tileCentre(*m, 3));
    EXPECT_EQ(appData()->toolSelected(), kBrush3);
    EXPECT_TRUE(m->drawButton(3)->isSelected());
    EXPECT_FALSE(m->drawButton(1)->isSelected());
    host.step(0.3);
    // Cancelled instead of lifted, since lifting inside a tile would close the strip.
    host.touchCancel(touch);
    // The five seconds run from touch-down: 0.3 + 4.5 = 4.8 s leaves the strip open, and 0.3 s
    // more makes 5.1 and closes it.
    host.step(4.5);
    EXPECT_TRUE(m->isShown());
    host.step(0.3);
    EXPECT_FALSE(m->isShown());
}

TEST_F(DrawingToolStrip, LiftingSlidesTheStripAwayAlsoForTheSelectedTool) {
    auto m = makeMenu();
    open(*m);
    // Slot 1 is already the current tool, so the close cannot depend on a change of tool.
    host.tap(window, tileCentre(*m, 1));
    EXPECT_FALSE(m->isShown());
    host.step(0.3);
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(closeTarget->closes, 1);
    EXPECT_EQ(appData()->toolSelected(), kBrush1);
}

TEST_F(DrawingToolStrip, ACloseSupersededByAnOpenNeitherHidesNorTells) {
    auto m = makeMenu();
    open(*m);
    m->showDrawToolMenu(false, true);
    // Cuts in while the strip is still sliding out. The overtaken close must not finish its work
    // later by hiding the reopened strip or sending the close message.
    host.step(0.1);
    m->showDrawToolMenu(true, true);
    host.step(0.5);
    EXPECT_FALSE(m->isHidden());
    EXPECT_EQ(closeTarget->closes, 0);
    EXPECT_EQ(m->backgroundView()->frame().minX(), 0);
}

TEST_F(DrawingToolStrip, LongPressOpensTheTypePopoverOverTheHeldSlot) {
    auto m = makeMenu();
    open(*m);
    appData()->brush2Settings()->setOpacity(0.3f);
    longPress(*m, 2);
    EXPECT_EQ(appData()->toolSelected(), kBrush2);
    EXPECT_TRUE(m->drawButton(2)->isSelected());
    // The held slot's colour strip is hidden while the popover is up; slot 1 keeps its own.
    EXPECT_FALSE(m->drawButton(2)->showColorSwatch());
    EXPECT_TRUE(m->drawButton(1)->showColorSwatch());
    ASSERT_TRUE(m->isPopoverShowing());
    EXPECT_EQ(m->popover()->superview(), ground);
    auto types = m->toolSelectionMenuController();
    EXPECT_TRUE(types->menuButtonBrush()->isSelected());
    EXPECT_FALSE(types->menuButtonPencil()->isSelected());
    EXPECT_EQ(delegate->calls, std::vector<bool>{false});
    // No touch-up-inside followed the recognised press, and the timer is stopped.
    host.step(6);
    EXPECT_TRUE(m->isShown());

    m->hideToolSelectionMenu();
    EXPECT_FALSE(m->popover());
    EXPECT_TRUE(m->drawButton(2)->showColorSwatch());
    EXPECT_EQ(delegate->calls, (std::vector<bool>{false, true}));
    host.step(5.1);
    EXPECT_FALSE(m->isShown());
}

TEST_F(DrawingToolStrip, TheBucketHasNoLongPressAndAlwaysShowsItsStrip) {
    auto m = makeMenu();
    open(*m);
    EXPECT_TRUE(m->paintBucketButton()->button()->gestureRecognizers().empty());
    EXPECT_EQ(m->drawButton(1)->button()->gestureRecognizers().size(), 1u);
    longPress(*m, 5);
    EXPECT_FALSE(m->popover());
    EXPECT_TRUE(m->paintBucketButton()->showColorSwatch());
    EXPECT_EQ(appData()->toolSelected(), kPaintBucket);
}

TEST_F(DrawingToolStrip, ClosingLeavesThePopoverUpAndItsDismissalRestartsTheTimer) {
    auto m = makeMenu();
    open(*m);
    longPress(*m, 1);
    m->showDrawToolMenu(false, true);
    host.step(0.3);
    EXPECT_TRUE(m->isHidden());
    EXPECT_TRUE(m->isPopoverShowing());
    // A touch outside the popover dismisses it.
    host.tap(window, {900, 700});
    EXPECT_FALSE(m->isPopoverShowing());
    EXPECT_EQ(delegate->calls, (std::vector<bool>{false, true}));
    // The time-out of the closed strip only re-reads the selection.
    appData()->setToolSelected(kBrush4);
    host.step(5.1);
    EXPECT_TRUE(m->drawButton(4)->isSelected());
    // Still the one message from the explicit close: a time-out on a closed strip must not send
    // another.
    EXPECT_EQ(closeTarget->closes, 1);
}

TEST_F(DrawingToolStrip, RotationTakesThePopoverDownAndBringsItBack) {
    auto m = makeMenu();
    open(*m);
    longPress(*m, 3);
    auto first = m->popover();
    m->willAnimateRotation();
    EXPECT_TRUE(m->showPopupAfterRotation());
    EXPECT_FALSE(m->popover());
    m->didAnimateRotation();
    ASSERT_TRUE(m->isPopoverShowing());
    EXPECT_NE(m->popover(), first);
    // Pad at the left, slot 3: 250 − 200 = 50, so the new popover points at the same slot as
    // before.
    EXPECT_FLOAT_EQ(m->popoverOffset(), 50);
    // The dismissal showed every strip again; the new popover keeps them.
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(m->drawButton(n)->showColorSwatch());
    // False for the press, true for the rotation's dismissal, false again for the reopening.
    EXPECT_EQ(delegate->calls, (std::vector<bool>{false, true, false}));
    // Without a popover a rotation brings none.
    m->dismissToolSelectionPopover(false);
    m->willAnimateRotation();
    m->didAnimateRotation();
    EXPECT_FALSE(m->popover());
}

TEST_F(DrawingToolStrip, ATimeOutLeftFromAnEarlierPopoverDoesNotCutTheNextOpeningShort) {
    auto m = makeMenu();
    open(*m);
    longPress(*m, 1);
    m->showDrawToolMenu(false, false);
    m->hideToolSelectionMenu();
    // The dismissal just above starts a time-out that would end 5 s later. The strip reopens after
    // 3 s, and open itself takes 0.5 s, so after the 2.5 s step that older time-out is 1 s overdue
    // while the new opening is 3 s old. The last step brings the new one to 5.1 s.
    host.step(3);
    open(*m);
    host.step(2.5);
    EXPECT_TRUE(m->isShown());
    host.step(2.1);
    EXPECT_FALSE(m->isShown());
}

}  // namespace
