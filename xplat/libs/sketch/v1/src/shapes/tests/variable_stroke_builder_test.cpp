/*
 * Feeds strokes to the builder point by point and checks the recorded scales, distances, damage
 * boxes and outlines, then the single outline left by the final fit. The fixture supplies a
 * builder with minimum width 0.5 and the default brush, whose diameter is 10, so a width of 4 is a
 * scale of 0.4. Each test configures the builder first, because that sets the taper and resets the
 * scale range, then calls moveTo before any lineTo or curveTo. Where a figure is drawn along the
 * way, strokePath follows each added piece.
 */
#include "xplat/libs/sketch/v1/src/shapes/variable_stroke_builder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace shapes {
namespace {

using P = Curve::Point;

// Boxes control points, so for a cubic outline the result can be slightly larger than the curve
// itself.
geom::Box<float> boxOf(const Curve& c) {
    geom::Box<float> b;
    for (const P& p : c.points) b.add(p);
    return b;
}

class VariableStrokeBuilderTest : public ::testing::Test {
protected:
    VariableStrokeBuilderTest() : builder(kCoordinateLimits(), 0.5f) {}

    // Fixes the fit settings the tests do not vary. Call it before moveTo, which already uses the
    // taper for its first piece.
    void configure(float taper, bool postFit = false, bool fitWidths = false, bool toPreview = true) {
        builder.setFittingParameters(4, 0.5f, 0, 4, fitWidths, taper, postFit, toPreview);
    }

    VariableStrokeBuilder builder;
    std::shared_ptr<const Paint::Brush> brush = Paint::Brush::defaultBrush();
};

TEST_F(VariableStrokeBuilderTest, OneSampleStrokeSetsBothScaleBounds) {
    configure(0);
    // The starting range is inverted, so the first scale noted replaces both ends.
    EXPECT_EQ(builder.minScale(), FLT_MAX);
    EXPECT_EQ(builder.maxScale(), 1.1754944e-38f);
    geom::Box<float> damage;
    builder.moveTo(P(5, 5), 4, damage, brush);
    EXPECT_FLOAT_EQ(builder.minScale(), 0.4f);
    EXPECT_FLOAT_EQ(builder.maxScale(), 0.4f);
    EXPECT_FLOAT_EQ(builder.diameter(), 10);
    // The tip scale is a fraction of minimum width over diameter, 0.5 / 10 = 0.05; the expected
    // 0.0025 is one twentieth of that.
    EXPECT_FLOAT_EQ(builder.taperMinScale(), 0.0025f);
    ASSERT_EQ(builder.segments().size(), 1u);
    // The first piece is the nib itself at the point: width 4 around (5, 5).
    const geom::Box<float>& b = builder.segments()[0].bounds;
    EXPECT_NEAR(b.x0, 3, 0.1);
    EXPECT_NEAR(b.x1, 7, 0.1);
    // The damage box was empty before the call, so it must equal the piece's own box.
    EXPECT_EQ(damage, b);
}

TEST_F(VariableStrokeBuilderTest, EqualConsecutivePointsAddNothing) {
    configure(0);
    geom::Box<float> damage;
    builder.moveTo(P(1, 1), 2, damage, brush);
    geom::Box<float> second;
    EXPECT_FALSE(builder.lineTo(P(1, 1), 8, second));
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(builder.segments().size(), 1u);
    EXPECT_EQ(builder.samples().size(), 1u);
    // The repeated point is turned away before its width is noted: the maximum stays at 2 / 10 =
    // 0.2 instead of rising to 0.8.
    EXPECT_FLOAT_EQ(builder.maxScale(), 0.2f);
}

// The curve is about 0.0003 long, under the 0.001 below which curveTo drops a piece, so neither
// the segments nor the trajectory may grow.
TEST_F(VariableStrokeBuilderTest, TinyCubicAddsNothing) {
    configure(0);
    geom::Box<float> damage;
    builder.moveTo(P(1, 1), 2, damage, brush);
    geom::Box<float> second;
    EXPECT_FALSE(builder.curveTo(P(1.0001f, 1), P(1.0002f, 1), P(1.0003f, 1), 2, second));
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(builder.segments().size(), 1u);
    EXPECT_EQ(builder.trajectory().points.size(), 1u);
}

// The first line is a 3-4-5 triangle's long side, length 5, and the second adds 6, so the last
// piece runs from 5 to 11. Widths 2, 6 and 4 become scales 0.2, 0.6 and 0.4, and a piece starts at
// the scale where the one before it ended.
TEST_F(VariableStrokeBuilderTest, LinePieceRecordsDistancesAndScales) {
    configure(0);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 2, damage, brush);
    ASSERT_TRUE(builder.lineTo(P(3, 4), 6, damage));
    ASSERT_TRUE(builder.lineTo(P(3, 10), 4, damage));
    ASSERT_EQ(builder.segments().size(), 3u);
    const StrokeSegment& s = builder.segments()[2];
    EXPECT_EQ(s.index, 2);
    EXPECT_FLOAT_EQ(s.startDistance, 5);
    EXPECT_FLOAT_EQ(s.endDistance, 11);
    EXPECT_FLOAT_EQ(s.startScale, 0.6f);
    EXPECT_FLOAT_EQ(s.endScale, 0.4f);
    ASSERT_EQ(builder.samples().size(), 3u);
    EXPECT_FLOAT_EQ(builder.samples()[2].first, 11);
    EXPECT_FLOAT_EQ(builder.minScale(), 0.2f);
    EXPECT_FLOAT_EQ(builder.maxScale(), 0.6f);
}

