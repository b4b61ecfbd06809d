/*
 * Checks a single browser tile: where its parts sit, which taps reach it and how its selection
 * mark comes and goes. Most tests place a tile with a 100 by 100 point thumbnail in a headless
 * window, so expected frames are in the tile's own coordinates and taps are those plus the tile's
 * offset of 50. Frames are read after a forced layout, and fades are played out by stepping the
 * host's clock.
 */
#include "assetkit/source/views/tavex_assetra_browser_tile.h"

#include <gtest/gtest.h>

#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

ui::ImagePtr pictureOfSize(std::size_t width, std::size_t height) {
    // Nothing is drawn into the bitmap, since the tests use only its width and height.
    auto pixels = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    return std::make_shared<ui::Image>(pixels->makeImage());
}

class BrowserTileTest : public ::testing::Test {
protected:
    void SetUp() override { window_ = host_.makeWindow(cg::Rect(0, 0, 400, 400)); }
    std::shared_ptr<TavexAssetraBrowserTile> placed(bool info) {
        // The window keeps the tile as a subview, so tiles placed one after another lie on top of
        // each other at the same spot.
        auto tile = TavexAssetraBrowserTile::initWithThumbnailSizeAddInfo({100, 100}, info);
        tile->setFrame({50, 50, 100, 100});
        window_->addSubview(tile);
        tile->layoutIfNeeded();
        return tile;
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(BrowserTileTest, OverlayCoversExactlyTheVisiblePicture) {
    const struct {
        std::size_t width, height;
        cg::Rect overlay;
    } cases[] = {
        {200, 100, {0, 25, 100, 50}},   // wider than the tile: full width, centred vertically
        {50, 100, {25, 0, 50, 100}},    // taller: full height, centred horizontally
        {30, 30, {0, 0, 100, 100}},     // same aspect
        {300, 100, {0, 100.0 / 3, 100, 100.0 / 3}},
    };
    for (const auto& c : cases) {
        auto tile = placed(false);
        tile->setOverlayImage(pictureOfSize(4, 4));
        // The picture is fitted into the tile with its proportions kept: 200 by 100 is halved to
        // 100 by 50 and starts at (100 - 50) / 2 = 25. The overlay's own 4 by 4 plays no part in
        // its frame.
        tile->setThumbnailImage(pictureOfSize(c.width, c.height));
        tile->layoutIfNeeded();
        EXPECT_FALSE(tile->optionalOverlay()->isHidden());
        const cg::Rect got = tile->optionalOverlay()->frame();
        EXPECT_NEAR(got.origin.x, c.overlay.origin.x, 1e-9) << c.width << "x" << c.height;
        EXPECT_NEAR(got.origin.y, c.overlay.origin.y, 1e-9) << c.width << "x" << c.height;
        EXPECT_NEAR(got.size.width, c.overlay.size.width, 1e-9) << c.width << "x" << c.height;
        EXPECT_NEAR(got.size.height, c.overlay.size.height, 1e-9) << c.width << "x" << c.height;
    }
}

TEST_F(BrowserTileTest, NoThumbnailHidesTheOverlay) {
    auto tile = placed(false);
    tile->setOverlayImage(pictureOfSize(4, 4));
    tile->layoutIfNeeded();
    EXPECT_TRUE(tile->optionalOverlay()->isHidden());
}

TEST_F(BrowserTileTest, PartsAreLaidOutAroundTheThumbnail) {
    auto plain = placed(false);
    EXPECT_EQ(plain->thumbnail()->frame(), cg::Rect(0, 0, 100, 100));
    EXPECT_EQ(plain->tileBorder()->frame().origin, cg::Point(-2, -2));
    EXPECT_EQ(plain->background()->frame().origin, cg::Point(-2, -2));
    // The caption lies below the thumbnail, from 100 to 139, and so outside the tile's own height
    // of 100.
    EXPECT_EQ(plain->tileLabel()->frame(), cg::Rect(0, 100, 100, 39));
    EXPECT_EQ(plain->infoBadge(), nullptr);

    auto info = placed(true);
    ASSERT_TRUE(info->infoBadge());
    const cg::Size badge = ui::Image::imageNamed("Info_fp")->size();
    EXPECT_EQ(info->infoBadge()->frame(), cg::Rect(-4, 107, badge.width + 8, badge.height + 8));
    // The label gives way to the badge and keeps its right edge at 100: with an image 18 points
    // wide it starts at 25 and is 75 wide.
    EXPECT_EQ(info->tileLabel()->frame(), cg::Rect(badge.width + 7, 100, 100 - badge.width - 7, 39));
    // Background, thumbnail, overlay, border, label and badge, bottom to top.
    const auto& parts = info->subviews();
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0], info->background());
    EXPECT_EQ(parts[1], info->thumbnail());
    EXPECT_EQ(parts[2], info->optionalOverlay());
    EXPECT_EQ(parts[3], info->tileBorder());
    EXPECT_EQ(parts[4], info->tileLabel());
    EXPECT_EQ(parts[5], info->infoBadge());
}

