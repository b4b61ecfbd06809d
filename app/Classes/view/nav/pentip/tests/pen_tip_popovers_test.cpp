/*
 * Opens the colour and tool popovers through their buttons, makes choices in them and follows the
 * menu to its delayed closing. A press first sends the other buttons away and only then shows the
 * popover; a dismissal is followed by a wait of half a second, the closing animation and, for the
 * eyedropper, the tool change. The host steps are chosen to fall between these stages. A popover
 * the menu dismisses itself is dropped and built anew, while one dismissed by an outside tap is
 * kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Classes/view/nav/pentip/tests/pen_tip_fixture.h"
#include "platform/foundation/atomic_file.h"

namespace {

class PenTipPopovers : public PenTipFixture {
protected:
    // Keeps an existing menu, so a test can open the popover twice on the same one. The menu must
    // be closed at the call, since the click toggles it.
    void openColorPopover() {
        if (!menu) makeMenu();
        click();
        press(*menu->colorButton());
        ASSERT_TRUE(popoverOnScreen(menu->colorPopover()));
    }
    void openBrushPopover() {
        if (!menu) makeMenu();
        click();
        press(*menu->brushButton());
        ASSERT_TRUE(popoverOnScreen(menu->brushPopover()));
    }
    // Compares exactly, without a tolerance, so it suits components such as 0 and 1 that a float
    // holds precisely.
    bool sameColor(const KPXColorValuePtr& a, float r, float g, float b) const {
        return a && a->components()[0] == r && a->components()[1] == g && a->components()[2] == b;
    }
};

TEST_F(PenTipPopovers, TheColourButtonSendsTheOthersAwayAndOpensItsPopoverBesideIt) {
    makeMenu();
    click();
    host.tap(window, centreOf(*menu->colorButton()));
    host.step(0.05);
    EXPECT_FALSE(menu->colorPopover()) << "not before the others have gone";
    host.step(0.2);
    EXPECT_TRUE(menu->brushButton()->isHidden());
    EXPECT_TRUE(menu->sizeButton()->isHidden());
    EXPECT_TRUE(menu->opacityButton()->isHidden());
    EXPECT_FALSE(menu->colorButton()->isHidden());
    ASSERT_TRUE(popoverOnScreen(menu->colorPopover()));
    EXPECT_FALSE(menu->isAnimationInProgress());
    // The popover and the button have different superviews, so both rectangles are converted to
    // window coordinates before they are compared.
    const cg::Rect p = window->convertRectFromView(menu->colorPopover()->bounds(), menu->colorPopover().get());
    const cg::Rect b = window->convertRectFromView(menu->colorButton()->bounds(), menu->colorButton().get());
    EXPECT_GT(p.minX(), b.maxX()) << "right of the button";
    EXPECT_NEAR(p.midY(), b.midY(), 1) << "centred on it";
}

TEST_F(PenTipPopovers, AColourChoiceDismissesThePopoverAndClosesTheMenuHalfASecondLater) {
    openColorPopover();
    const auto& colors = menu->penTipColorMenu();
    tapView(*colors->whiteColor(), 0.01);
    EXPECT_FALSE(menu->colorPopover());
    EXPECT_TRUE(sameColor(brush()->color(), 1, 1, 1)) << "white is RGB 1, 1, 1";
    EXPECT_TRUE(tracked().empty());
    // The closing is due 0.5 seconds after the dismissal. At about 0.41 the menu is still open;
    // the next step reaches about 0.56, when the closing has begun and sent its action but has not
    // ended.
    host.step(0.4);
    EXPECT_FALSE(menu->isHidden());
    host.step(0.15);
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipColorSelected"});
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_NE(appData()->toolSelected(), kEyedropper);
}

// The drawn colours are read when the popover appears, but a tap gives what the palette holds at
// that moment. After the change the open popover still shows the old colour while the brush
// receives the new green.
TEST_F(PenTipPopovers, PaletteButtonsGiveThePaletteColourReadAtEachAppearance) {
    openColorPopover();
    const auto& colors = menu->penTipColorMenu();
    // Not while open.
    page->palette()->setSwatchColor3(rgb(0, 1, 0));
    auto image = snapshot();
    const cg::Point c3 = centreOf(*colors->color(3));
    // Button 3 shows palette index 2, which the fixture sets to 0.3, 0.2, 0.7. Times 255 that is
    // about 77, 51 and 179, or 0x4D33B3.
    EXPECT_TRUE(near(pixelAt(image, c3.x, c3.y), 0x4D33B3, 3));
    tapView(*colors->color(3), 1);
    EXPECT_TRUE(sameColor(brush()->color(), 0, 1, 0)) << "the stored colour";

    openColorPopover();
    image = snapshot();
    EXPECT_TRUE(near(pixelAt(image, c3.x, c3.y), 0x00FF00, 3));
}

// Pan does not paint, so choosing it leaves the bucket as the last painting tool; the brush colour
// is noted to show that it stays as it was.
TEST_F(PenTipPopovers, AColourGoesToTheBucketWhenItWasTheLastPaintingTool) {
    select(kPaintBucket);
    select(kPan);
    const auto before = brush()->color();
    makeMenu();
    openColorPopover();
    tapView(*menu->penTipColorMenu()->blackColor(), 1);
    EXPECT_TRUE(sameColor(appData()->paintBucketSettings()->color(), 0, 0, 0));
    EXPECT_EQ(brush()->color(), before);
}

TEST_F(PenTipPopovers, TheEyedropperButtonKeepsAbortAndSelectsTheEyedropperOnceClosed) {
    select(kBrush3);
    openColorPopover();
    HideAllRecorder panels;
    // 0.55 seconds is just past the wait: the closing has started and sent its action, but the
    // menu is not yet hidden. The tool may change only after that.
    tapView(*menu->penTipColorMenu()->eyedropperButton(), 0.55);
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
    EXPECT_EQ(appData()->toolSelected(), kBrush3) << "not before the menu has closed";
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(appData()->toolSelected(), kEyedropper);
    EXPECT_EQ(panels.spared, std::vector<std::string>{"Eyedropper"});
    EXPECT_FALSE(menu->selectEyedropperAfterMenuDismissed());
    host.step(0.3);
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"}) << "the eyedropper's own closing sends nothing";
}

// An outside tap dismisses the popover without going through dismissColorPopover, so the menu's
// pointer stays set and showPopover finds an object to present again.
TEST_F(PenTipPopovers, ATapOutsideDismissesAndTheNextPressReusesThePopover) {
    openColorPopover();
    const auto first = menu->colorPopover();
    host.tap(window, {900, 700});
    host.step(0.7);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipAbort"});
    openColorPopover();
    EXPECT_EQ(menu->colorPopover(), first);
}

// The click goes to the popover instead of the menu: the pointer is cleared at once, and the menu
// closes later through the same delay as after a choice.
TEST_F(PenTipPopovers, AClickWhileAPopoverShowsOnlyDismissesIt) {
    openBrushPopover();
    click(0.01);
    EXPECT_FALSE(menu->brushPopover());
    EXPECT_FALSE(menu->isHidden());
    host.step(0.7);
    EXPECT_TRUE(menu->isHidden());
}

TEST_F(PenTipPopovers, TheToolPopoverSelectsATool) {
    // Set before the popover opens, so that the button for brush 2 has the marker to show;
    // drawButton counts from 1.
    appData()->brush2Settings()->setBrushType(kBrushToolTypeMarker);
    openBrushPopover();
    const auto& tools = menu->penTipBrushMenu();
    EXPECT_TRUE(tools->drawButton(1)->isSelected());
    EXPECT_EQ(tools->drawButton(2)->iconName(), "icon_marker.png");
    EXPECT_FALSE(tools->eraserButton()->toolColor()) << "the eraser shows no colour strip";
    EXPECT_EQ(tools->paintBucketButton()->toolColor(), appData()->paintBucketSettings()->color());
    tapView(*tools->eraserButton(), 1);
    EXPECT_EQ(appData()->toolSelected(), kEraser);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipToolSelected"});
}

// An unchanged previousTool shows that the tap caused no tool change. The choice still counts for
// the analytics, which send the tool action and not abort.
TEST_F(PenTipPopovers, TappingTheCurrentToolKeepsTheModelAndStillRecordsTheChoice) {
    select(kBrush2);
    const std::string previous = appData()->previousTool();
    openBrushPopover();
    tapView(*menu->penTipBrushMenu()->drawButton(2), 1);
    EXPECT_EQ(appData()->toolSelected(), kBrush2);
    EXPECT_EQ(appData()->previousTool(), previous);
    EXPECT_TRUE(menu->penTipBrushMenu()->drawButton(2)->isSelected());
    EXPECT_EQ(tracked(), std::vector<std::string>{"PenTipToolSelected"});
}

// Built without a PenTipMenu, because clicking that one with the eyedropper current returns to the
// previous tool first. view() comes before viewWillAppear so that the buttons exist when the tool
// is read.
TEST_F(PenTipPopovers, WithTheEyedropperCurrentNoToolButtonIsSelected) {
    auto tools = PenTipBrushMenu::createPenTipBrushMenu();
    tools->view();
    select(kEyedropper);
    tools->viewWillAppear(false);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_FALSE(tools->drawButton(slot)->isSelected());
    EXPECT_FALSE(tools->paintBucketButton()->isSelected());
    EXPECT_FALSE(tools->eraserButton()->isSelected());
}

// The flag set before the dismissal makes popoverDismissed return early, so no closing is
// scheduled. The step of a whole second, twice the usual delay, proves it. The dismissal also
// clears the pointer, hence a new popover afterwards.
TEST_F(PenTipPopovers, RotationTakesTheColourPopoverDownAndShowsANewOneAtTheMovedCentre) {
    openColorPopover();
    const auto before = menu->colorPopover();
    menu->willAnimateRotation({0, 0, 768, 1024});
    EXPECT_FALSE(before->isPopoverVisible());
    EXPECT_EQ(menu->buttonContainer()->center(), cg::Point(384, 512));
    menu->didAnimateRotation();
    ASSERT_TRUE(popoverOnScreen(menu->colorPopover()));
    EXPECT_NE(menu->colorPopover(), before);
    host.step(1);
    EXPECT_FALSE(menu->isHidden()) << "the menu stays open";
    EXPECT_TRUE(tracked().empty());
    const cg::Rect p = window->convertRectFromView(menu->colorPopover()->bounds(), menu->colorPopover().get());
    const cg::Rect b = window->convertRectFromView(menu->colorButton()->bounds(), menu->colorButton().get());
    EXPECT_NEAR(p.midY(), b.midY(), 1);
    EXPECT_GT(p.minX(), b.maxX());
}

TEST_F(PenTipPopovers, PressesDuringTheHandOverAreIgnored) {
    makeMenu();
    click();
    host.tap(window, centreOf(*menu->colorButton()), 0.01);
    // This second tap arrives while the other buttons are still leaving, when colorButtonUp
    // returns at once.
    host.tap(window, centreOf(*menu->colorButton()), 0.01);
    host.step(0.3);
    ASSERT_TRUE(popoverOnScreen(menu->colorPopover()));
    EXPECT_FALSE(menu->brushPopover());
}

// Leaves pictures of the open menu, both popovers and the size widget for a look by eye; checks that the
// drawing is dimmed to 0.3 black around them.
TEST_F(PenTipPopovers, RendersOverTheDrawing) {
    // The snapshot is always taken and returned for pixel checks; a file is written only if the
    // environment variable names a folder.
    auto save = [this](const char* name) {
        auto image = snapshot();
        if (const char* folder = std::getenv("DORVO_RENDER_DIR")) {
            ns::writeFileAtomically(std::string(folder) + "/" + name + ".png", *image->pngData());
        }
        return image;
    };
    makeMenu();
    click();
    // White under black at 0.3 leaves 0.7 × 255, about 179, or 0xB3 in each channel.
    EXPECT_TRUE(near(pixelAt(save("pen_tip_menu"), 20, 20), 0xB3B3B3, 3));
    // Closed before the tool changes, because the disabled images come in with the next opening.
    click();
    select(kEraser);
    click();
    save("pen_tip_menu_eraser");
    click();
    select(kBrush1);
    openColorPopover();
    save("pen_tip_color_popover");
    // With a popover up, the click only dismisses it; the full second lets the delayed closing
    // finish, so that the next click opens the menu.
    click(1);
    openBrushPopover();
    save("pen_tip_brush_popover");
    click(1);
    click();
    press(*menu->sizeButton());
    save("pen_tip_size_widget");
    tapBackground();
    click();
    press(*menu->opacityButton());
    save("pen_tip_opacity_widget");
}

}  // namespace
