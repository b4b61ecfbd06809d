/*
 * Drives a StrokeBuilder through whole strokes on a group and checks the preview shown while
 * samples arrive, what the end of the stroke leaves behind, and the damage reported on the way. A
 * stroke runs beginBrush or beginEraser, then addSample, optionally finishSamples, and last
 * endStroke or cancelStroke; some tests make these calls late or with the preview gone. Expected
 * boxes are mostly plain geometry, the sampled line widened by half the stroke width. The
 * randomized test instead feeds the same samples to a second outline and compares the two.
 */
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/inputfilters/dyna_draw_point_stream.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/variable_stroke_builder.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Color = geom::Vector<4, float>;

// Hears every Changing of the collective's members, with its damage box.
class DamageLog {
public:
    // A log hears changes from its construction on, so a test can draw its setup first and start
    // logging afterwards.
    explicit DamageLog(const graphics::Collective& c) { c.addEventListener(*this, &DamageLog::onChanging); }
    void onChanging(const graphics::Changing& e) { boxes.push_back(e.bounds); }
    std::vector<geom::Box<float>> boxes;
};

class StrokeBuilderTest : public ::testing::Test {
protected:
    StrokeBuilderTest() {
        // The sixth argument is the taper. At 0 the ends keep their full width, so expected boxes
        // are the end samples plus or minus half the width.
        builder.setFittingParameters(4, 0.5f, 0, 4, false, 0, false, true);
    }
    // Null when the last child is another kind of graphic, such as an image.
    graphics::FigureGraphic* last() { return dynamic_cast<graphics::FigureGraphic*>(group->getLastChild()); }

    // Leaves the stroke open, so the caller chooses between endStroke and cancelStroke. With 10
    // samples from x = 0 to 100 the points lie at 0, 10, 20 and so on to 100, which is eleven
    // points counting the one that begins the stroke.
    void drawLine(Vec2 from, Vec2 to, int samples, float width = 4) {
        builder.beginBrush(*group, from, Color(1.0, 0.0, 0.0, 1.0), width, Vec2(1, 1), 0);
        for (int i = 1; i <= samples; ++i) builder.addSample(*group, from + (to - from) * (float(i) / samples), width);
    }

    // Declared before group, whose initializer takes its address; members are destroyed in reverse
    // order, so it also outlives the fixture's hold on the group.
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    StrokeBuilder builder;
};

