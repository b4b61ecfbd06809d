/*
 * Draws through the context into small bitmaps and compares single pixels with expected colours,
 * so each rule is checked by its visible result. A Canvas owns the context and maps drawing
 * coordinates to pixels, and the helpers below it build the figures that are drawn. Probe points
 * sit where a wrong rule would give another colour, such as a square cap, a flipped axis or alpha
 * applied twice. The last tests turn to the image cache, where marks stand for users and decide
 * how long the one texture lives. Matrix, layer and marking calls come in pairs, and much of the
 * checking is about what is left after the closing call.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_quartz_context.h"

#include <gtest/gtest.h>

#include <utility>

#include "xplat/libs/sketch/v1/src/renderer/platform/ios_image_context.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace renderer {
namespace {

using namespace renderer::testing;

const geom::Vector<4, float> kRedColour{1.0, 0.0, 0.0, 1.0};
const geom::Vector<4, float> kBlueColour{0.0, 0.0, 1.0, 1.0};

// A white 100 x 100 bitmap at `scale` pixels per unit, drawing origin at its centre.
struct Canvas {
    IOSImageContext context;
    float scale;
    explicit Canvas(float s = 1) : scale(s) { context.initialize(geom::Affinity<float>::identity(), 100, 100, s); }
    // The pixel under drawing point (x, y).
    Rgba at(float x, float y) const {
        const auto& b = *context.bitmap();
        // The origin is the middle of the bitmap, so at scale 1 the point (-15, 0) reads pixel
        // (35, 50). The conversion drops the fraction, which picks the pixel containing the point.
        // Points must stay within the bitmap, because a negative sum has no defined value as a
        // size_t.
        return probe(b, std::size_t(float(b.width() / 2) + x * scale), std::size_t(float(b.height() / 2) + y * scale));
    }
};

// Closing adds a line back to the first point, so the list must not be empty when close is true.
// Pass false for strokes whose ends matter.
shapes::Figure polygon(std::initializer_list<geom::Vector<2, float>> points, bool close = true) {
    shapes::Figure f;
    auto& path = f.mutablePath();
    bool first = true;
    for (const auto& p : points) {
        if (first) path.moveTo(p);
        else path.lineTo(p);
        first = false;
    }
    if (close) path.lineTo(*points.begin());
    return f;
}

shapes::Figure filled(shapes::Figure f, const geom::Vector<4, float>& colour) {
    f.mutablePaint().makeFill(colour);
    return f;
}

// The corners run counter-clockwise from the lower left when x0 < x1 and y0 < y1. The winding test
// relies on this direction.
shapes::Figure squareFigure(float x0, float y0, float x1, float y1, const geom::Vector<4, float>& colour) {
    return filled(polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}), colour);
}

TEST(IOSQuartzContextTest, StrokeRectWidthZeroStrokesOneUnit) {
    struct Case {
        float lineWidth;
        float insideOffset;   // from the edge, outwards: painted
        float outsideOffset;  // not painted
    };
    // At 10 pixels per unit: width 0 strokes 1 unit (the edge +-0.5), 0.5 strokes +-0.25.
    for (const Case& c : {Case{0, 0.4f, 0.6f}, Case{0.5f, 0.1f, 0.35f}, Case{2, 0.9f, 1.1f}}) {
        Canvas canvas(10);
        canvas.context.strokeRect(-3, -3, 6, 6, c.lineWidth, kRedColour);
        // Both sides of the left edge are probed, since the stroke must be centred on it. With
        // width 2 it spans x from -4 to -2, so -3.9 and -2.1 are red while -4.1 and -1.9 stay
        // white.
        EXPECT_TRUE(near(canvas.at(-3 - c.insideOffset, 0), kRed)) << c.lineWidth;
        EXPECT_TRUE(near(canvas.at(-3 + c.insideOffset, 0), kRed)) << c.lineWidth;
        EXPECT_TRUE(near(canvas.at(-3 - c.outsideOffset, 0), kWhite)) << c.lineWidth;
        EXPECT_TRUE(near(canvas.at(-3 + c.outsideOffset, 0), kWhite)) << c.lineWidth;
        // The middle stays white, so the rectangle is outlined and not filled.
        EXPECT_TRUE(near(canvas.at(0, 0), kWhite)) << c.lineWidth;
    }
}

TEST(IOSQuartzContextTest, FillRectUsesTheColourInYUpCoordinates) {
    Canvas canvas;
    canvas.context.fillRect(0, 10, 5, 5, kBlueColour);
    EXPECT_TRUE(near(canvas.at(2, 12), kBlue));
    // The rectangle covers y from 10 to 15. With a flipped axis it would land at -15 to -10 and
    // paint this point.
    EXPECT_TRUE(near(canvas.at(2, -12), kWhite));
}

TEST(IOSQuartzContextTest, FiguresFillByTheNonZeroRule) {
    Canvas canvas;
    // Two nested squares of the same orientation in one figure: non-zero fills the inner one too.
    shapes::Figure f = squareFigure(-20, -20, 20, 20, kRedColour);
    auto& path = f.mutablePath();
    // The inner square runs in the same direction as the outer one, so its winding number is 2. An
    // even-odd fill would leave it white.
    path.moveTo({-5, -5});
    path.lineTo({5, -5});
    path.lineTo({5, 5});
    path.lineTo({-5, 5});
    canvas.context.draw(f);
    EXPECT_TRUE(near(canvas.at(0, 0), kRed));
    EXPECT_TRUE(near(canvas.at(-15, 0), kRed));
    EXPECT_TRUE(near(canvas.at(-25, 0), kWhite));
}

TEST(IOSQuartzContextTest, CubicCurvesFollowTheirControlPoints) {
    Canvas canvas;
    shapes::Figure f;
    f.mutablePaint().makeFill(kRedColour);
    auto& path = f.mutablePath();
    path.moveTo({-20, 0});
    path.curveTo({-20, 40}, {20, 40}, {20, 0});  // peaks at y = 30
    canvas.context.draw(f);
    // At its middle the curve is 3/4 of the control points' height, 0.75 * 40 = 30. Following the
    // control polygon instead would reach 40 and paint the probe at 32.
    EXPECT_TRUE(near(canvas.at(0, 28), kRed));
    EXPECT_TRUE(near(canvas.at(0, 32), kWhite));
    EXPECT_TRUE(near(canvas.at(0, -2), kWhite));
}

TEST(IOSQuartzContextTest, StrokesHaveRoundCapsAndJoins) {
    Canvas canvas;
    shapes::Figure f = polygon({{-20, 0}, {20, 0}}, false);
    f.mutablePaint().makeStroke(kRedColour, 10);
    canvas.context.draw(f);
    EXPECT_TRUE(near(canvas.at(0, 4), kRed));
    // The pixel spans x 23 to 24 and y 0 to 1, so its farthest corner is about 4.1 from the end
    // point, inside the cap's radius of 5.
    EXPECT_TRUE(near(canvas.at(23, 0), kRed));     // the cap reaches 5 beyond the end
    EXPECT_TRUE(near(canvas.at(24, 4), kWhite));   // but is round: a square cap would cover this
    EXPECT_TRUE(near(canvas.at(0, 7), kWhite));

    Canvas joined;
    shapes::Figure corner = polygon({{-20, 0}, {0, 0}, {0, 20}}, false);
    corner.mutablePaint().makeStroke(kRedColour, 10);
    joined.context.draw(corner);
    // Neither segment's own band reaches this quadrant, so only the join can paint it.
    EXPECT_TRUE(near(joined.at(2, -2), kRed));
    // This pixel's nearest corner to the joint is (4, -4), about 5.7 away and so beyond the radius
    // of 5. A miter would extend to (5, -5).
    EXPECT_TRUE(near(joined.at(4.3f, -4.3f), kWhite));  // a miter join would fill the corner
}

TEST(IOSQuartzContextTest, SinglePointCurvesDrawNothingTwoPointsOneLine) {
    Canvas canvas;
    shapes::Figure single;
    single.mutablePath().moveTo({0, 0});
    single.mutablePaint().makeStroke(kRedColour, 10);
    // Round caps could turn a lone point into a dot 10 wide, and the white pixel shows that none
    // is painted.
    canvas.context.draw(single);
    EXPECT_TRUE(near(canvas.at(0, 0), kWhite));

    shapes::Figure line = polygon({{-10, 0}, {10, 0}}, false);
    line.mutablePaint().makeStroke(kRedColour, 4);
    canvas.context.draw(line);
    // The same pixel turns red now, so the earlier white came from the single point and not from a
    // probe in the wrong place.
    EXPECT_TRUE(near(canvas.at(0, 0), kRed));
    EXPECT_TRUE(near(canvas.at(0, 3), kWhite));
}

TEST(IOSQuartzContextTest, AnEraserClearsOnlyInsideItsLayer) {
    Canvas canvas;
    canvas.context.fillRect(-40, -40, 80, 80, kRedColour);  // below the layer
    canvas.context.beginLayer(1);
    canvas.context.draw(squareFigure(-30, -30, 30, 30, kBlueColour));
    // The eraser reaches past both the blue square and the red one below, so the probes can tell
    // apart erased layer, untouched red and bare canvas.
    shapes::Figure eraser = polygon({{0, -45}, {45, -45}, {45, 45}, {0, 45}});
    eraser.mutablePaint().makeEraser(0);
    canvas.context.draw(eraser);
    // The layer's own blue is gone where the eraser went; what lies below shows through.
    canvas.context.endLayer();
    // This small square lies on the red, within the area the eraser covered. A clear blend still
    // in force would cut a hole here instead of painting blue.
    canvas.context.draw(squareFigure(-2, 35, 2, 37, kBlueColour));  // normal blending again after the layer

    EXPECT_TRUE(near(canvas.at(-10, 0), kBlue));
    EXPECT_TRUE(near(canvas.at(10, 0), kRed));   // blue erased, red below kept
    EXPECT_TRUE(near(canvas.at(35, 35), kRed));  // eraser outside the blue: nothing below is cleared
    EXPECT_TRUE(near(canvas.at(43, 43), kWhite));
    EXPECT_TRUE(near(canvas.at(0, 36), kBlue));
}

TEST(IOSQuartzContextTest, LayerAlphaAppliesToTheLayerAsAWhole) {
    Canvas canvas;
    canvas.context.beginLayer(0.5f);
    canvas.context.draw(squareFigure(-20, -20, 20, 20, kRedColour));
    canvas.context.draw(squareFigure(-10, -10, 10, 10, kRedColour));  // overlapping: not darker
    canvas.context.endLayer();
    EXPECT_TRUE(near(canvas.at(15, 0), Rgba{255, 128, 128, 255}, 2)) << describe(canvas.at(15, 0));
    // Half red over white is (255, 128, 128). If each figure were blended on its own, the overlap
    // would keep only a quarter of the white and read about (255, 64, 64).
    EXPECT_TRUE(near(canvas.at(0, 0), Rgba{255, 128, 128, 255}, 2)) << describe(canvas.at(0, 0));
}

TEST(IOSQuartzContextTest, ALayersAlphaEndsWithTheLayer) {
    Canvas canvas;
    canvas.context.beginLayer(0.5f);
    canvas.context.draw(squareFigure(-20, -20, 0, 0, kRedColour));
    canvas.context.endLayer();
    canvas.context.draw(squareFigure(10, 10, 20, 20, kBlueColour));  // at the same level, after the layer
    canvas.context.fillRect(-20, 10, 10, 10, kRedColour);
    EXPECT_TRUE(near(canvas.at(-10, -10), Rgba{255, 128, 128, 255}, 2));
    // Half alpha left over from the layer would give about (128, 128, 255) here.
    EXPECT_TRUE(near(canvas.at(15, 15), kBlue)) << describe(canvas.at(15, 15));
    EXPECT_TRUE(near(canvas.at(-15, 15), kRed)) << describe(canvas.at(-15, 15));
}

TEST(IOSQuartzContextTest, TheClearBlendStaysWithTheEraser) {
    const shapes::Image image = shapes::IOSUIImageProvider::createFromFile(writePicture("g.png", 10, 10, kGreen, kGreen));
    Canvas canvas;
    canvas.context.beginLayer(1);
    canvas.context.draw(squareFigure(-40, -40, 40, 40, kRedColour));
    shapes::Figure eraser = polygon({{-30, -30}, {30, -30}, {30, 30}, {-30, 30}});
    eraser.mutablePaint().makeEraser(0);
    canvas.context.draw(eraser);
    // The rectangle and the image are drawn in the same layer and inside the erased area, so they
    // show up only if the eraser's blend ended with its own figure.
    canvas.context.fillRect(-20, -20, 10, 10, kBlueColour);
    canvas.context.draw(image, geom::Affinity<float>::translation(5, 5), 1);
    canvas.context.endLayer();
    // The eraser removed the red here and nothing was drawn below the layer, so the white of the
    // bitmap shows.
    EXPECT_TRUE(near(canvas.at(0, 0), kWhite));
    EXPECT_TRUE(near(canvas.at(35, 0), kRed));
    EXPECT_TRUE(near(canvas.at(-15, -15), kBlue)) << describe(canvas.at(-15, -15));
    EXPECT_TRUE(near(canvas.at(10, 10), kGreen)) << describe(canvas.at(10, 10));
}

TEST(IOSQuartzContextTest, MatricesNestAndPop) {
    Canvas canvas;
    canvas.context.pushMatrix(geom::Affinity<float>::translation(20, 0));
    canvas.context.pushMatrix(geom::Affinity<float>::scaling(2, 2));
    // The matrix pushed last applies first: (5, 5) is doubled to (10, 10) and then moved to (30,
    // 10). In the other order the square would start at x = 40.
    canvas.context.draw(squareFigure(0, 0, 5, 5, kRedColour));  // (20, 30) x (0, 10)
    canvas.context.popMatrix();
    // One pop removes only the scaling, so the translation by 20 still holds.
    canvas.context.draw(squareFigure(0, -10, 5, -5, kBlueColour));  // (20, 25) x (-10, -5)
    canvas.context.popMatrix();
    canvas.context.draw(squareFigure(-10, -10, -5, -5, kBlueColour));
    EXPECT_TRUE(near(canvas.at(28, 8), kRed));
    EXPECT_TRUE(near(canvas.at(22, -7), kBlue));
    EXPECT_TRUE(near(canvas.at(-7, -7), kBlue));
    EXPECT_TRUE(near(canvas.at(3, 3), kWhite));
}

TEST(IOSQuartzContextTest, ImagesAreDrawnUprightWithTheirAlpha) {
    const shapes::Image image = shapes::IOSUIImageProvider::createFromFile(writePicture("tb.png", 20, 20, kRed, kBlue));
    Canvas canvas;
    canvas.context.draw(image, geom::Affinity<float>::translation(-30, -10), 1);
    // The second copy covers x from 10 to 30 at half alpha, so over white its red reads (255, 128,
    // 128) and its blue (128, 128, 255).
    canvas.context.draw(image, geom::Affinity<float>::translation(10, -10), 0.5f);
    EXPECT_TRUE(near(canvas.at(-20, 5), kRed));   // the picture's top half is at the top
    EXPECT_TRUE(near(canvas.at(-20, -5), kBlue));
    EXPECT_TRUE(near(canvas.at(20, 5), Rgba{255, 128, 128, 255}, 2)) << describe(canvas.at(20, 5));
    EXPECT_TRUE(near(canvas.at(20, -5), Rgba{128, 128, 255, 255}, 2)) << describe(canvas.at(20, -5));
    EXPECT_TRUE(near(canvas.at(0, 0), kWhite));
    // The image's alpha leaves the state as it was.
    canvas.context.draw(squareFigure(-2, 20, 2, 24, kRedColour));
    EXPECT_TRUE(near(canvas.at(0, 22), kRed));
}

TEST(IOSQuartzContextTest, ContextWithoutACGContextDrawsNothingAndLeavesNoStateBehind) {
    Canvas canvas;
    // Declared before the context that receives its address, so it is destroyed after it.
    IOSQuartzContext::Cache cache;
    IOSQuartzContext detached(nullptr, &cache);
    const shapes::Image image =
        shapes::IOSUIImageProvider::createFromFile(writePicture("detached.png", 20, 20, kRed, kBlue));
    detached.pushMatrix(geom::Affinity<float>::translation(30, 30));
    detached.beginLayer(0.5f);
    detached.draw(squareFigure(0, 0, 10, 10, kRedColour));
    detached.draw(image, geom::Affinity<float>::translation(-30, -10), 1);
    detached.fillRect(-40, -40, 10, 10, kBlueColour);
    detached.strokeRect(-40, 30, 10, 10, 2, kBlueColour);
    detached.endLayer();
    detached.popMatrix();
    EXPECT_EQ(cache.texture(), nullptr) << "no texture is made for an image that is not drawn";

    // Given a context later, it draws where that context stands: nothing begun before carries over.
    detached.setContext(canvas.context.context());
    detached.draw(squareFigure(0, 0, 10, 10, kRedColour));
    // Pure red at the untranslated place shows that neither the pushed matrix nor the layer's half
    // alpha was kept.
    EXPECT_TRUE(near(canvas.at(5, 5), kRed)) << describe(canvas.at(5, 5));
    // The point (35, 35) is where the first figure would appear if the translation by 30 had been
    // kept, and (-20, 5) is inside the image's place without that translation.
    for (auto [x, y] : {std::pair{35.f, 35.f}, {-20.f, 5.f}, {-35.f, -35.f}, {-35.f, 31.f}})
        EXPECT_TRUE(near(canvas.at(x, y), kWhite)) << x << ", " << y << ": " << describe(canvas.at(x, y));
}

TEST(IOSQuartzContextCacheTest, MarksAreHandedOutLowestFirst) {
    IOSQuartzContext::Cache cache;
    std::vector<unsigned> marks;
    for (int i = 0; i < 4; ++i) marks.push_back(cache.acquireMark());
    // Each mark is a single bit, so the marks of several users can be combined in one unsigned
    // value.
    EXPECT_EQ(marks, (std::vector<unsigned>{1, 2, 4, 8}));
    cache.releaseMark(4);
    // With 1, 2 and 8 still taken, the released 4 is the lowest free bit and is handed out next.
    EXPECT_EQ(cache.acquireMark(), 4u);
    // Four marks are out already, so these 28 use up the 32 bits. After that 0 means that no mark
    // is left.
    for (int i = 4; i < 32; ++i) EXPECT_NE(cache.acquireMark(), 0u) << i;
    EXPECT_EQ(cache.acquireMark(), 0u);  // the 33rd
}

TEST(IOSQuartzContextCacheTest, KeepsOneTextureUntilEveryUserRedrewWithoutIt) {
    const shapes::Image first = shapes::IOSUIImageProvider::createFromFile(writePicture("a.png", 8, 8, kRed, kRed));
    const shapes::Image second = shapes::IOSUIImageProvider::createFromFile(writePicture("b.png", 8, 8, kBlue, kBlue));
    IOSQuartzContext::Cache cache;
    const unsigned layerA = cache.acquireMark(), layerB = cache.acquireMark();

    Canvas canvas;
    canvas.context.setCache(&cache);
    // Images drawn between beginMarking and endMarking are recorded as used by this mark.
    cache.beginMarking(layerA);
    canvas.context.draw(first, geom::Affinity<float>::identity(), 1);
    const cg::ImagePtr texture = cache.texture();
    ASSERT_TRUE(texture);
    canvas.context.draw(first, geom::Affinity<float>::translation(-20, 0), 1);
    EXPECT_EQ(cache.texture(), texture);  // the same image makes one texture
    cache.endMarking();
    EXPECT_EQ(cache.texturekey(), unsigned(first.provider()->uid()));
    EXPECT_TRUE(near(canvas.at(4, 4), kRed));
    EXPECT_TRUE(near(canvas.at(-16, 4), kRed));

    cache.beginMarking(layerB);
    canvas.context.draw(first, geom::Affinity<float>::identity(), 1);
    cache.endMarking();
    // The second user added its bit to the first one's and did not replace it, so the texture now
    // has two users.
    EXPECT_EQ(cache.marks(), layerA | layerB);

    // Layer A redraws without the image: B still uses it.
    cache.beginMarking(layerA);
    // An empty bracket is how a user reports a redraw that no longer needs the image. Only A's
    // claim is dropped.
    cache.endMarking();
    EXPECT_EQ(cache.texture(), texture);
    // B redraws with another image, which replaces the texture.
    cache.beginMarking(layerB);
    canvas.context.draw(second, geom::Affinity<float>::translation(20, 20), 1);
    EXPECT_NE(cache.texture(), texture);
    EXPECT_EQ(cache.texturekey(), unsigned(second.provider()->uid()));
    cache.endMarking();
    EXPECT_TRUE(near(canvas.at(24, 24), kBlue));
    // Its last user redraws without it: freed at the end of that redraw.
    cache.beginMarking(layerB);
    // The texture must survive until the bracket ends, because the redraw may still draw the image
    // before then.
    EXPECT_TRUE(cache.texture());
    cache.endMarking();
    EXPECT_FALSE(cache.texture());
    // A key of 0 goes with having no texture, and a current mark of 0 with being outside any
    // bracket.
    EXPECT_EQ(cache.texturekey(), 0u);
    EXPECT_EQ(cache.current(), 0u);
}

}  // namespace
}  // namespace renderer