TEST_F(VariableStrokeBuilderTest, WithoutTaperOnlyTheNewPieceIsSweptAndStroked) {
    configure(0);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 2, damage, brush);
    Figure figure;
    // Enters the starting dot. With no taper strokePath appends just the newest outline, so
    // leaving out this call or one in the loop would leave a gap in the path.
    builder.strokePath(figure);
    for (int i = 1; i <= 5; ++i) {
        geom::Box<float> step;
        ASSERT_TRUE(builder.lineTo(P(10.0f * i, 0), 2, step));
        // The damage is exactly the new piece: from the previous point to the new one, one unit
        // either side.
        EXPECT_NEAR(step.x0, 10.0f * (i - 1) - 1, 0.05);
        EXPECT_NEAR(step.x1, 10.0f * i + 1, 0.05);
        EXPECT_NEAR(step.y0, -1, 0.05);
        EXPECT_NEAR(step.y1, 1, 0.05);
        EXPECT_EQ(builder.firstToResweep(), 0);
        builder.strokePath(figure);
    }
    // The starting dot plus five lines.
    ASSERT_EQ(figure.path().size(), 6u);
    EXPECT_EQ(figure.path()[5], builder.segments()[5].outline);
    EXPECT_EQ(figure.path()[1], builder.segments()[1].outline);
}

// The zone is 10 + 10 * 0.2 / 2 = 11 and the start taper counts as settled from length 22. This
// stroke ends at 12, so its pieces are all swept again at each step.
TEST_F(VariableStrokeBuilderTest, ShortTaperedStrokeResweepsEveryPiece) {
    configure(10);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 2, damage, brush);
    Figure figure;
    builder.strokePath(figure);
    for (int i = 1; i <= 6; ++i) {
        geom::Box<float> step;
        ASSERT_TRUE(builder.lineTo(P(2.0f * i, 0), 2, step));
        EXPECT_EQ(builder.firstToResweep(), 0);
        // Every piece was swept again, so the damage reaches back to the start.
        EXPECT_LE(step.x0, 0.0f);
        builder.strokePath(figure);
        EXPECT_EQ(figure.path().size(), builder.segments().size());
        // strokePath has to replace the stale outlines as well as add the new one, so the figure
        // is compared with the segments piece by piece.
        for (std::size_t k = 0; k < builder.segments().size(); ++k)
            EXPECT_EQ(figure.path()[k], builder.segments()[k].outline);
    }
    // 12 long with a zone of 10.5: the tapers meet in the middle, so the middle is the widest
    // place and both ends come down to the tip.
    const auto& pieces = builder.segments();
    // Piece k runs from 2(k - 1) to 2k, so piece 3 ends at 6, the middle, while pieces 1 and 6
    // touch the two tips.
    float middle = boxOf(pieces[3].outline).height();
    EXPECT_LT(boxOf(pieces[1].outline).height(), middle);
    EXPECT_LT(boxOf(pieces[6].outline).height(), middle);
    EXPECT_LT(middle, 2.0f);
}

