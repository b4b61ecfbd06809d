/*
 * Drives the toolbar's drawing tool button and the tool menu it opens, mostly through simulated
 * taps in the window. A test sets the layout and the current tool, makes a button, and then reads
 * its flags, its pictures and the menu's place. Time moves only when the host is stepped, so the
 * checks can look at a slide before and after it ends. The app data is shared between button, menu
 * and test: picking a tile changes the selected tool there, and the button's picture follows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"
#include "platform/foundation/atomic_file.h"
#include "platform/uikit/image.h"

namespace {

class ToolbarDrawingToolButton : public DrawingToolsFixture {
protected:
    // A 60 × 60 button at the toolbar's edge, y 200.
    std::shared_ptr<NavDrawingToolButton> makeButton() {
        // Position 0 is the left side. On the right, 964 + 60 = 1024 puts the button's far edge at
        // x 1024.
        const bool left = appData()->toolbarPosition() == 0;
        auto b = NavDrawingToolButton::make({left ? 0.0 : 964.0, 200, 60, 60});
        ground->addSubview(b);
        // Called by hand, once the button has its superview. The menu becomes a sibling of the
        // button in ground, not its child, so a test that makes several buttons has to remove
        // both.
        b->awakeFromNib();
        return b;
    }
    // Open first, closing second. At rest the pair is (false, false) when closed and (true, false)
    // when open; a closing tap passes through (false, true).
    std::pair<bool, bool> flags(const NavDrawingToolButton& b) const { return {b.drawMenuIsOpen(), b.drawMenuIsClosing()}; }
    // Taps are given in window coordinates, so the middle of the view's bounds is converted from
    // the view to the window.
    cg::Point centre(const ui::View& v) const {
        return window->convertPointFromView({v.bounds().midX(), v.bounds().midY()}, &v);
    }
    // Compares the PNG bytes, so two image objects with the same picture match. If either image is
    // missing the result is false, so a misspelt asset name cannot pass.
    static bool shows(const ui::ImagePtr& image, const std::string& name) {
        auto expected = ui::Image::imageNamed(name);
        return image && expected && image->cgImage()->pngData() == expected->cgImage()->pngData();
    }
};

TEST_F(ToolbarDrawingToolButton, AssetWordsOfToolAndPreviousTool) {
    // The word follows the brush's type, not its slot. Brush 3 is given pen settings here; in the
    // tile test, without them, the same brush shows the marker.
    appData()->setBrush3Settings(AppData::setDefaultPenSettings());
    const struct {
        std::string tool, previous, word;
    } cases[] = {
        {kPaintBucket, "", "fill"},     {kEraser, kPaintBucket, "fill"},  {kBrush1, kPaintBucket, "fill"},
        {kBrush1, "", "pencil"},        {kBrush2, "", "brush"},           {kBrush3, "", "pen"},
        {kEraser, kBrush4, "pen"},      {kBrush4, kBrush1, "pencil"},     {kEraser, kPan, ""},
        {"", "", ""},
    };
    // The eraser takes the word of the tool before it, as with the bucket's fill, and has none
    // after kPan. A bucket as previous tool also wins over kBrush1, which alone gives pencil.
    for (const auto& c : cases) {
        EXPECT_EQ(NavDrawingToolButton::getButtonName(c.tool, c.previous), c.word) << c.tool << " / " << c.previous;
    }
    // A type without a picture gives an empty word, not a fallback to another brush.
    appData()->brush2Settings()->setBrushType("crayon");
    EXPECT_EQ(NavDrawingToolButton::getButtonName(kBrush2, ""), "");
}

TEST_F(ToolbarDrawingToolButton, PictureNamesBySideAndLayout) {
    for (const bool pad : {true, false}) {
        for (const bool left : {true, false}) {
            SCOPED_TRACE(std::string(pad ? "pad " : "phone ") + (left ? "left" : "right"));
            setLayout(pad, left);
            // Selected before the button is made, so the new button must start out selected and
            // with the pencil pictures.
            appData()->setToolSelected(kBrush1);
            auto b = makeButton();
            const std::string side = left ? "_left" : "_right";
            // The name is built from word, state and side, as in
            // btn_marker_selected_open_left.png. Passing true as the last argument leaves the side
            // out.
            EXPECT_EQ(b->getButtonString("marker", "selected_open", false), "btn_marker_selected_open" + side + ".png");
            EXPECT_EQ(b->getButtonString("pencil", "highlighted", true), "btn_pencil_highlighted.png");
            const auto& button = *b->toolButton();
            EXPECT_TRUE(button.isSelected());
            EXPECT_TRUE(shows(button.imageForState(ui::ControlStateNormal), "btn_pencil_normal" + side));
            EXPECT_TRUE(shows(button.imageForState(ui::ControlStateSelected), "btn_pencil_selected" + side));
            // The highlighted picture is the one that differs by layout: the pad has one for each
            // side, the phone a single one without a side.
            EXPECT_TRUE(shows(button.imageForState(ui::ControlStateHighlighted),
                              pad ? "btn_pencil_highlighted" + side : std::string("btn_pencil_highlighted")));
            b->drawToolMenu()->removeFromSuperview();
            b->removeFromSuperview();
        }
    }
}

// The flags change at the tap itself, before any time passes. A closing tap clears open and raises
// closing at once, and closing drops when the slide is over.
TEST_F(ToolbarDrawingToolButton, TapOpensAndTapClosesWithTheFlagsOfEachRoad) {
    auto b = makeButton();
    auto menu = b->drawToolMenu();
    EXPECT_EQ(menu->superview(), ground);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(flags(*b), std::make_pair(false, false));

    host.tap(window, centre(*b));
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    EXPECT_TRUE(menu->isShown());
    // The menu starts at the button's right edge, 0 + 60 = 60, and level with its top at 200.
    EXPECT_EQ(menu->startingPointX(), 60);
    EXPECT_EQ(menu->startingPointY(), 200);
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateSelected), "btn_pencil_selected_open_left"));
    // Lets the opening slide finish, so the frame can be compared with its resting place.
    host.step(0.5);
    EXPECT_EQ(menu->frame().minX(), 60);

    host.tap(window, centre(*b));
    EXPECT_EQ(flags(*b), std::make_pair(false, true));
    host.step(0.3);
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
    EXPECT_TRUE(menu->isHidden());
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateSelected), "btn_pencil_selected_left"));
}

// Unlike a closing tap, these closes leave the pair at (true, false) during the slide and go
// straight to (false, false) at its end.
TEST_F(ToolbarDrawingToolButton, TileAndTimeOutClosesKeepOpenUntilTheSlideEnds) {
    auto b = makeButton();
    auto menu = b->drawToolMenu();
    host.tap(window, centre(*b));
    host.step(0.5);
    host.tap(window, centre(*menu->drawButton(3)));
    EXPECT_EQ(appData()->toolSelected(), kBrush3);
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    host.step(0.3);
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateSelected), "btn_marker_selected_left"));

    host.tap(window, centre(*b));
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    // Just past the time-out, with the closing slide still running: the menu no longer counts as
    // shown, but the open flag stays up until the next step.
    host.step(5.05);
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    host.step(0.3);
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
}

TEST_F(ToolbarDrawingToolButton, TheBroadcastClosesTheMenuUnlessItSparesDrawingTools) {
    auto b = makeButton();
    auto menu = b->drawToolMenu();
    // A hide-all that reaches a menu already closed must leave both flags alone.
    NavMainView::hideAllPanelsExcept(NavNotification::kBrushSliders);
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
    host.tap(window, centre(*b));
    host.step(0.5);
    // Sparing the drawing tools keeps the menu open; the next broadcast names nothing and starts
    // the close.
    NavMainView::hideAllPanelsExcept(NavNotification::kDrawingTools);
    EXPECT_TRUE(menu->isShown());
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    NavMainView::hideAllPanelsExcept(nullptr);
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(flags(*b), std::make_pair(true, false));
    host.step(0.3);
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
}

TEST_F(ToolbarDrawingToolButton, ATypeSwapWhileOpenChangesTheOpenPicturesAtOnce) {
    auto b = makeButton();
    host.tap(window, centre(*b));
    // No step follows the swap, so both pictures must change within the call, and they must keep
    // their open form because the menu is still open.
    ToolSwapCommand::performWithToolType("marker");
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateSelected), "btn_marker_selected_open_left"));
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateNormal), "btn_marker_normal_open_left"));
}

TEST_F(ToolbarDrawingToolButton, WithTheEraserCurrentATapBringsBackTheLastPaintingTool) {
    appData()->setToolSelected(kBrush2);
    appData()->setLastPaintingToolSelected(kBrush2);
    // The eraser is chosen last, so the button stands for kBrush2 without being selected and shows
    // the normal picture of that brush.
    appData()->setToolSelected(kEraser);
    auto b = makeButton();
    EXPECT_FALSE(b->toolButton()->isSelected());
    EXPECT_EQ(b->currentToolShown(), kBrush2);
    EXPECT_TRUE(shows(b->toolButton()->imageForState(ui::ControlStateNormal), "btn_brush_normal_left"));
    // This tap only brings the brush back. The menu stays shut, so opening it would take another
    // tap.
    host.tap(window, centre(*b));
    EXPECT_EQ(appData()->toolSelected(), kBrush2);
    EXPECT_TRUE(b->toolButton()->isSelected());
    EXPECT_FALSE(b->drawToolMenu()->isShown());
    EXPECT_EQ(flags(*b), std::make_pair(false, false));
}

TEST_F(ToolbarDrawingToolButton, TheTypePopoverDeselectsTheButtonWhileItIsUp) {
    auto b = makeButton();
    auto menu = b->drawToolMenu();
    host.tap(window, centre(*b));
    host.step(0.5);
    auto touch = host.touchDown(window, centre(*menu->drawButton(2)));
    // Holding the tile for 0.7 s opens the type popover, where a short tap would pick the tool.
    host.step(0.7);
    host.touchUp(touch);
    EXPECT_FALSE(b->toolButton()->isSelected());
    auto image = snapshot();
    // The picture is written to disk only when the variable is set; the checks do not depend on
    // it.
    if (const char* dir = std::getenv("DORVO_SNAPSHOT_DIR")) {
        ns::writeFileAtomically(std::string(dir) + "/drawing_tools_open.png", *image->pngData());
    }
    // The popover's white row lies below the strip.
    EXPECT_TRUE(near(pixelAt(image, 70, 290), 0xFFFFFF));
    // Taken down by a direct call, after the snapshot, which needs the popover still on screen.
    menu->hideToolSelectionMenu();
    EXPECT_TRUE(b->toolButton()->isSelected());
}

// On the left the pad gives 0 + 60 = 60 and the phone one button more, 120. On the right the menu
// ends at the button's left edge, 964, and on the phone at 964 - 60 = 904.
TEST_F(ToolbarDrawingToolButton, TheMenuStartsAtTheButtonOnThePadAndOneButtonOutOnThePhone) {
    const struct {
        bool pad, left;
        float x;
    } cases[] = {{true, true, 60}, {false, true, 120}, {true, false, 964}, {false, false, 904}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + (c.left ? "left" : "right"));
        setLayout(c.pad, c.left);
        auto b = makeButton();
        // Called with false, the menu is in place at once, so its frame is read without stepping
        // the host.
        b->showOrHideToolMenu(false);
        EXPECT_EQ(b->drawToolMenu()->startingPointX(), c.x);
        const cg::Rect f = b->drawToolMenu()->frame();
        // The edge facing the button is compared: the menu's left edge when the toolbar is on the
        // left, its right edge otherwise.
        EXPECT_EQ(c.left ? f.minX() : f.maxX(), c.x);
        b->showOrHideToolMenu(false);
        EXPECT_TRUE(b->drawToolMenu()->isHidden());
        // This close leaves no closing phase behind: both flags are down as soon as the call
        // returns.
        EXPECT_EQ(flags(*b), std::make_pair(false, false));
        b->drawToolMenu()->removeFromSuperview();
        b->removeFromSuperview();
    }
}

}  // namespace