TEST_F(StrokeBuilderTest, BrushStrokeGrowsAPreviewAndCommitsOneFilledFigure) {
    drawLine(Vec2(0, 0), Vec2(100, 0), 10);
    ASSERT_EQ(group->numChildren(), 1u);
    ASSERT_NE(last(), nullptr);
    EXPECT_EQ(builder.type(), 1);
    const shapes::Figure& preview = last()->figure();
    EXPECT_TRUE(preview.paint().fill);
    EXPECT_FALSE(preview.paint().eraser);
    EXPECT_EQ(preview.paint().color, Color(1.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(preview.paint().width, 4);
    // The dot from beginBrush plus ten line samples: 1 + 10 = 11.
    EXPECT_EQ(preview.path().size(), 11u);  // one outline per piece

    EXPECT_EQ(builder.endStroke(*group, 1), 1);
    ASSERT_EQ(group->numChildren(), 1u);
    const shapes::Figure& committed = last()->figure();
    // Committing replaces the eleven straight-edged outlines with one cubic outline in the same
    // child.
    ASSERT_EQ(committed.path().size(), 1u);
    EXPECT_EQ(committed.path()[0].degree, 3);
    EXPECT_TRUE(committed.paint().fill);
    geom::Box<float> box = committed.tightBounds();
    // Half of the width 4 is added at either end: 0 - 2 = -2 and 100 + 2 = 102. The tolerance
    // leaves room for the fitted curves.
    EXPECT_NEAR(box.x0, -2, 0.1);
    EXPECT_NEAR(box.x1, 102, 0.1);
    EXPECT_NEAR(box.y1 - box.y0, 4, 0.1);
}

// Widths are held to 0.5 through 512, with zero and negative ones raised to 0.5, and coordinates
// to plus or minus 31744.
TEST_F(StrokeBuilderTest, SamplesAreClamped) {
    struct Case {
        Vec2 point;
        float width;
        Vec2 clampedPoint;
        float clampedWidth;
    } cases[] = {
        {Vec2(1, 2), 0, Vec2(1, 2), 0.5f},
        {Vec2(1, 2), -3, Vec2(1, 2), 0.5f},
        {Vec2(1, 2), 1000, Vec2(1, 2), 512},
        {Vec2(40000, -40000), 3, Vec2(31744, -31744), 3},
    };
    for (const Case& c : cases) {
        builder.beginBrush(*group, c.point, Color(0.0, 0.0, 0.0, 1.0), c.width, Vec2(1, 1), 0);
        EXPECT_EQ(builder.paint().width, c.clampedWidth);
        // beginBrush alone already draws a dot, whose box shows both clamped values: for point (1,
        // 2) and width 0 it spans x from 0.75 to 1.25, so its centre is 1 and its extent 0.5.
        geom::Box<float> box = last()->figure().tightBounds();
        EXPECT_NEAR((box.x0 + box.x1) / 2, c.clampedPoint[0], 0.01);
        EXPECT_NEAR((box.y0 + box.y1) / 2, c.clampedPoint[1], 0.01);
        EXPECT_NEAR(box.x1 - box.x0, c.clampedWidth, 0.05);
        builder.cancelStroke(*group);
    }
    EXPECT_EQ(group->numChildren(), 0u);
}

// The type is 1 for a brush and 2 for an eraser. Beginning the brush after a cancelled eraser
// shows that the earlier type does not linger.
TEST_F(StrokeBuilderTest, TypeFollowsTheStrokeBegun) {
    builder.beginEraser(*group, Vec2(0, 0), 10);
    EXPECT_EQ(builder.type(), 2);
    EXPECT_TRUE(builder.paint().eraser);
    EXPECT_EQ(builder.paint().width, 10);
    builder.cancelStroke(*group);
    builder.beginBrush(*group, Vec2(0, 0), Color(0.0, 0.0, 0.0, 1.0), 3, Vec2(1, 0.5), 30);
    EXPECT_EQ(builder.type(), 1);
    builder.cancelStroke(*group);
}

TEST_F(StrokeBuilderTest, EachSampleDamagesOnlyTheNewPiece) {
    DamageLog log(collective);
    builder.beginBrush(*group, Vec2(0, 0), Color(0.0, 0.0, 0.0, 1.0), 2, Vec2(1, 1), 0);
    for (int i = 1; i <= 5; ++i) {
        // Drops the damage of the samples before, so that what follows belongs to this one alone.
        log.boxes.clear();
        builder.addSample(*group, Vec2(10.0f * i, 0), 2);
        ASSERT_EQ(log.boxes.size(), 1u);
        const geom::Box<float>& b = log.boxes[0];
        // The new piece runs from the previous sample to this one, widened by half of width 2. For
        // i = 3 that is 20 - 1 = 19 to 30 + 1 = 31; damage for the whole preview would start at -1
        // every time.
        EXPECT_NEAR(b.x0, 10.0f * (i - 1) - 1, 0.05);
        EXPECT_NEAR(b.x1, 10.0f * i + 1, 0.05);
    }
}

TEST_F(StrokeBuilderTest, CancelRemovesThePreview) {
    auto existing = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 5, 5), &collective);
    group->addChild(*existing);
    drawLine(Vec2(0, 0), Vec2(50, 50), 5);
    ASSERT_EQ(group->numChildren(), 2u);
    builder.cancelStroke(*group);
    ASSERT_EQ(group->numChildren(), 1u);
    // Compared by address: the child below the preview must be the same object, and its single
    // outline shows that no stroke piece was added to it.
    EXPECT_EQ(group->getLastChild(), existing.get());
    EXPECT_EQ(existing->figure().path().size(), 1u);
}

