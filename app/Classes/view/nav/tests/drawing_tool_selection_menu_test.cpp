/*
 * Checks the row of four brush type tiles shown in the popover: its layout, which tile is marked,
 * and what a touch does to the current slot. Touch-down marks a tile; lifting inside it asks the
 * delegate to hide the menu and, with a brush tool current, gives the slot that type's defaults.
 * Where a test needs a particular tool or slot, it sets the model before making the menu, then
 * reads the model, the tiles and the hide count.
 */
#include <gtest/gtest.h>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/view/nav/drawing_tools/drawing_tool_selection_menu.h"
#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"

namespace {

struct HideRecorder : DrawingToolSelectionMenuDelegate {
    int hides = 0;
    void hideToolSelectionMenu() override { ++hides; }
};

class ToolTypeMenu : public DrawingToolsFixture {
protected:
    std::shared_ptr<DrawingToolMenuSelectionMenu> makeMenu() {
        auto m = DrawingToolMenuSelectionMenu::createDrawingToolSelectionMenu();
        hider = std::make_shared<HideRecorder>();
        m->setDelegate(hider);
        m->view()->setFrame({100, 100, m->view()->bounds().width(), m->view()->bounds().height()});
        ground->addSubview(m->view());
        return m;
    }
    cg::Point centre(const DrawingToolButtonPtr& tile) const {
        // Converting from the tile itself gives window points whatever views lie in between.
        const cg::Rect f = tile->bounds();
        return window->convertPointFromView({f.midX(), f.midY()}, tile.get());
    }
    std::shared_ptr<HideRecorder> hider;
};

TEST_F(ToolTypeMenu, RowOrderAndSizesBySideAndLayout) {
    struct Case {
        bool pad, left;
        cg::Size row;
        cg::Float pencilX, penX;
    };
    // Four equal tiles fill the row: 360 / 4 = 90 puts the fourth at 3 × 90 = 270, and 144 / 4 =
    // 36 puts it at 108. With the toolbar on the right the order is mirrored, so the pencil takes
    // the far end.
    for (const Case c : {Case{true, true, {360, 60}, 0, 270}, Case{true, false, {360, 60}, 270, 0},
                         Case{false, true, {144, 41}, 0, 108}, Case{false, false, {144, 41}, 108, 0}}) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + (c.left ? "left" : "right"));
        setLayout(c.pad, c.left);
        auto m = DrawingToolMenuSelectionMenu::createDrawingToolSelectionMenu();
        EXPECT_EQ(m->view()->bounds().size, c.row);
        EXPECT_EQ(m->menuButtonPencil()->frame().minX(), c.pencilX);
        EXPECT_EQ(m->menuButtonPen()->frame().minX(), c.penX);
        EXPECT_EQ(m->menuButtonPencil()->frame().size, m->menuButtonSize());
        EXPECT_EQ(m->menuButtonBrush()->iconName(), "icon_brush.png");
    }
}

TEST_F(ToolTypeMenu, ShowsTheActiveTypeAndMatchesButtonsToTypes) {
    // Set before the menu is made, because the first checks are on the selection it starts with.
    appData()->setActiveBrushSettings(appData()->brush3Settings());
    auto m = makeMenu();
    EXPECT_TRUE(m->menuButtonMarker()->isSelected());
    EXPECT_FALSE(m->menuButtonPencil()->isSelected());
    m->setMenuButtonSelected("pen");
    EXPECT_TRUE(m->menuButtonPen()->isSelected());
    EXPECT_FALSE(m->menuButtonMarker()->isSelected());
    // An unknown type clears the mark from all four tiles instead of keeping the last one.
    m->setMenuButtonSelected("crayon");
    for (const auto& tile : {m->menuButtonPencil(), m->menuButtonBrush(), m->menuButtonMarker(), m->menuButtonPen()})
        EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(m->getMenuButtonName(m->menuButtonBrush()->button().get()), "brush");
    ui::Button stranger;
    EXPECT_EQ(m->getMenuButtonName(&stranger), "");
}

TEST_F(ToolTypeMenu, LiftingOnATypeClosesAndSwapsTheSlotToItsDefaults) {
    appData()->setToolSelected(kBrush2);
    appData()->setActiveBrushSettings(appData()->brush2Settings());
    auto m = makeMenu();
    host.tap(window, centre(m->menuButtonPen()));
    EXPECT_EQ(hider->hides, 1);
    EXPECT_EQ(appData()->brush2Settings()->brushType(), "pen");
    // After the swap the slot and the active settings must still be one object, or changes to one
    // would miss the other.
    EXPECT_EQ(appData()->activeBrushSettings(), appData()->brush2Settings());
    EXPECT_TRUE(m->menuButtonPen()->isSelected());
}

TEST_F(ToolTypeMenu, LiftingOnTheSlotsOwnTypeStillRestoresItsDefaults) {
    // Moved away from the defaults first, so that a tap that did nothing would be noticed.
    appData()->brush1Settings()->setBrushSize(77);
    appData()->brush1Settings()->setOpacity(0.2f);
    auto m = makeMenu();
    host.tap(window, centre(m->menuButtonPencil()));
    EXPECT_EQ(appData()->brush1Settings()->brushType(), "pencil");
    EXPECT_EQ(appData()->brush1Settings()->brushSize(), AppData::setDefaultPencilSettings()->brushSize());
    EXPECT_EQ(appData()->brush1Settings()->opacity(), AppData::setDefaultPencilSettings()->opacity());
}

TEST_F(ToolTypeMenu, SlidingOffBeforeLiftingSelectsWithoutASwap) {
    auto m = makeMenu();
    auto touch = host.touchDown(window, centre(m->menuButtonMarker()));
    EXPECT_TRUE(m->menuButtonMarker()->isSelected());
    EXPECT_FALSE(m->menuButtonPencil()->isSelected());
    // Leaves the tile before the lift, so the lift counts as outside: no hide request and no swap.
    host.touchMove(touch, {900, 700});
    host.touchUp(touch);
    EXPECT_EQ(hider->hides, 0);
    EXPECT_EQ(appData()->brush1Settings()->brushType(), "pencil");
    EXPECT_TRUE(m->menuButtonMarker()->isSelected());
}

TEST_F(ToolTypeMenu, ASwapWithANonBrushToolCurrentChangesNothing) {
    appData()->setToolSelected(kEraser);
    // Kept to compare the object itself, so replacing the settings is caught even where the type
    // stays the same.
    const auto before = appData()->brush1Settings();
    auto m = makeMenu();
    host.tap(window, centre(m->menuButtonPen()));
    EXPECT_EQ(hider->hides, 1);
    EXPECT_EQ(appData()->brush1Settings(), before);
    EXPECT_EQ(appData()->brush1Settings()->brushType(), "pencil");
}

}  // namespace
