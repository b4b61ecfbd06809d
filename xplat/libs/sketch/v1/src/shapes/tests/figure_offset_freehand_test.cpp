// Offsets of freehand strokes as the stroke builder fits and caps them, overlapping and apart, checked against
// the true offset of their filled area (offset_oracle.h). FREEHAND_OFFSET_FIGURES=n runs n figures instead of
// the suite's share, for a longer hunt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_oracle.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_offset.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_oracle_outlines.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"

namespace shapes {
namespace {

namespace oracle = offsetpath::oracle;
using P = Curve::Point;

Figure fillOf(const std::vector<Curve>& curves) {
    Figure f;
    f.mutablePaint().makeFill(geom::Vector<4, float>(0.2, 0.4, 0.6, 1.0));
    for (const Curve& c : curves) f.mutablePath().push_back(c);
    return f;
}

using testing::oracleOutlinesOf;

// What the offset may stray from the true offset at (x, y): its tolerance, what single-precision coordinates
// there can hold, and what flattening the input's cubics costs the oracle.
double Tolerance(float d, double x, double y) {
    return std::min(0.1, 0.05 * std::fabs(d)) + 4e-7 * (std::fabs(x) + std::fabs(y)) + 5e-3;
}

// The oracle's chords stray from the input's cubics, and from the result's, by a tenth of what the offset may.
constexpr double kChordShareOfTolerance = 0.1;

// The result's boundary points: a few on every cubic, and more on long bends, whose chords would otherwise cut
// off grid points the result holds (eight chords along a bend 54 long strayed 0.1 inwards).
std::vector<oracle::Ring> resultRingsOf(const Figure& result, double tolerance) {
    const double chordError = kChordShareOfTolerance * tolerance;
    return oracle::ringsOf(oracleOutlinesOf(result),
                           [chordError](const float* v) { return std::max(8, oracle::chordSteps(v, chordError)); });
}

struct Mismatch {
    double worst = 0;
    oracle::GridMismatch grid;
};

Mismatch Check(const Figure& input, float d, const Figure& result, double tolerance, int grid, bool boundary) {
    const auto in = oracle::flattenOutlines(oracleOutlinesOf(input), kChordShareOfTolerance * tolerance);
    const auto out = resultRingsOf(result, tolerance);
    return {boundary ? oracle::worstBoundaryError(in, out, d) : 0, oracle::compareOnGrid(in, out, d, tolerance, grid)};
}

int FiguresToRun(int share) {
    const char* n = std::getenv("FREEHAND_OFFSET_FIGURES");
    return n ? std::max(1, std::atoi(n)) : share;
}

// The hunt's figure i: a few strokes started close together so that they cross each other and themselves, or
// far apart; far from the origin too.
struct RandomFigure {
    explicit RandomFigure(int i)
        : origin(i % 4 == 3 ? 9000.0f : 0.0f, i % 4 == 3 ? -7000.0f : 0.0f),
          input(fillOf(testing::freehandOutlines(100 + i, 2 + i % 3, i % 3 == 2 ? 3000 : 60, origin))) {}
    geom::Vector<2, float> origin;
    Figure input;
};

// With `boundary`, every point of the result's boundary is checked as well.
void ExpectTrueOffset(const RandomFigure& figure, float d, bool boundary) {
    Figure result = figure.input;
    ASSERT_NO_THROW(result.offset(d));
    const double tolerance = Tolerance(d, figure.origin[0], figure.origin[1]);
    const Mismatch m = Check(figure.input, d, result, tolerance, 30, boundary);
    EXPECT_LE(m.worst, tolerance);
    EXPECT_EQ(m.grid.missing, 0);
    EXPECT_EQ(m.grid.extra, 0);
}

// Figures of the longer hunt, each by the distance that once showed a fault in it.
struct HuntCase {
    int figure;
    float d;
};

void ExpectTrueOffsets(std::initializer_list<HuntCase> cases) {
    for (const HuntCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "figure " << c.figure << " by " << c.d);
        ExpectTrueOffset(RandomFigure(c.figure), c.d, true);
    }
}

void OffsetRandomStrokes(int first, int figures, bool boundary) {
    for (int i = first; i < first + figures; ++i) {
        const RandomFigure figure(i);
        for (float d : {-5.0f, -1.0f, 0.01f, 1.0f, 5.0f, 10.0f}) {
            SCOPED_TRACE(::testing::Message() << "figure " << i << " by " << d);
            ExpectTrueOffset(figure, d, boundary);
        }
    }
}

// The two checks share the suite's figures between them, so that together they offset a few hundred distinct
// ones; FREEHAND_OFFSET_FIGURES gives each that many.
constexpr int kSuiteShare = 20;

TEST(FigureOffsetFreehand, RandomStrokesLoseAndGainNothing) {
    OffsetRandomStrokes(FiguresToRun(kSuiteShare), FiguresToRun(kSuiteShare), false);
}

// Other strokes' boundaries as well.
TEST(FigureOffsetFreehand, RandomStrokesHaveTheTrueBoundary) { OffsetRandomStrokes(0, FiguresToRun(kSuiteShare), true); }

// Figures of the longer hunt whose offsets once strayed, each by the distance that showed it: a tiny piece of
// the outline that doubles back between two reversals (figure 180: two bridges back to back through the source
// vertex left a slit as long as the distance), and the tip of a zero-width spike (figure 115: the bridge through
// the tip left out its round cap, a small hole 0.17 too large).
TEST(FigureOffsetFreehand, ReversalsOfTheOutlineAreGoneRound) { ExpectTrueOffsets({{180, 10}, {115, 5}}); }

// A hundred strokes in one figure, crowded (once a growth by 0.01 lost a quarter of their area) and far apart
// (once a growth by 2 or 5 made the planar map fail), against the true offset on a fine grid.
TEST(FigureOffsetFreehand, AHundredStrokesInOneFigure) {
    const struct {
        const char* name;
        float spread;
        std::vector<float> distances;
        bool boundary;  // apart, the grid is too coarse to see small strokes: their boundaries are checked
    } scenes[] = {{"crowded", 300, {0.01f, 5.0f}, false}, {"apart", 20000, {2.0f, 5.0f}, true}};
    for (const auto& scene : scenes) {
        const Figure input = fillOf(testing::freehandOutlines(7, 100, scene.spread, geom::Vector<2, float>(0, 0)));
        for (float d : scene.distances) {
            SCOPED_TRACE(::testing::Message() << scene.name << " by " << d);
            Figure result = input;
            ASSERT_NO_THROW(result.offset(d));
            const double tolerance = Tolerance(d, 0, 0);
            const Mismatch m = Check(input, d, result, tolerance, 240, scene.boundary);
            EXPECT_LE(m.worst, tolerance);
            EXPECT_EQ(m.grid.missing, 0);
            EXPECT_EQ(m.grid.extra, 0);
        }
    }
}

// Shrinks of the longer hunt whose raw offsets hold a piece that starts and ends on the same grid point at the
// foot of an edge of the planar map: the sweep took that edge for the left one of the two leaving the point
// and crashed (figure 627 by -5) or failed (figure 575).
TEST(FigureOffsetFreehand, PiecesOfNoLengthInTheRawOffsetAreSweptThrough) {
    ExpectTrueOffsets({{627, -5}, {575, -5}, {575, -1}});
}

// A shrink of the longer hunt whose boundary holds a cubic bent along 54 units (figure 3442 by -1): the check
// follows that bend closely enough not to cut off a grid point the shrink holds.
TEST(FigureOffsetFreehand, LongBendsOfTheResultAreFollowedClosely) { ExpectTrueOffsets({{3442, -1}}); }

// Three small closed cubics far apart, grown by the distances that once made the planar map fail.
TEST(FigureOffsetFreehand, DisjointSmallContoursAreGrownWithoutFailure) {
    auto cubic = [](std::initializer_list<P> points) {
        Curve c;
        c.degree = 3;
        c.points = points;
        return c;
    };
    const Figure input = fillOf(
        {cubic({P(6.015625f, 2997.7421875f), P(-63.60546875f, 2974.3046875f), P(-59.9453125f, 2977.265625f),
                P(-56.328125f, 2979.4921875f)}),
         cubic({P(609.41015625f, 4792.828125f), P(610.671875f, 4796.76953125f), P(610.35546875f, 4794.38671875f),
                P(610.33203125f, 4793.6875f), P(610.30859375f, 4792.984375f), P(611.4453125f, 4793.82421875f),
                P(609.41015625f, 4792.828125f)}),
         cubic({P(5400.328125f, 5400.80859375f), P(5401.16796875f, 5400.50390625f), P(5402.4140625f, 5401.015625f),
                P(5400.328125f, 5400.80859375f)})});
    for (float d : {0.01f, 1.0f, 2.0f, 5.0f, 10.0f}) {
        SCOPED_TRACE(::testing::Message() << "by " << d);
        Figure result = input;
        ASSERT_NO_THROW(result.offset(d));
        EXPECT_EQ(result.path().size(), 3u);
        // Each contour alone, so that the oracle's grid is fine enough for it.
        for (size_t k = 0; k < input.path().size(); ++k) {
            const Figure one = fillOf({input.path()[k]});
            Figure grown = one;
            grown.offset(d);
            const Mismatch m = Check(one, d, grown, Tolerance(d, 5400, 5400), 60, true);
            EXPECT_LE(m.worst, Tolerance(d, 5400, 5400)) << "contour " << k;
            EXPECT_EQ(m.grid.missing, 0) << "contour " << k;
            EXPECT_EQ(m.grid.extra, 0) << "contour " << k;
        }
    }
}

}  // namespace
}  // namespace shapes