TEST_F(VariableStrokeBuilderTest, LongTaperedStrokeResweepsOnlyTheEndZone) {
    configure(5);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 2, damage, brush);
    for (int i = 1; i <= 40; ++i) {
        geom::Box<float> step;
        ASSERT_TRUE(builder.lineTo(P(1.0f * i, 0), 2, step));
        if (i > 20) {
            // Zone 5 + half the width 2 = 6: the pieces ending at i - 6 or later are in it (the piece
            // ending at k has index k), and two more before them are swept again.
            EXPECT_EQ(builder.firstToResweep(), i - 8) << i;
            // For i = 21 the first piece swept again is 13, which starts at 12; one unit of half
            // width takes its box to 11, that is i - 10.
            EXPECT_GE(step.x0, float(i) - 10);
        }
    }
}

TEST_F(VariableStrokeBuilderTest, TaperFactors) {
    configure(10);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 10, damage, brush);  // scale 1, zone 15
    Curve centre{1, {{0.0, 0.0}, {7.5, 0.0}, {15.0, 0.0}, {30.0, 0.0}, {45.0, 0.0}, {52.5, 0.0}, {60.0, 0.0}}};
    std::vector<float> widths(7, 1.0f);
    // The stroke is 60 long and its tapers 15, so they do not meet. At 7.5 a point is halfway up
    // the taper: 1 - 0.5^1.75 is about 0.70 of the way from tip to full scale. At 15 it has
    // reached full scale.
    builder.addTapers(centre, widths, 0, 60, 60, 15);
    const float tip = builder.taperMinScale();
    const float halfway = float(tip + (1 - tip) * (1 - std::pow(0.5, 1.75)));
    EXPECT_FLOAT_EQ(widths[0], tip);
    EXPECT_FLOAT_EQ(widths[1], halfway);
    EXPECT_FLOAT_EQ(widths[2], 1);
    EXPECT_FLOAT_EQ(widths[3], 1);
    EXPECT_FLOAT_EQ(widths[4], 1);
    EXPECT_FLOAT_EQ(widths[5], halfway);
    EXPECT_FLOAT_EQ(widths[6], tip);

    // Switched off: nothing changes.
    std::vector<float> untouched(7, 1.0f);
    builder.addTapers(centre, untouched, 0, 60, 60, 0);
    EXPECT_EQ(untouched, std::vector<float>(7, 1.0f));
}

// Half the stroke is 5 and the taper 15, so just a third of it fits. The middle reaches 1 -
// (2/3)^1.75, about 0.51 of the way from the tip to full scale. The end taper must leave that
// point alone, or it would be narrowed twice.
TEST_F(VariableStrokeBuilderTest, TapersOfAShortStrokeMeetBelowFullWidth) {
    configure(10);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 10, damage, brush);  // zone 15
    Curve centre{1, {{0.0, 0.0}, {5.0, 0.0}, {10.0, 0.0}}};
    std::vector<float> widths(3, 1.0f);
    builder.addTapers(centre, widths, 0, 10, 10, 15);
    const double r = 5.0 / 15;
    const float tip = builder.taperMinScale();
    // The middle point (h 5 = half the stroke) is reached by the start taper: m = r.
    const float middle = float(tip + (1 - tip) * (1 - std::pow(1 - r, 1.75)));
    EXPECT_FLOAT_EQ(widths[0], tip);
    EXPECT_FLOAT_EQ(widths[1], middle);
    EXPECT_FLOAT_EQ(widths[2], tip);
}