TEST_F(StrokeBuilderTest, SamplesAfterThePreviewWasRemovedDoNothing) {
    auto image = graphics::testing::imageGraphic(10, 10, &collective);
    drawLine(Vec2(0, 0), Vec2(10, 0), 2);
    // Takes the preview away without telling the builder and puts an image in its place as last
    // child. The calls that follow must notice that the last child is not their preview.
    group->removeLastChild();
    group->addChild(*image);
    builder.addSample(*group, Vec2(20, 0), 3);
    builder.finishSamples(*group, true);
    EXPECT_EQ(group->numChildren(), 1u);
    // An image as last child: nothing to commit.
    EXPECT_EQ(builder.endStroke(*group, 1), 0);
    EXPECT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(group->getLastChild(), image.get());
    // Cancelling normally removes the preview from the top of the group, so here it must not take
    // the image instead.
    builder.cancelStroke(*group);
    EXPECT_EQ(group->numChildren(), 1u);
}

TEST_F(StrokeBuilderTest, CallsAfterTheStrokeEndedLeaveEarlierStrokesAlone) {
    // Cubic smoothing keeps a provisional tail, which gives a late finishSamples something to
    // settle if the ended stroke left any state behind.
    builder.setInterpolator(PointSampleInterpolator::Cubic);
    drawLine(Vec2(0, 0), Vec2(40, 0), 4);
    ASSERT_EQ(builder.endStroke(*group, 1), 1);
    graphics::FigureGraphic* committed = last();
    // The copy shares its path record with the committed figure. If the addresses still match
    // later, nothing has written to the figure, which is a stronger check than equal contents.
    const shapes::Figure kept = committed->figure();

    // After a commit: the committed figure is the last child, and stays as it is.
    builder.addSample(*group, Vec2(80, 80), 4);
    builder.finishSamples(*group, true);
    EXPECT_EQ(builder.endStroke(*group, 1), 0);
    builder.cancelStroke(*group);
    ASSERT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(&committed->figure().path(), &kept.path());  // still the same record

    // After a cancel: the same.
    drawLine(Vec2(0, 50), Vec2(40, 50), 4);
    builder.cancelStroke(*group);
    builder.addSample(*group, Vec2(80, 80), 4);
    EXPECT_EQ(builder.endStroke(*group, 1), 0);
    builder.cancelStroke(*group);
    ASSERT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(last(), committed);
    EXPECT_EQ(&committed->figure().path(), &kept.path());  // still the same record
}

// No stroke was begun either, so the call has neither a preview nor samples to work with.
TEST_F(StrokeBuilderTest, EndStrokeOnAnEmptyGroupReturnsZero) { EXPECT_EQ(builder.endStroke(*group, 1), 0); }

TEST_F(StrokeBuilderTest, FinishSamplesTwiceDoesNothingTheSecondTime) {
    builder.setInterpolator(PointSampleInterpolator::Cubic);
    drawLine(Vec2(0, 0), Vec2(30, 30), 3);
    // Settles the provisional tail into the final curve, so the second call has nothing left to
    // replace.
    builder.finishSamples(*group, false);
    const shapes::Figure after = last()->figure();
    // Made after the first call, whose own damage is expected and would hide a change by the
    // second.
    DamageLog log(collective);
    builder.finishSamples(*group, false);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(&last()->figure().path(), &after.path());  // still the same record
}

TEST_F(StrokeBuilderTest, CubicInterpolatorLagsOneSampleBehindAProvisionalTail) {
    builder.setInterpolator(PointSampleInterpolator::Cubic);
    builder.beginBrush(*group, Vec2(0, 0), Color(0.0, 0.0, 0.0, 1.0), 2, Vec2(1, 1), 0);
    // The curve to a sample is settled when the next sample arrives; until then a tail stands in
    // for it. The outline counts are dot and tail (2), then dot, curve and tail (3), then dot and
    // two curves (3).
    builder.addSample(*group, Vec2(10, 0), 2);
    EXPECT_EQ(last()->figure().path().size(), 2u);  // the dot, then the tail out to (10, 0)
    EXPECT_NEAR(last()->figure().tightBounds().x1, 11, 0.05);
    builder.addSample(*group, Vec2(20, 5), 2);
    EXPECT_EQ(last()->figure().path().size(), 3u);  // the dot, the curve to (10, 0), the tail
    EXPECT_NEAR(last()->figure().tightBounds().x1, 21, 0.05);
    builder.finishSamples(*group, false);
    EXPECT_EQ(last()->figure().path().size(), 3u);  // the curve to (20, 5) took the tail's place
    EXPECT_EQ(builder.endStroke(*group, 1), 1);
}