TEST_F(BrowserTileTest, CaptionTapBelowAnInfoTileRunsItsAction) {
    auto info = placed(true);
    int clicks = 0;
    info->setInfo_click_action([&](TavexAssetraBrowserTile& tile) {
        EXPECT_EQ(&tile, info.get());
        ++clicks;
    });
    // In the tile this is (60, 120), inside the caption's 100 to 139; the tap can only land if the
    // tile's hit test reaches past its bounds.
    host_.tap(window_, {50 + 60, 50 + 120});  // the caption, under the tile's bounds
    host_.step(0.5);
    EXPECT_EQ(clicks, 1);
    host_.tap(window_, {50 + 4, 50 + 115});  // the badge
    host_.step(0.5);
    EXPECT_EQ(clicks, 2);
    host_.tap(window_, {50 + 60, 50 + 160});  // below the caption: nothing of the tile
    host_.step(0.5);
    EXPECT_EQ(clicks, 2);

    // The info tile is the last subview; left in place, it would share the spot with the plain
    // tile placed next.
    window_->subviews().back()->removeFromSuperview();
    auto plain = placed(false);
    int plainClicks = 0;
    plain->setInfo_click_action([&](TavexAssetraBrowserTile&) { ++plainClicks; });
    EXPECT_EQ(plain->hitTest(plain->convertPointFromView({110, 170}, nullptr), nullptr), nullptr);
    host_.tap(window_, {50 + 60, 50 + 120});
    host_.step(0.5);
    EXPECT_EQ(plainClicks, 0);
}

TEST_F(BrowserTileTest, SelectionMarkFadesAndGoesOnlyAfterAFinishedFade) {
    auto tile = placed(false);
    tile->showTileAsSelected(true);
    ASSERT_TRUE(tile->tileSelection());
    EXPECT_EQ(tile->tileSelection()->frame().origin, cg::Point(-4, -4));
    EXPECT_EQ(tile->subviews().back(), tile->tileSelection());
    // Read before any time has passed: the alpha property holds its final value at once, even
    // though the change is animated.
    EXPECT_EQ(tile->tileSelection()->alpha(), 1);
    tile->showTileAsNormal(true);
    EXPECT_TRUE(tile->tileSelection());  // still fading out
    host_.step(0.5);
    EXPECT_FALSE(tile->tileSelection());

    // Shown at once, then hidden at once: the mark stays, invisible.
    tile->showTileAsSelected(false);
    auto mark = tile->tileSelection();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->alpha(), 1);
    tile->showTileAsSelected(true);  // already selected: nothing restarts
    EXPECT_EQ(tile->tileSelection(), mark);
    tile->showTileAsNormal(false);
    EXPECT_EQ(tile->tileSelection(), mark);
    EXPECT_EQ(mark->alpha(), 0);
    host_.step(0.5);
    EXPECT_EQ(tile->tileSelection(), mark);

    // An interrupted fade leaves the mark.
    tile->showTileAsSelected(false);
    tile->showTileAsNormal(true);
    // False says that the fade did not finish. The mark is still the object made earlier, so it
    // was reused when the tile was selected again.
    tile->AnimationEnded(false);
    EXPECT_EQ(tile->tileSelection(), mark);
}

TEST_F(BrowserTileTest, AFadeEndingAfterItsTileIsGoneDoesNothing) {
    std::weak_ptr<TavexAssetraBrowserTile> weak;
    {
        // Not added to the window, so the tile loses its local owner at the end of the block while
        // its fades are still pending.
        auto tile = TavexAssetraBrowserTile::initWithThumbnailSize({100, 100});
        weak = tile;
        tile->showTileAsSelected(true);
        tile->showTileAsNormal(true);
    }
    host_.step(0.5);
    // Read after the step: the animation may hold the tile while it runs, but not beyond that.
    EXPECT_TRUE(weak.expired());
}

TEST_F(BrowserTileTest, IdentifierAndCaption) {
    auto tile = placed(false);
    EXPECT_TRUE(tile->identifier().isNil());
    tile->setIdentifier(ns::Variant(std::string("urn:1")));
    EXPECT_EQ(tile->identifier(), ns::Variant(std::string("urn:1")));
    tile->setLabelText("Holiday.jpg");
    EXPECT_EQ(tile->tileLabel()->text(), "Holiday.jpg");
    EXPECT_EQ(tile->tileLabel()->font().name, "HelveticaNeue-Bold");
    EXPECT_EQ(tile->tileLabel()->font().size, 13);
    // Cutting in the middle keeps both the start of a long file name and its extension readable.
    EXPECT_EQ(tile->tileLabel()->lineBreakMode(), cg::LineBreakMode::TruncateMiddle);
}

}  // namespace