TEST_F(VariableStrokeBuilderTest, FinalFitRaisesThinWidthsToTheMinimum) {
    configure(0);
    geom::Box<float> damage;
    builder.moveTo(P(0, 0), 0.2f, damage, brush);
    ASSERT_TRUE(builder.lineTo(P(100, 0), 0.2f, damage));
    Figure figure;
    builder.strokePath(figure);
    builder.fitSamples(figure, 1);
    ASSERT_EQ(figure.path().size(), 1u);
    const Curve& outline = figure.path()[0];
    EXPECT_EQ(outline.degree, 3);
    EXPECT_EQ(outline.points.front(), outline.points.back());
    geom::Box<float> b = boxOf(outline);
    EXPECT_NEAR(b.y1 - b.y0, 0.5, 0.02);  // swept at scale 0.05, not 0.02
    EXPECT_NEAR(b.x0, -0.25, 0.02);
    EXPECT_NEAR(b.x1, 100.25, 0.02);
    // The fit uses up the preview pieces.
    EXPECT_TRUE(builder.segments().empty());
}

// Runs the eight combinations of the three switches on an arc of radius 20 that reaches angle 3,
// past the top at about 1.57. Widths go from 2 to 6, so the outline reaches at most 3 outside the
// arc, to about 23.
TEST_F(VariableStrokeBuilderTest, FinalFitOfACurvedTaperedStroke) {
    for (bool postFit : {false, true}) {
        for (bool fitWidths : {false, true}) {
            for (bool toPreview : {false, true}) {
                configure(8, postFit, fitWidths, toPreview);
                geom::Box<float> damage;
                builder.moveTo(P(0, 0), 2, damage, brush);
                for (int i = 1; i <= 30; ++i) {
                    float a = 0.1f * i;
                    builder.curveTo(P(20 * std::cos(a - 0.05f), 20 * std::sin(a - 0.05f)),
                                    P(20 * std::cos(a - 0.02f), 20 * std::sin(a - 0.02f)),
                                    P(20 * std::cos(a), 20 * std::sin(a)), 2.0f + float(i % 5), damage);
                }
                Figure figure;
                builder.strokePath(figure);
                builder.fitSamples(figure, 1);
                ASSERT_EQ(figure.path().size(), 1u);
                const Curve& outline = figure.path()[0];
                EXPECT_EQ(outline.degree, 3);
                // A closed chain of cubics has 3n + 1 points.
                EXPECT_EQ((outline.points.size() - 1) % 3, 0u);
                geom::Box<float> b = boxOf(outline);
                EXPECT_GT(b.x1, 19);
                EXPECT_LT(b.x1, 24);
                EXPECT_GT(b.y1, 19);
            }
        }
    }
}

// A single point must still give an outline, with and without a taper. The final fit tapers from
// two widths up, so a lone dot is not shrunk to the tip scale.
TEST_F(VariableStrokeBuilderTest, FinalFitOfADot) {
    for (float taper : {0.0f, 5.0f}) {
        configure(taper);
        geom::Box<float> damage;
        builder.moveTo(P(7, 7), 4, damage, brush);
        Figure figure;
        builder.strokePath(figure);
        builder.fitSamples(figure, 1);
        ASSERT_EQ(figure.path().size(), 1u);
        EXPECT_EQ(figure.path()[0].degree, 3);
        EXPECT_FALSE(figure.path()[0].points.empty());
    }
}

}  // namespace
}  // namespace shapes

namespace shapes {
namespace {

TEST(VariableStrokeBuilderWidths, FewSamplesOfDifferentWidthFitTheirWidths) {
    // Two and three samples straddle the limit of three trajectory points below which the fits are
    // skipped. Rebuilding the trajectory from the preview can raise the point count above the
    // sample count, so the width fit can meet a graph of very few samples.
    for (int samples : {2, 3})
    for (bool toPreview : {false, true}) {
        VariableStrokeBuilder builder(kCoordinateLimits(), 0.5f);
        builder.setFittingParameters(4, 0.5f, 0, 4, true, 0, true, toPreview);
        geom::Box<float> damage;
        builder.moveTo(Curve::Point(0, 0), 2, damage, Paint::Brush::defaultBrush());
        builder.lineTo(Curve::Point(50, 0), 6, damage);
        if (samples == 3) builder.lineTo(Curve::Point(100, 0), 3, damage);
        Figure figure;
        // No strokePath call is needed first: the fit clears the figure's path and writes its own
        // outline.
        builder.fitSamples(figure, 1);
        ASSERT_EQ(figure.path().size(), 1u);
        EXPECT_EQ(figure.path()[0].degree, 3);
    }
}

}  // namespace
}  // namespace shapes