TEST_F(StrokeBuilderTest, FilterDrainsTowardsTheLastSample) {
    auto* filter = new inputfilters::DynaDrawPointStream();
    filter->setParameters(inputfilters::DynaDrawPointStream::Plain, 4.0f, -1, 0, 0, 0.5f);
    builder.setFilteredPointStream(filter);
    // The filter is handed over as a raw pointer and not deleted by the test. A setter that freed
    // the installed filter before storing the new one would be left with a dangling pointer here.
    builder.setFilteredPointStream(filter);  // the same filter again stays installed
    drawLine(Vec2(0, 0), Vec2(100, 0), 4);
    // The heavy pen lags behind, but the preview's tail already reaches the pen.
    EXPECT_NEAR(last()->figure().tightBounds().x1, 102, 0.05);
    // Feeds the filter's remaining steps into the outline, so that the settled part reaches the
    // end without help from the tail.
    builder.finishSamples(*group, true);
    geom::Box<float> after = last()->figure().tightBounds();
    EXPECT_NEAR(after.x1, 102, 0.01);  // it ends on the last raw sample
    EXPECT_EQ(builder.endStroke(*group, 1), 1);
    EXPECT_NEAR(last()->figure().tightBounds().x1, 102, 0.1);
    builder.setFilteredPointStream(nullptr);
}

TEST_F(StrokeBuilderTest, BrushStrokeLeavesEarlierFiguresAlone) {
    auto existing = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 5, 5), &collective);
    group->addChild(*existing);
    // The line crosses the 5 by 5 square, so a commit that merged overlapping figures would show
    // up as one child instead of two.
    drawLine(Vec2(-10, -10), Vec2(10, 10), 4);
    EXPECT_EQ(builder.endStroke(*group, 2), 1);
    ASSERT_EQ(group->numChildren(), 2u);
    EXPECT_EQ(group->getFirstChild(), existing.get());
    EXPECT_FALSE(last()->figure().path().empty());
}

TEST_F(StrokeBuilderTest, BrushStrokeIsKeptWhenThePlanarMapFails) {
    // The planar map fails while this object lives. A brush stroke must still commit as a single
    // cubic outline with its full extent, unlike an eraser cut, which throws in that case.
    shapes::PlanarFailureScope failing;
    drawLine(Vec2(0, 0), Vec2(100, 0), 10);
    EXPECT_EQ(builder.endStroke(*group, 1), 1);
    ASSERT_EQ(group->numChildren(), 1u);
    const shapes::Figure& kept = last()->figure();
    ASSERT_EQ(kept.path().size(), 1u);
    EXPECT_EQ(kept.path()[0].degree, 3);
    EXPECT_EQ(kept.paint().color, Color(1.0, 0.0, 0.0, 1.0));
    EXPECT_NEAR(kept.tightBounds().x1, 102, 0.1);
}

