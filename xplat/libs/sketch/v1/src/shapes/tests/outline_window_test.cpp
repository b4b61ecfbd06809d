/*
 * Checks that an outline cut down to a window still winds as the whole one does at points inside
 * it. Random scenes are probed point by point, then hand-made shapes pin down which curves may be
 * dropped. Last, FigureEraser is run against a reference that enters the whole outline into the
 * map, and both must give the same pieces. The generators have fixed seeds and are shared between
 * steps, so adding or moving a draw changes every scene after it.
 */
#include "xplat/libs/sketch/v1/src/shapes/outline_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/erasure_tally.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_log.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using Box = geom::Box<float>;
using shapes::testing::FigureLog;
using shapes::testing::freehandOutlines;

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }
// The closing edge from the last corner to the first is left implicit. In this order of corners
// the inside winds +1.
Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
// Walking the points backwards flips the sign of the winding number, which makes a hole out of a
// ring's inner curve.
Curve reversed(Curve c) {
    std::reverse(c.points.begin(), c.points.end());
    return c;
}

Figure filled(std::vector<Curve> curves) {
    Figure f;
    f.mutablePaint().makeFill(geom::Vector<4, float>(0.2, 0.4, 0.6, 1.0));
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

// Windings add up over the curves: two nested outlines of the same direction give 2, and an
// outline with a reversed one inside it gives 0.
int winding(const std::vector<Curve>& curves, const Vec2& p) {
    int w = 0;
    for (const Curve& c : curves) w += c.windingNumber(p);
    return w;
}

// Random points inside the window (kept a hair off its border, where the detours run).
std::vector<Vec2> probes(std::mt19937& rng, const Box& w) {
    // For a window 40 wide the margin is 0.04 on each side.
    const float dx = 0.001f * w.width(), dy = 0.001f * w.height();
    std::uniform_real_distribution<float> ux(w.x0 + dx, w.x1 - dx), uy(w.y0 + dy, w.y1 - dy);
    std::vector<Vec2> out;
    for (int i = 0; i < 100; ++i) out.push_back({ux(rng), uy(rng)});
    return out;
}

// The outline of a random scene: freehand strokes crossing and holes where they loop.
std::vector<Curve> cleanedOutline(unsigned seed, int strokes, float spread) {
    const FigureEraser eraser(filled(freehandOutlines(seed, strokes, spread, Vec2(0, 0))));
    return eraser.curves();
}

TEST(OutlineWindow, WindsAsTheWholeOutlineInsideTheWindow) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // One to six strokes over a spread of 60 to 140; seed 12, for example, gives one stroke
        // and a spread of 100.
        const std::vector<Curve> outline = cleanedOutline(seed, 1 + int(seed % 6), 60 + 20 * float(seed % 5));
        ASSERT_FALSE(outline.empty()) << seed;
        // Built once per outline and then asked for eight windows, so one query must not disturb
        // the next. The same outline has to be handed to through() each time.
        const OutlineWindow window(outline);
        for (int w = 0; w < 8; ++w) {
            // Centres lie within 150 of the origin and half sizes run from 2 to 62, so windows can
            // fall inside strokes, across their edges or clear of them.
            const float cx = 300 * (unit(rng) - 0.5f), cy = 300 * (unit(rng) - 0.5f);
            const float hw = 2 + 60 * unit(rng), hh = 2 + 60 * unit(rng);
            const Box box(cx - hw, cx + hw, cy - hh, cy + hh);
            const std::vector<Curve> seen = window.through(outline, box);
            for (const Vec2& p : probes(rng, box))
                ASSERT_EQ(winding(seen, p), winding(outline, p))
                    << "seed " << seed << " window " << w << " at " << p[0] << "," << p[1];
        }
    }
}

TEST(OutlineWindow, KeepsPiecesNearTheWindowAndDropsTheRest) {
    // A long thin outline: a window on its middle keeps only a few of its pieces.
    const Curve band = rect(-1000, -5, 1000, 5);
    const OutlineWindow window({band});
    const std::vector<Curve> seen = window.through({band}, Box(-20, 20, -20, 20));
    ASSERT_EQ(seen.size(), 1u);
    // A bound rather than an exact count, leaving room for detours that join the kept pieces.
    EXPECT_LE(seen[0].points.size(), 12u);
    for (const Vec2& p : seen[0].points) {
        // Joins may run along the band out to its ends, but never above or below the window, whose
        // half height is 20.
        EXPECT_LE(std::fabs(p[0]), 1000);
        EXPECT_LE(std::fabs(p[1]), 20);
    }
    // A window holding it all gives it back as it is.
    EXPECT_EQ(window.through({band}, Box(-2000, 2000, -10, 10)), std::vector<Curve>{band});
}

