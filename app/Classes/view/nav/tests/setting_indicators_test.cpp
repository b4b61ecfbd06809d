/*
 * Checks the preview views for brush size, eraser size and previous colour, both by the geometry
 * they compute and by pixels of the rendered window. A test places a view at (100, 100) on a blue
 * ground, changes the brush, the app data or the view itself, and takes a snapshot to read back.
 * The size and eraser views observe the model, so their circles can be checked right after a
 * change, while drawn pixels need a new snapshot. The previous-colour view repaints only when
 * asked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Classes/view/nav/sliders/eraser_indicator.h"
#include "app/Classes/view/nav/sliders/previous_color_indicator.h"
#include "app/Classes/view/nav/sliders/size_indicator.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"

namespace {

// Counts its redraws, so a test can tell a recomputation led to one.
class CountingSizeIndicator : public SizeIndicator {
public:
    using SizeIndicator::SizeIndicator;
    void drawRect(const cg::Rect& rect) override {
        ++draws;
        SizeIndicator::drawRect(rect);
    }
    // Tests compare this before and after a step instead of expecting a fixed number of redraws.
    int draws = 0;
};

class SettingIndicators : public ToolSettingsFixture {
protected:
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        // A dark blue ground, so white outlines, white discs and grey shapes all show.
        ground = ui::View::make({0, 0, 400, 400});
        ground->setBackgroundColor(cg::Color::rgb(0, 0, 0.5, 1));
        window->addSubview(ground);
        // Red is what the pixel matchers look for, and it stands out from both the ground and the
        // white outlines.
        brush()->setColor(rgb(1, 0, 0));
    }

    // The view reads the brush as it wakes, so a size set on the brush beforehand is already in
    // its first circle.
    std::shared_ptr<CountingSizeIndicator> sizeIndicator(cg::Float side) {
        auto view = std::make_shared<CountingSizeIndicator>(cg::Rect{kAt, kAt, side, side});
        view->awakeFromNib();
        ground->addSubview(view);
        return view;
    }

    // Pixels of the view at (x, y) in its own points.
    std::array<std::uint8_t, 4> pixel(const cg::ImagePtr& image, cg::Float x, cg::Float y) const {
        return image->pixel(static_cast<std::size_t>(kAt + x), static_cast<std::size_t>(kAt + y));
    }
    static bool isRed(const std::array<std::uint8_t, 4>& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
    // Mostly red, as the antialiased edges of thin shapes are.
    static bool isReddish(const std::array<std::uint8_t, 4>& p) { return p[0] > 60 && p[1] < 40; }
    // Half blue in eight bits: 0.5 × 255 rounds to 128.
    static bool isGround(const std::array<std::uint8_t, 4>& p) { return p[0] == 0 && p[1] == 0 && p[2] == 128; }

    // How many pixels of the view's middle row (or column) match, over `extent` points.
    template <typename Match>
    int runAcross(const cg::ImagePtr& image, cg::Float extent, bool vertical, Match match) const {
        int n = 0;
        // Samples pixel centres and counts all matches, whether or not they adjoin. For an extent
        // of 64 it walks along the line at 32.
        for (int i = 0; i < extent; ++i) {
            const auto p = vertical ? pixel(image, extent / 2, i + 0.5) : pixel(image, i + 0.5, extent / 2);
            if (match(p)) ++n;
        }
        return n;
    }

    static constexpr cg::Float kAt = 100;
    ui::ViewPtr ground;
};

TEST_F(SettingIndicators, TheBrushTipIsDrawnToScaleWithAFaintOutline) {
    brush()->setBrushSize(60);
    auto view = sizeIndicator(64);
    EXPECT_FLOAT_EQ(view->scaleAdjust(), 1.0f);
    // A disc of 60 centred in 64 leaves (64 - 60) / 2 = 2 points on each side.
    EXPECT_EQ(view->circle(), cg::Rect(2, 2, 60, 60));
    EXPECT_EQ(view->circleBorder(), view->circle());
    EXPECT_FLOAT_EQ(view->circleAlpha(), 0.3f);
    EXPECT_FALSE(view->isUserInteractionEnabled());
    auto image = snapshot();
    EXPECT_NEAR(runAcross(image, 64, false, isRed), 60, 1);
    EXPECT_NEAR(runAcross(image, 64, true, isRed), 60, 1);
    EXPECT_TRUE(isGround(pixel(image, 0.5, 32)));
    // The outline's outer half lightens the ground just outside the disc.
    const auto edge = pixel(image, 1.5, 32);
    EXPECT_GT(edge[1], 5);
    EXPECT_LT(edge[1], 80);

    brush()->setBrushSize(0.5f);  // 0.5 points scaled, below the 2-point minimum
    EXPECT_EQ(view->circle(), cg::Rect(31, 31, 2, 2));
    image = snapshot();
    EXPECT_NEAR(runAcross(image, 64, false, isRed), 2, 1);
    EXPECT_TRUE(isGround(pixel(image, 20, 32)));
}

TEST_F(SettingIndicators, TheActualBrushShowsItsYScaleAndAngle) {
    brush()->setBrushSize(60);
    auto view = sizeIndicator(64);
    view->setShowActualBrush(true);
    // 60 / 120 gives a height of 0.5, which the 2-point minimum raises to 2, so y is (64 - 2) / 2
    // = 31.
    brush()->setBrushYScale(1.0f / 120);
    EXPECT_EQ(view->circle(), cg::Rect(2, 31, 60, 2));
    auto image = snapshot();
    EXPECT_GE(runAcross(image, 64, false, isReddish), 50);
    EXPECT_LE(runAcross(image, 64, true, isReddish), 3);

    // The height becomes 60 × 0.5 = 30, with y at 17. The angle does not enter the circle and is
    // applied only in drawing, so the pixel runs swap their lengths.
    brush()->setBrushYScale(0.5f);
    brush()->setBrushAngle(90);
    EXPECT_EQ(view->circle(), cg::Rect(2, 17, 60, 30));  // laid out flat, drawn turned
    image = snapshot();
    EXPECT_NEAR(runAcross(image, 64, true, isReddish), 60, 2);  // upright
    EXPECT_NEAR(runAcross(image, 64, false, isReddish), 30, 2);
}

TEST_F(SettingIndicators, AShapeWiderThanTheViewKeepsTheLastShapeWithoutOutline) {
    auto view = sizeIndicator(64);
    view->setAutoSize(false);
    view->setBrushSize(40);
    EXPECT_EQ(view->circle(), cg::Rect(12, 12, 40, 40));
    // As wide as the view is already too wide. The size itself is taken, but the circle of 40
    // stays and the outline's alpha drops to 0.
    view->setBrushSize(64);
    EXPECT_FLOAT_EQ(view->circleAlpha(), 0.0f);
    EXPECT_EQ(view->circle(), cg::Rect(12, 12, 40, 40));
    EXPECT_EQ(view->circleBorder(), cg::Rect(12, 12, 40, 40));
    // With autoSize off the model's size is not taken.
    brush()->setBrushSize(10);
    EXPECT_EQ(view->brushSize(), 64);
    auto image = snapshot();
    EXPECT_NEAR(runAcross(image, 64, false, isRed), 40, 1);
}

TEST_F(SettingIndicators, GreyModeFillsHalfBlackWithoutOutlineAndStillFollowsTheColour) {
    ground->setBackgroundColor(cg::Color::gray(1));
    brush()->setBrushSize(30);
    auto view = sizeIndicator(64);
    view->setDisplayGrayShape(true);
    view->setSizeIndicator();
    auto image = snapshot();
    const auto centre = pixel(image, 32, 32);
    // 255 × (1 - 0.7) = 76.5.
    EXPECT_NEAR(centre[0], 77, 2);  // black at 0.7 over white
    EXPECT_EQ(centre[0], centre[1]);
    EXPECT_EQ(centre[1], centre[2]);
    // Just outside the disc: untouched white, no outline.
    EXPECT_EQ(pixel(image, 16.5, 32)[0], 255);

    // The grey shape looks the same in any brush colour, so only the number of redraws can tell
    // that the change was noticed.
    const int before = view->draws;
    brush()->setColor(rgb(0, 1, 0));
    snapshot();
    EXPECT_GT(view->draws, before);
    view->pauseUpdates();
    EXPECT_FALSE(view->isObserving());
    const int paused = view->draws;
    brush()->setColor(rgb(0, 0, 1));
    snapshot();
    EXPECT_EQ(view->draws, paused);
    // Resuming must cause a redraw by itself, as the model does not change again.
    view->resumeUpdates();
    snapshot();
    EXPECT_GT(view->draws, paused);
}

TEST_F(SettingIndicators, TheEraserIsAWhiteDiscOfItsSize) {
    appData()->setEraserSize(60);
    auto view = std::make_shared<EraserIndicator>(cg::Rect{kAt, kAt, 44, 44});
    view->awakeFromNib();
    ground->addSubview(view);
    // A size of 60 is drawn 40 wide by default, so x and y are (44 - 40) / 2 = 2.
    EXPECT_EQ(view->circle(), cg::Rect(2, 2, 40, 40));
    EXPECT_FLOAT_EQ(view->circleBorderAlpha(), 0.3f);
    auto isWhite = [](const std::array<std::uint8_t, 4>& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    auto image = snapshot();
    EXPECT_NEAR(runAcross(image, 44, false, isWhite), 40, 1);

    appData()->setEraserSize(21);  // observed: 21 × 40 / 60 = 14 points
    EXPECT_EQ(view->circle(), cg::Rect(15, 15, 14, 14));
    image = snapshot();
    EXPECT_NEAR(runAcross(image, 44, false, isWhite), 14, 1);

    // With this ratio, size 60 fills the whole view. The border is then transparent and keeps the
    // rectangle it had for size 21.
    view->setAspectRatio(1.0f);
    appData()->setEraserSize(60);
    EXPECT_EQ(view->circle(), cg::Rect(0, 0, 44, 44));
    EXPECT_FLOAT_EQ(view->circleBorderAlpha(), 0.0f);
    EXPECT_EQ(view->circleBorder(), cg::Rect(15, 15, 14, 14));
}

TEST_F(SettingIndicators, ThePreviousColourFillsBelowTheDiagonalAfterARedraw) {
    auto view = std::make_shared<PreviousColorIndicator>(cg::Rect{kAt, kAt, 40, 40});
    view->setColor(rgb(1, 0, 0));
    ground->addSubview(view);
    auto image = snapshot();
    // The diagonal runs from the top left to the bottom right. (10, 30) and (2, 38) lie below it,
    // (30, 10) above.
    EXPECT_TRUE(isRed(pixel(image, 10, 30)));
    EXPECT_TRUE(isGround(pixel(image, 30, 10)));
    EXPECT_TRUE(isRed(pixel(image, 2, 38)));

    // Setting the colour does not ask for a redraw, so the old red stays until setNeedsDisplay().
    view->setColor(rgb(0, 1, 0));
    image = snapshot();
    EXPECT_TRUE(isRed(pixel(image, 10, 30)));  // not yet
    view->setNeedsDisplay();
    image = snapshot();
    const auto p = pixel(image, 10, 30);
    EXPECT_TRUE(p[1] > 200 && p[0] < 40) << int(p[0]) << "," << int(p[1]);
}

}  // namespace