TEST_F(StrokeBuilderTest, EraserCounts) {
    struct Case {
        const char* name;
        shapes::Figure figure;
        // Counts figures taken away plus pieces put in: a cut in two is 1 + 2 = 3, a figure wholly
        // erased is 1 + 0 = 1, and a miss is 0.
        int count;
        std::size_t figuresLeft;
    } cases[] = {
        {"touches none", graphics::testing::rectangle(200, 0, 300, 100), 0, 1},
        {"cuts one figure in two", graphics::testing::rectangle(0, 0, 100, 100), 3, 2},
        {"removes one", graphics::testing::rectangle(45, 45, 55, 55), 1, 0},
    };
    for (const Case& c : cases) {
        group = graphics::Group::create(&collective);
        auto target = graphics::testing::figureGraphic(c.figure, &collective);
        group->addChild(*target);
        // With width 30 the eraser clears x from 35 to 65 over the full height of the targets. The
        // 100-unit square therefore falls into 0 to 35 and 65 to 100, the square from 45 to 55
        // vanishes, and the one starting at x = 200 is out of reach.
        builder.beginEraser(*group, Vec2(50, -20), 30);
        builder.addSample(*group, Vec2(50, 120), 30);
        EXPECT_EQ(builder.endStroke(*group, 1), c.count) << c.name;
        EXPECT_EQ(group->numChildren(), c.figuresLeft) << c.name;
        // An untouched figure must remain the same object, not be swapped for an equal one.
        if (c.count == 0) { EXPECT_EQ(group->getLastChild(), target.get()) << c.name; }
    }
}

TEST_F(StrokeBuilderTest, EraserWalksPastImagesAndKeepsTheOrder) {
    auto below = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 100, 40), &collective);
    auto image = graphics::testing::imageGraphic(100, 100, &collective);
    auto above = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 60, 100, 100), &collective);
    auto apart = graphics::testing::figureGraphic(graphics::testing::rectangle(300, 0, 400, 100), &collective);
    group->addChild(*below);
    group->addChild(*image);
    group->addChild(*above);
    group->addChild(*apart);
    builder.beginEraser(*group, Vec2(50, -20), 30);
    builder.addSample(*group, Vec2(50, 120), 30);
    // Two figures are cut at 3 each, giving 6. The child count is also 6, but for another reason:
    // 2 pieces, the image, 2 pieces and the figure apart.
    EXPECT_EQ(builder.endStroke(*group, 1), 6);
    // The pieces of each cut figure stand where it stood.
    ASSERT_EQ(group->numChildren(), 6u);
    auto child = group->begin();
    // The lower figure ends at y = 40 and the upper one starts at y = 60, so bounds with a margin
    // of 1 tell which figure a piece came from.
    for (int i = 0; i < 2; ++i, ++child) EXPECT_LT(child->invalidationBounds().y1, 41) << i;
    EXPECT_EQ(&*child++, image.get());
    for (int i = 0; i < 2; ++i, ++child) EXPECT_GT(child->invalidationBounds().y0, 59) << i;
    EXPECT_EQ(&*child, apart.get());
}

// An eraser that cannot cut a figure it reaches fails the stroke, rather than reading as one that
// touched nothing, and leaves every figure as it was.
TEST_F(StrokeBuilderTest, EraserFailsAndLeavesFiguresWhenThePlanarMapFails) {
    auto target = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 100, 100), &collective);
    group->addChild(*target);
    // A copy that shares the target's record; sharing must survive the failed stroke, which proves
    // that the target was not written to.
    const shapes::Figure before = target->figure();
    shapes::PlanarFailureScope failing;
    builder.beginEraser(*group, Vec2(50, -20), 30);
    builder.addSample(*group, Vec2(50, 120), 30);
    EXPECT_THROW(builder.endStroke(*group, 1), std::runtime_error);
    ASSERT_EQ(group->numChildren(), 1u);
    EXPECT_EQ(group->getLastChild(), target.get());
    EXPECT_TRUE(target->figure().sharesRecordWith(before));
}

TEST_F(StrokeBuilderTest, EndStrokeWithAnImageOnTopChangesNothing) {
    drawLine(Vec2(0, 0), Vec2(50, 0), 4);
    auto image = graphics::testing::imageGraphic(10, 10, &collective);
    group->addChild(*image);
    // Made after the image is added, so the image's own damage is not counted.
    DamageLog log(collective);
    // The commit goes by the last child, which is now the image. The preview beneath it stays in
    // the group, hence two children below.
    EXPECT_EQ(builder.endStroke(*group, 1), 0);
    EXPECT_TRUE(log.boxes.empty());
    ASSERT_EQ(group->numChildren(), 2u);
    EXPECT_EQ(group->getLastChild(), image.get());
}