// No edge crosses the window in these cases, so the winding is the same all over it and only the
// turns round it count. A curve beside it can go, but the ring keeps both curves although +1 and
// -1 cancel.
TEST(OutlineWindow, CurvesWhollyOutsideCountByTheirTurns) {
    const Box box(-10, 10, -10, 10);
    struct Case {
        const char* name;
        std::vector<Curve> outline;
        int inside;
        std::size_t curves;
    } cases[] = {
        {"around it", {rect(-100, -100, 100, 100)}, 1, 1},
        {"around it the other way", {reversed(rect(-100, -100, 100, 100))}, -1, 1},
        {"in the hole of a ring", {rect(-100, -100, 100, 100), reversed(rect(-50, -50, 50, 50))}, 0, 2},
        {"beside it", {rect(50, -100, 100, 100)}, 0, 0},
        {"around it twice", {rect(-100, -100, 100, 100), rect(-90, -90, 90, 90)}, 2, 2},
    };
    for (const Case& c : cases) {
        const std::vector<Curve> seen = OutlineWindow(c.outline).through(c.outline, box);
        EXPECT_EQ(seen.size(), c.curves) << c.name;
        EXPECT_EQ(winding(seen, Vec2(0.5f, 0.25f)), c.inside) << c.name;
        // A second point close to a corner catches a replacement curve that covers only the middle
        // of the window.
        EXPECT_EQ(winding(seen, Vec2(-9.5f, 9.75f)), c.inside) << c.name;
    }
}

// The eraser as it was before windows: the whole outline entered into every target's map.
bool applyWholeOutline(const FigureEraser& eraser, const Figure& target, std::vector<Figure>& remaining) {
    const Box t = target.tightBounds(), e = eraser.tightBounds();
    // The comparisons are strict, so boxes that merely touch go on to the map.
    if (std::max(e.x0, t.x0) > std::min(e.x1, t.x1) || std::max(e.y0, t.y0) > std::min(e.y1, t.y1)) return false;
    // The map's world has to hold both shapes, so the eraser's own box is widened by the target's.
    Box box = eraser.worldBox();
    box.add(t);
    PlanarWorld world(box);
    PlanarMap map(world);
    // The target carries bit 1 and the eraser bit 2, so a region marked 3 lies in both and one
    // marked 1 is target that the eraser leaves.
    map.addPath(target.path(), 1ul);
    map.addPath(eraser.curves(), 2ul);
    // With no region in both, the target is untouched, which counts as a miss. A target wholly
    // covered is a hit that leaves no figures.
    if (!map.hasMatches(PlanarMap::VisitEqual(3))) return false;
    Figure::VectorOutputVisitor collected(remaining, remaining.end(), 0, 0, 0);
    Figure::MapOutputVisitor::ConstantPaint paints(target.paint());
    Figure::MapOutputVisitor regions(collected, paints);
    map.visit(PlanarMap::VisitEqual(1), regions, false);
    return !map.failed();
}

// Many freehand strokes under a long freehand eraser, and squares on a lattice that share corners
// and edges with each other and with a square eraser: what each target becomes is what the whole
// outline made of it, piece for piece.
TEST(OutlineWindow, EraserCutsEveryTargetAsTheWholeOutlineDid) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    shapes::testing::ErasureTally tally;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::vector<Figure> targets;
        for (const Curve& c : freehandOutlines(100 + seed, 30, 400, Vec2(0, 0))) targets.push_back(filled({c}));
        for (int i = 0; i < 12; ++i) {
            // Corners fall on multiples of 20: a draw of 0.3 gives 2 * 20 - 80 = -40, which is
            // also an edge of the square eraser. Such shared edges are the hard case for the map.
            const float x = std::floor(8 * unit(rng)) * 20 - 80, y = std::floor(8 * unit(rng)) * 20 - 80;
            targets.push_back(filled({rect(x, y, x + 20, y + 20)}));
        }
        // A broad stroke across the scene, loops and all, or a lattice square.
        Figure eraserFigure = seed % 3 == 0 ? filled({rect(-40, -40, 40, 40)})
                                            : filled(freehandOutlines(seed, 3, 150, Vec2(0, 0)));
        // Only freehand erasers are broadened; offsetting the square, used for seed 3, would take
        // its edges off the lattice.
        if (seed % 3 != 0) eraserFigure.offset(12);
        const FigureEraser eraser(eraserFigure);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            std::vector<Figure> expected;
            const bool expectedHit = applyWholeOutline(eraser, targets[i], expected);
            FigureLog log;
            // The return value has to agree too, since a miss and a full erasure both leave no
            // figures in the log.
            ASSERT_EQ(eraser.apply(targets[i], log), expectedHit) << "seed " << seed << " target " << i;
            ASSERT_EQ(log.figures.size(), expected.size()) << "seed " << seed << " target " << i;
            // Compared by position, so the pieces must also come out in the same order.
            for (std::size_t f = 0; f < expected.size(); ++f)
                ASSERT_EQ(log.figures[f].path(), expected[f].path()) << "seed " << seed << " target " << i;
            tally.add(expectedHit, expected.size());
        }
    }
    // The scenes really cut, keep and remove figures.
    EXPECT_GT(tally.cut, 20) << tally.describe();
    // Without these floors the test would still pass if no eraser ever met a target.
    EXPECT_GT(tally.kept, 20) << tally.describe();
    EXPECT_GT(tally.removed, 2) << tally.describe();
}

}  // namespace
}  // namespace shapes
