/*
 * Drives the menu through showHideMenu, taps and model changes, and checks its visibility, button
 * images, tool changes and analytics. An opening sets a pending action that goes out when the
 * closing starts, so most tests follow one or more such cycles. click steps the host far enough
 * for an animation to end; tests that need a moment within one call showHideMenu and step by a few
 * hundredths of a second themselves.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/pentip/tests/pen_tip_fixture.h"

namespace {

using PenTipMenuTest = PenTipFixture;

// Compares the whole transform, so a button that is still growing, or left scaled while hidden,
// does not pass.
bool isFullScale(const ui::View& v) { return v.transform() == cg::AffineTransform::identity(); }

TEST_F(PenTipMenuTest, BuiltHiddenWithTheFourButtonsInACrossAroundTheCentre) {
    makeMenu();
    EXPECT_TRUE(menu->isHidden());
    // The 210-point container is centred on the 1024 × 768 screen: (1024 - 210) / 2 = 407 and (768
    // - 210) / 2 = 279. Each button centre lies 65 points from the container's middle at 105, 105.
    EXPECT_EQ(menu->buttonContainer()->frame(), cg::Rect(407, 279, 210, 210));
    EXPECT_EQ(menu->colorButton()->center(), cg::Point(40, 105));
    EXPECT_EQ(menu->brushButton()->center(), cg::Point(105, 40));
    EXPECT_EQ(menu->sizeButton()->center(), cg::Point(170, 105));
    EXPECT_EQ(menu->opacityButton()->center(), cg::Point(105, 170));
    // bounds ignore a view's transform where frame does not, so the scaling of a hidden button
    // cannot upset this check.
    EXPECT_EQ(menu->colorButton()->bounds().size, cg::Size(80, 80));
    EXPECT_TRUE(menu->isObserving());
    EXPECT_TRUE(menu->trackingEvent().empty());

    click();
    EXPECT_FALSE(menu->isHidden());
    EXPECT_NEAR(menu->backgroundView()->alpha(), 0.3, 1e-6);
    for (const auto& b : {menu->colorButton(), menu->brushButton(), menu->sizeButton(), menu->opacityButton()}) {
        EXPECT_FALSE(b->isHidden());
        EXPECT_TRUE(isFullScale(*b));
    }
    EXPECT_TRUE(menu->sizeWidget()->isHidden());
    EXPECT_TRUE(menu->readoutWidget()->isHidden());
    EXPECT_FALSE(menu->isAnimationInProgress());
    // Abort is the starting value of an opening; a choice replaces it.
    EXPECT_EQ(menu->trackingEvent(), "PenTipAbort");
}

TEST_F(PenTipMenuTest, OpenedAndClosedWithoutAChoiceSendsAbortOnceAsTheClosingStarts) {
    makeMenu();
    click();
    EXPECT_TRUE(tracked().empty());
    menu->showHideMenu();
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
    EXPECT_FALSE(menu->isHidden()) << "still closing";
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_DOUBLE_EQ(menu->backgroundView()->alpha(), 0);
    // Hiding a menu that is already closed must not send the action a second time.
    menu->hide();
    host.step(0.2);
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
}

TEST_F(PenTipMenuTest, BackgroundTapClosesTheMenu) {
    makeMenu();
    click();
    tapBackground();
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
}

TEST_F(PenTipMenuTest, ClickWithTheEyedropperReturnsToThePreviousToolAndHidesEveryPanel) {
    select(kBrush2);
    select(kEyedropper);
    makeMenu();
    // Lets any closing scheduled at creation run out before the recorder starts, so that the
    // single broadcast recorded below belongs to the click.
    host.step(0.3);
    HideAllRecorder panels;
    click();
    EXPECT_EQ(appData()->toolSelected(), kBrush2);
    EXPECT_EQ(panels.spared, std::vector<std::string>{""});
    EXPECT_TRUE(menu->isHidden());
    EXPECT_TRUE(tracked().empty()) << "a menu made over the eyedropper sends nothing";
    click();
    EXPECT_FALSE(menu->isHidden()) << "the next click opens";
}

// Unlike with the eyedropper, the click still does its usual work after changing the tool: the
// first opens the menu and the second, with pan or move chosen again meanwhile, closes it. The
// eraser is selected first so that it is the tool to return to.
TEST_F(PenTipMenuTest, ClickWithPanOrMoveSelectsTheLastPaintingOrEraserToolThenToggles) {
    for (const std::string& tool : {kPan, kMove}) {
        SCOPED_TRACE(tool);
        select(kEraser);
        select(tool);
        makeMenu();
        click();
        EXPECT_EQ(appData()->toolSelected(), kEraser);
        EXPECT_FALSE(menu->isHidden());
        select(tool);
        click();
        EXPECT_EQ(appData()->toolSelected(), kEraser);
        EXPECT_TRUE(menu->isHidden());
        menu->removeFromSuperview();
    }
}

// An interrupted opening turns into a closing, but an interrupted closing never turns into an
// opening. There are two openings here and so two aborts; the extra click during the second
// closing adds none.
TEST_F(PenTipMenuTest, ClickDuringTheOpeningClosesAgainAndOneDuringTheClosingClosesOnce) {
    makeMenu();
    menu->showHideMenu();
    host.step(0.03);
    menu->showHideMenu();
    host.step(0.3);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_FALSE(menu->isAnimationInProgress());

    click();
    menu->showHideMenu();
    host.step(0.03);
    ASSERT_FALSE(menu->isHidden());
    menu->showHideMenu();
    host.step(0.3);
    EXPECT_TRUE(menu->isHidden()) << "a click while closing closes again instead of opening";
    EXPECT_EQ(tracked(), (std::vector<std::string>{"PenTipAbort", "PenTipAbort"}));
    click();
    EXPECT_FALSE(menu->isHidden());
}

// Selecting the tool changes the enabled states at once, while the images are swapped by the
// opening. Both are therefore checked, the first before the click and the second after it.
TEST_F(PenTipMenuTest, TheEraserShowsTheColourAndOpacityDisabledImagesAtTheNextOpening) {
    makeMenu();
    select(kEraser);
    EXPECT_FALSE(menu->colorButton()->isEnabled());
    EXPECT_FALSE(menu->opacityButton()->isEnabled());
    EXPECT_TRUE(menu->sizeButton()->isEnabled());
    EXPECT_EQ(menu->colorButtonFill()->backgroundColor(), rgb(1, 1, 1)->asUIColorWithOpacity(1));
    click();
    EXPECT_TRUE(menu->colorButton()->isHidden());
    EXPECT_FALSE(menu->colorButtonDisabled()->isHidden());
    EXPECT_TRUE(menu->opacityButton()->isHidden());
    EXPECT_FALSE(menu->opacityButtonDisabled()->isHidden());
    EXPECT_FALSE(menu->sizeButton()->isHidden());
    EXPECT_TRUE(menu->sizeButtonDisabled()->isHidden());

    auto image = snapshot();
    const cg::Point c = centreOf(*menu->colorButton());
    // 25 points left of the centre is still inside the button, which reaches 40 points to each
    // side.
    EXPECT_FALSE(near(pixelAt(image, c.x - 25, c.y), 0xFFFFFF, 20)) << "the disabled image, not a white fill";
}

// The bucket opacity of 0.2 would let the background through if the fill used it. The expected
// pixel is the pure colour: 0.5 × 255 is about 128, or 0x80.
TEST_F(PenTipMenuTest, TheBucketShowsTheSizeDisabledImageAndItsOwnColour) {
    appData()->paintBucketSettings()->setColor(rgb(0, 0.5f, 0));
    appData()->paintBucketSettings()->setOpacity(0.2f);
    makeMenu();
    select(kPaintBucket);
    click();
    EXPECT_TRUE(menu->sizeButton()->isHidden());
    EXPECT_FALSE(menu->sizeButtonDisabled()->isHidden());
    EXPECT_FALSE(menu->colorButton()->isHidden());
    EXPECT_TRUE(menu->colorButtonDisabled()->isHidden());
    auto image = snapshot();
    const cg::Point c = centreOf(*menu->colorButton());
    EXPECT_TRUE(near(pixelAt(image, c.x, c.y), 0x008000, 3)) << "at full opacity whatever the bucket's";
}

// The colour changes after the menu is built, so the fill has to follow the model and not just
// read it once at creation.
TEST_F(PenTipMenuTest, TheColourFillFollowsTheBrushColourAtFullOpacity) {
    brush()->setOpacity(0.1f);
    makeMenu();
    BrushColorCommand::performWithColor(rgb(1, 0, 0));
    click();
    auto image = snapshot();
    const cg::Point c = centreOf(*menu->colorButton());
    EXPECT_TRUE(near(pixelAt(image, c.x, c.y), 0xFF0000, 3));
}

// A brush slot gets its stem from the type in its settings, not from the slot's name, so brush 3
// gives "marker". An unknown type, an unknown slot or a tool without an icon here gives an empty
// string, and type names are matched with their case.
TEST_F(PenTipMenuTest, ToolIconStems) {
    appData()->brush3Settings()->setBrushType(kBrushToolTypeMarker);
    appData()->brush4Settings()->setBrushType("charcoal");
    const std::pair<std::string, std::string> cases[] = {
        {kPaintBucket, "paintbucket"}, {kEraser, "eraser"},   {kBrush3, "marker"}, {kBrush4, ""},
        {kPan, ""},                   {"colorCapture", ""}, {"brush5", ""},
    };
    for (const auto& [tool, stem] : cases) EXPECT_EQ(PenTipMenu::getBrushButtonString(tool), stem) << tool;
    EXPECT_EQ(PenTipMenu::toolTypeAssetName(kBrushToolTypePen), "pen");
    EXPECT_EQ(PenTipMenu::toolTypeAssetName("Pen"), "");
}

// The disabled images are built without a transform, whereas the ordinary buttons start out
// scaled. One opening and closing leaves the disabled images scaled as well, which is what the two
// clicks go through.
TEST_F(PenTipMenuTest, DisabledImagesHaveFullScaleOnTheFirstOpeningOnly) {
    makeMenu();
    select(kEraser);
    EXPECT_TRUE(isFullScale(*menu->colorButtonDisabled()));
    EXPECT_FALSE(isFullScale(*menu->colorButton()));
    click();
    click();
    EXPECT_FALSE(isFullScale(*menu->colorButtonDisabled()));
    EXPECT_TRUE(menu->colorButtonDisabled()->isHidden());
}

// The press is dropped, not queued: long after the opening has ended the size widget is still
// hidden and the buttons remain.
TEST_F(PenTipMenuTest, PressesDuringTheOpeningAreIgnored) {
    makeMenu();
    menu->showHideMenu();
    host.step(0.01);
    ASSERT_TRUE(menu->isAnimationInProgress());
    host.tap(window, centreOf(*menu->sizeButton()), 0.02);
    host.step(0.4);
    EXPECT_TRUE(menu->sizeWidget()->isHidden());
    EXPECT_FALSE(menu->colorButton()->isHidden());
    EXPECT_FALSE(menu->isAnimationInProgress());
}

// While a widget shows, an edit on the page must not take it away from under the user.
TEST_F(PenTipMenuTest, AnEditOnThePageClosesTheMenuOnlyWhileTheButtonsShow) {
    makeMenu();
    click();
    page->editState()->setEditMode(PageEditState::kEditModeEditing);
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    // Back to none, so that setting the editing mode further down is a change again.
    page->editState()->setEditMode(PageEditState::kEditModeNone);

    click();
    press(*menu->sizeButton());
    ASSERT_FALSE(menu->sizeWidget()->isHidden());
    page->editState()->setEditMode(PageEditState::kEditModeEditing);
    host.step(0.2);
    EXPECT_FALSE(menu->isHidden());
    EXPECT_FALSE(menu->sizeWidget()->isHidden());
}

// Both the superview and the fixture hold the menu, so both must let go before it is destroyed;
// the action is expected at that moment, with no step in between.
TEST_F(PenTipMenuTest, ADestroyedMenuStillSendsItsPendingAction) {
    makeMenu();
    click();
    menu->removeFromSuperview();
    menu.reset();
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
    // Runs the host past any work still scheduled, which must not reach the destroyed menu.
    host.step(1);
}

// Selecting the eyedropper schedules a closing, and the menu goes before it is due. It was never
// opened, so no action is pending either.
TEST_F(PenTipMenuTest, AMenuDroppedWithADelayedClosingPendingIsNotCalledLater) {
    makeMenu();
    select(kEyedropper);
    menu->removeFromSuperview();
    menu.reset();
    host.step(1);
    EXPECT_TRUE(tracked().empty());
}

}  // namespace