TEST_F(StrokeBuilderTest, TaperedDotCommits) {
    // The taper of 10 is longer than the stroke, which is a dot of no length. Tapering must not
    // shrink it away or keep it from being committed.
    builder.setFittingParameters(4, 0.5f, 0, 4, true, 10, true, true);
    builder.beginBrush(*group, Vec2(3, 3), Color(0.0, 0.0, 0.0, 1.0), 6, Vec2(1, 1), 0);
    EXPECT_EQ(builder.endStroke(*group, 1), 1);
    EXPECT_EQ(group->numChildren(), 1u);
}

// How far a point lies outside a preview's area (0 inside): the preview's outlines are polygons filled
// by the non-zero rule.
double distanceOutside(const shapes::Figure& figure, const Vec2& p) {
    int winding = 0;
    double nearest = 1e30;
    for (const shapes::Curve& outline : figure.path()) {
        // The arithmetic below treats the points as polygon corners, which holds only for degree
        // 1.
        EXPECT_EQ(outline.degree, 1);
        const auto& points = outline.points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The modulo joins the last point back to the first, closing the outline.
            const Vec2 a = points[i], b = points[(i + 1) % points.size()];
            const double abx = double(b[0]) - a[0], aby = double(b[1]) - a[1];
            const double apx = double(p[0]) - a[0], apy = double(p[1]) - a[1];
            const double len2 = abx * abx + aby * aby;
            // Clamping keeps the foot of the perpendicular on the edge. For an edge from (0, 0) to
            // (10, 0) and p = (12, 3), t is 1.2 cut to 1, and the distance is hypot(2, 3), about
            // 3.6. An edge of no length is measured from its start.
            const double t = len2 > 0 ? std::clamp((apx * abx + apy * aby) / len2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(apx - t * abx, apy - t * aby));
            const double cross = abx * apy - aby * apx;
            // An edge counts when p is level with its lower end but not its upper one, so a corner
            // shared by two edges is not counted twice and horizontal edges are skipped. In the
            // square (0, 0), (10, 0), (10, 10), (0, 10) with p = (5, 5), the right edge gives
            // cross = 50 and adds 1, the left edge also gives 50 and subtracts nothing, so the
            // winding is 1.
            if (a[1] <= p[1] && b[1] > p[1] && cross > 0) ++winding;
            if (a[1] > p[1] && b[1] <= p[1] && cross < 0) --winding;
        }
    }
    return winding != 0 ? 0 : nearest;
}

// The interpolator's output straight into an outline builder, as the stroke's smoothed outline: what
// the preview must come back to and what is committed, whatever the tail showed.
class SmoothedOutline : public PointSampleInterpolator::OutputReceiver {
public:
    // The interpolator gets this object as its receiver before brush_ is constructed, so the
    // overrides rely on nothing being delivered until begin() is called.
    SmoothedOutline(int interpolator, std::shared_ptr<const shapes::Paint::Brush> brush, float taper)
        : interpolator_(interpolator, *this), brush_(std::move(brush)) {
        // Apart from the taper, these must match the values given to the builder under test, or
        // the outlines would not agree point for point.
        outline_.setFittingParameters(4, 0.5f, 0, 4, false, taper, false, true);
    }
    PointSampleInterpolator& interpolator() { return interpolator_; }
    shapes::VariableStrokeBuilder& outline() { return outline_; }
    shapes::Figure figure;

    void moveTo(const PointSample& s) override {
        geom::Box<float> damage;
        outline_.moveTo(s.point, s.width, damage, brush_);
        // A moveTo starts a new stroke, so outlines from an earlier one are dropped before the dot
        // is added.
        figure.mutablePath().clear();
        outline_.strokePath(figure);
    }
    void lineTo(const PointSample& s) override {
        geom::Box<float> damage;
        // On false strokePath is skipped and the figure keeps the outlines it has. The damage box
        // is required by the call but not used here.
        if (outline_.lineTo(s.point, s.width, damage)) outline_.strokePath(figure);
    }
    void curveTo(const PointSample& s, const Vec2* points) override {
        geom::Box<float> damage;
        // points[0] is left out because the curve starts where the outline already ended; the
        // other three are its two control points and its end.
        if (outline_.curveTo(points[1], points[2], points[3], s.width, damage)) outline_.strokePath(figure);
    }

private:
    shapes::VariableStrokeBuilder outline_{shapes::kCoordinateLimits(), StrokeBuilder::kMinWidth};
    PointSampleInterpolator interpolator_;
    std::shared_ptr<const shapes::Paint::Brush> brush_;
};

