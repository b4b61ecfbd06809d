/*
 * Checks a drawing tool tile by the pixels it paints and by the state of its icon view. A test
 * makes a tile on the fixture's white ground, sets its state and takes a window snapshot, whose
 * pixels are then compared with the expected colours. The snapshot is also what makes the tile
 * draw: the icon view and its mask are brought up to date there, so they are read after it.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"
#include "app/Classes/view/nav/drawing_tools/drawing_tool_button.h"

namespace {

class DrawingToolTile : public DrawingToolsFixture {
protected:
    // A 100 × 60 tile at (100, 100) on the white ground.
    DrawingToolButtonPtr tile(bool menuStyle, bool pad = true) {
        auto t = DrawingToolButton::make({100, 100, 100, 60}, pad, menuStyle);
        ground->addSubview(t);
        return t;
    }
    // The colour the icon view paints, read in its middle column where every glyph has ink.
    bool iconShows(const cg::ImagePtr& image, unsigned rgb) {
        // The scanned square, 130 to 169 across and 110 to 149 down, is the pad's 40 × 40 icon
        // frame at (30, 10) in a tile at (100, 100). One match is enough, with a tolerance of 6
        // per channel.
        for (int y = 110; y < 150; ++y) {
            for (int x = 130; x < 170; ++x) {
                if (near(pixelAt(image, x, y), rgb, 6)) return true;
            }
        }
        return false;
    }
};

TEST_F(DrawingToolTile, SlotStyleBackgroundIsTranslucentUntilSelected) {
    auto t = tile(false);
    t->setSelected(false);
    auto image = snapshot();
    // 0x262626 at 0.8 over white: 0.8 × 38 + 0.2 × 255.
    EXPECT_TRUE(near(pixelAt(image, 105, 105), 0x515151)) << int(pixelAt(image, 105, 105)[0]);
    t->setSelected(true);
    image = snapshot();
    EXPECT_TRUE(near(pixelAt(image, 105, 105), 0x262626));
    EXPECT_TRUE(t->button()->isSelected());
}

TEST_F(DrawingToolTile, StaysClearUntilTheOwnerSetsItsState) {
    tile(false);
    EXPECT_TRUE(near(pixelAt(snapshot(), 105, 105), 0xFFFFFF));
}

TEST_F(DrawingToolTile, MenuStyleIconTurnsBlueWhenSelected) {
    auto t = tile(true);
    t->setIconName("icon_pencil.png");
    t->setSelected(false);
    auto image = snapshot();
    EXPECT_TRUE(near(pixelAt(image, 105, 105), 0xFFFFFF));
    EXPECT_TRUE(iconShows(image, 0x484848));
    EXPECT_FALSE(iconShows(image, 0x0386CD));
    t->setSelected(true);
    image = snapshot();
    EXPECT_TRUE(iconShows(image, 0x0386CD));
    EXPECT_FALSE(iconShows(image, 0x484848));
}

TEST_F(DrawingToolTile, SelectedBeforeTheFirstDrawShowsTheSelectedIconColour) {
    auto t = tile(true);
    t->setSelected(true);
    t->setIconName("icon_marker.png");
    // The icon view does not exist until the first draw, so a selection and an icon name set
    // before it must be kept and applied then.
    EXPECT_FALSE(t->colorizedImage());
    auto image = snapshot();
    ASSERT_TRUE(t->colorizedImage());
    EXPECT_TRUE(iconShows(image, 0x0386CD));
    // Centred, whole points, the pad's size.
    EXPECT_EQ(t->colorizedImage()->frame(), cg::Rect(30, 10, 40, 40));
}

TEST_F(DrawingToolTile, ANewIconNameChangesTheExistingIconView) {
    auto t = tile(false);
    t->setSelected(false);
    t->setIconName("icon_pencil.png");
    snapshot();
    auto view = t->colorizedImage();
    ASSERT_TRUE(view && view->maskImage());
    t->setIconName("icon_fill.png");
    snapshot();
    // The same view must be kept and given a new mask; the width of the mask's image tells which
    // icon it holds.
    EXPECT_EQ(t->colorizedImage(), view);
    EXPECT_EQ(view->maskImage()->cgImage()->width(), ui::Image::imageNamed("icon_fill.png")->cgImage()->width());
    // A name without an image takes the mask away instead of leaving the previous icon.
    t->setIconName("no_such_icon.png");
    snapshot();
    EXPECT_FALSE(view->maskImage());
}

TEST_F(DrawingToolTile, TheColourStripIsOpaqueWhateverTheBrushOpacity) {
    struct Case {
        bool pad;
        cg::Float stripWidth, stripHeight;
    };
    // The strip is centred on x = 150 and ends at the tile's bottom, y = 160. On the pad the
    // samples are thus y = 155 inside, y = 149 above and x = 118 beside; on the phone they are
    // 157, 154 and 137, as pixelAt drops the fraction.
    for (const Case c : {Case{true, 60, 10}, Case{false, 21, 5}}) {
        SCOPED_TRACE(c.pad ? "pad" : "phone");
        auto t = tile(false, c.pad);
        t->setSelected(true);
        t->setToolColor(rgb(1, 0, 0));
        auto image = snapshot();
        // Inside the strip: pure red; just above it and beside it: the tile.
        EXPECT_TRUE(near(pixelAt(image, 150, 160 - c.stripHeight / 2), 0xFF0000));
        EXPECT_TRUE(near(pixelAt(image, 150, 160 - c.stripHeight - 1), 0x262626));
        EXPECT_TRUE(near(pixelAt(image, 150 - c.stripWidth / 2 - 2, 158), 0x262626));
        t->setShowColorSwatch(false);
        EXPECT_TRUE(near(pixelAt(snapshot(), 150, 160 - c.stripHeight / 2), 0x262626));
        t->removeFromSuperview();
    }
}

TEST_F(DrawingToolTile, NoStripWithoutAColour) {
    auto t = tile(false);
    t->setSelected(true);
    ASSERT_TRUE(t->showColorSwatch());
    EXPECT_TRUE(near(pixelAt(snapshot(), 150, 155), 0x262626));
}

TEST_F(DrawingToolTile, TheDividerLiesOnTheEdgeByToolbarSide) {
    // A light ground on the tile so the dark divider shows.
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        auto t = tile(false);
        t->setBgColorSelected(cg::Color::gray(1));
        t->setSelected(true);
        t->setIsToolbarPositionLeft(left);
        t->setShowBorder(true);
        t->setNeedsDisplay();
        auto image = snapshot();
        // The tile covers x = 100 to 199, so these are its outermost columns. A red channel below
        // 200 counts as the divider's dark colour.
        const auto leftEdge = pixelAt(image, 100, 130);
        const auto rightEdge = pixelAt(image, 199, 130);
        EXPECT_EQ(leftEdge[0] < 200, left);
        EXPECT_EQ(rightEdge[0] < 200, !left);
        t->removeFromSuperview();
    }
}

}  // namespace