// Returns a new filter that the caller must place with an owner. The builder and the comparison
// outline each need their own, since a filter carries the pen's state from sample to sample.
inputfilters::DynaDrawPointStream* heavyPen() {
    auto* filter = new inputfilters::DynaDrawPointStream();
    filter->setParameters(inputfilters::DynaDrawPointStream::Plain, 3.0f, -1, 0, 0, 0.5f);
    return filter;
}

// Whatever smoothing trails behind, every sample is under the preview as soon as it is added, each
// change of the preview damages where it drew, and once the samples are finished the preview is the
// smoothed outline exactly, so the committed stroke is the one smoothing alone gives.
TEST_F(StrokeBuilderTest, PreviewCoversTheNewestSampleAndReturnsToTheSmoothedOutline) {
    struct Case {
        const char* name;
        int interpolator;
        bool filtered;
        float taper;
        Vec2 nib;
        float angle;
    } cases[] = {
        {"straight pieces", PointSampleInterpolator::Linear, false, 0, Vec2(1, 1), 0},
        {"curves", PointSampleInterpolator::Cubic, false, 0, Vec2(1, 1), 0},
        {"curves, flat nib", PointSampleInterpolator::Cubic, false, 0, Vec2(1, 0.3f), 30},
        {"heavy pen", PointSampleInterpolator::Linear, true, 0, Vec2(1, 1), 0},
        {"heavy pen, curves", PointSampleInterpolator::Cubic, true, 0, Vec2(1, 1), 0},
        {"tapered curves", PointSampleInterpolator::Cubic, false, 12, Vec2(1, 1), 0},
        {"tapered heavy pen, curves", PointSampleInterpolator::Cubic, true, 30, Vec2(1, 0.5f), 45},
    };
    // A fixed seed repeats the same strokes on each run, so the stroke number in a failure's trace
    // can be found again.
    std::mt19937 random(17);
    DamageLog log(collective);
    for (const Case& c : cases) {
        for (int stroke = 0; stroke < 6; ++stroke) {
            SCOPED_TRACE(std::string(c.name) + ", stroke " + std::to_string(stroke));
            group = graphics::Group::create(&collective);
            builder.setInterpolator(c.interpolator);
            builder.setFilteredPointStream(c.filtered ? heavyPen() : nullptr);
            builder.setFittingParameters(4, 0.5f, 0, 4, false, c.taper, false, true);
            std::unique_ptr<inputfilters::DynaDrawPointStream> oracleFilter(c.filtered ? heavyPen() : nullptr);

            // A wandering pen: steps of 0 to 15 units (some repeat the place, some land on whole
            // numbers), turns up to a half turn, pressure changing as it goes.
            std::uniform_real_distribution<float> stepLength(0, 15), turn(-3.1f, 3.1f), width(1, 9);
            Vec2 p(std::round(stepLength(random) * 10), std::round(stepLength(random) * 10));
            float heading = turn(random), w = width(random);
            builder.beginBrush(*group, p, Color(0.0, 0.0, 1.0, 1.0), w, c.nib, c.angle);
            // Built after beginBrush, because it takes the brush the builder derived from the nib
            // and the angle.
            SmoothedOutline oracle(c.interpolator, builder.paint().brush, c.taper);
            oracle.figure.mutablePaint() = builder.paint();
            if (oracleFilter) {
                // The interpolator is given the filter's position and width, not the raw sample,
                // as smoothing comes after filtering.
                oracleFilter->begin(p, w, 0);
                oracle.interpolator().begin({oracleFilter->value(), oracleFilter->r()});
            } else {
                oracle.interpolator().begin({p, w});
            }
            // Strokes grow from 3 samples to 38, in steps of 7.
            const int samples = 3 + stroke * 7;
            for (int i = 0; i < samples; ++i) {
                heading += turn(random) / 3;
                float step = stepLength(random);
                // The samples at i = 3, 8, 13 and so on repeat the place before them. The random
                // step is drawn all the same, so the sequence of numbers does not shift.
                if (i % 5 == 3) step = 0;
                p = p + Vec2(std::round(step * std::cos(heading)), std::round(step * std::sin(heading)));
                // A width from 1 to 9 divided by 4 is 0.25 to 2.25; less 1.25, the change lies
                // between -1 and 1.
                w = std::clamp(w + width(random) / 4 - 1.25f, 1.0f, 9.0f);
                log.boxes.clear();
                builder.addSample(*group, p, w);
                if (oracleFilter) {
                    // Without a new filtered position there is nothing to pass to the
                    // interpolator.
                    if (oracleFilter->addPoint(p, w, 0))
                        oracle.interpolator().addSample({oracleFilter->value(), oracleFilter->r()});
                } else {
                    oracle.interpolator().addSample({p, w});
                }
                const shapes::Figure& preview = last()->figure();
                // Tested against the raw sample, which the filtered outline may not have reached
                // yet.
                EXPECT_LT(distanceOutside(preview, p), 0.01) << "sample " << i;
                geom::Box<float> damaged;
                // One sample can change the preview more than once, so the boxes are joined before
                // they are compared.
                for (const auto& box : log.boxes) damaged.add(box);
                const geom::Box<float> drawn = preview.tightBounds(), settled = oracle.figure.tightBounds();
                // Beyond what the smoothed outline holds, what was drawn lies inside that damage.
                if (drawn.x1 > settled.x1 + 0.01f) {
                    EXPECT_GE(damaged.x1, drawn.x1 - 0.01f) << "sample " << i;
                }
                if (drawn.x0 < settled.x0 - 0.01f) {
                    EXPECT_LE(damaged.x0, drawn.x0 + 0.01f) << "sample " << i;
                }
                if (drawn.y1 > settled.y1 + 0.01f) {
                    EXPECT_GE(damaged.y1, drawn.y1 - 0.01f) << "sample " << i;
                }
                if (drawn.y0 < settled.y0 - 0.01f) {
                    EXPECT_LE(damaged.y0, drawn.y0 + 0.01f) << "sample " << i;
                }
            }
            builder.finishSamples(*group, true);
            // The filter is drained before the interpolator ends, because end() settles the last
            // curve and the drained positions have to come before it.
            if (oracleFilter)
                while (oracleFilter->end(p, w, 0))
                    oracle.interpolator().addSample({oracleFilter->value(), oracleFilter->r()});
            oracle.interpolator().end();

            const shapes::Path& preview = last()->figure().path();
            // Stops the test on a mismatch, as the loop below indexes both paths with the same k.
            // The points are then compared exactly: both sides ran the same arithmetic on the same
            // input, so any trace of the tail shows.
            ASSERT_EQ(preview.size(), oracle.figure.path().size());
            for (std::size_t k = 0; k < preview.size(); ++k)
                EXPECT_EQ(preview[k].points, oracle.figure.path()[k].points) << "outline " << k;

            // Fitting rewrites the figure it is given, so it works on a copy, with the same second
            // argument that endStroke receives.
            shapes::Figure fitted = oracle.figure;
            oracle.outline().fitSamples(fitted, 1);
            ASSERT_EQ(builder.endStroke(*group, 1), 1);
            const geom::Box<float> committed = last()->figure().tightBounds(), expected = fitted.tightBounds();
            EXPECT_NEAR(committed.x0, expected.x0, 0.01);
            EXPECT_NEAR(committed.x1, expected.x1, 0.01);
            EXPECT_NEAR(committed.y0, expected.y0, 0.01);
            EXPECT_NEAR(committed.y1, expected.y1, 0.01);
        }
    }
    builder.setFilteredPointStream(nullptr);
}

}  // namespace
}  // namespace operators
