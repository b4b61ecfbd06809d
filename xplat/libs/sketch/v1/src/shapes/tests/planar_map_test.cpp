/*
 * Checks that shapes entered in a planar map come back as regions with the right outline and
 * colour. A typical test makes a world around a box, enters paths in a map of that world, visits
 * the map with a recording visitor and compares the logged calls, colours and outlines with values
 * worked out by hand. A world has to exist before its map, and a failure is planted at the moment
 * a world is made, so a failure scope must already be alive by then. Boxes are written x0, x1, y0,
 * y1, whereas the rect helper takes x0, y0, x1, y1.
 */
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using Box = geom::Box<float>;

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

// Lists four corners without repeating the first, so the contour is left open and the tests rely
// on the map to close it.
Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// Everything a visit delivered: the calls in order and each region with its curves.
class RegionLog : public AnyPlanarMap::OutputVisitor {
public:
    // The colour stays the raw pointer the map hands out; compare it with convertColor or cast it
    // back to an integer.
    struct Region {
        void* colour;
        std::vector<Curve> curves;
    };

    void beginAtomicRegions() override { calls += "["; }
    // Opens the entry that later visitCurve calls fill, so it must come before any curve.
    void beginAtomicRegion(void* colour) override {
        calls += "(";
        regions.push_back({colour, {}});
    }
    // Copies the curve, so the log stays usable after the visit. Without an open region,
    // regions.back() would be undefined.
    void visitCurve(Curve& curve) override {
        calls += "c";
        regions.back().curves.push_back(curve);
    }
    void endAtomicRegion() override { calls += ")"; }
    void endAtomicRegions() override { calls += "]"; }

    // One character per call, which lets a single string comparison check both order and nesting:
    // "[(c)]" is one region with one curve, "[]" a visit that met no region.
    std::string calls;
    std::vector<Region> regions;
};

class AcceptNothing : public AnyPlanarMap::Predicate {
public:
    bool operator()(void*) const override { return false; }
};

// Boxes the control points, which is enough for straight-edged regions; a curved edge can lie well
// inside this box.
Box boundsOf(const std::vector<Curve>& curves) {
    Box box;
    for (const Curve& c : curves)
        for (const Vec2& p : c.points) box.add(p);
    return box;
}

// The tolerance allows for grid rounding: at the finest scale, 256, one grid step is 1/256, about
// 0.004.
void expectBox(const Box& actual, const Box& expected, const std::string& name) {
    EXPECT_NEAR(actual.x0, expected.x0, 0.01f) << name;
    EXPECT_NEAR(actual.x1, expected.x1, 0.01f) << name;
    EXPECT_NEAR(actual.y0, expected.y0, 0.01f) << name;
    EXPECT_NEAR(actual.y1, expected.y1, 0.01f) << name;
}

// Looks at the stored points alone, not at the curve between them, so it finds corners but would
// miss a point halfway along an edge.
bool passesThrough(const Curve& curve, const Vec2& p) {
    for (const Vec2& q : curve.points)
        if (std::abs(q[0] - p[0]) < 0.01f && std::abs(q[1] - p[1]) < 0.01f) return true;
    return false;
}

// The centre is the midpoint on each axis: (10 + 30) / 2 = 20 and (20 + 100) / 2 = 60.
TEST(PlanarMap, WorldIsCentredOnItsBox) {
    PlanarWorld world(Box(10, 30, 20, 100));
    EXPECT_EQ(world.cx(), 20);
    EXPECT_EQ(world.cy(), 60);
    EXPECT_FALSE(world.failed());
}

TEST(PlanarMap, HalfExtentIsHalfTheLongerSide) {
    // The grid scale is the largest power of two, at most 256, keeping the half extent in 22 bits.
    struct Case {
        const char* name;
        Box box;
        float scale;
    } cases[] = {
        {"small box", Box(10, 30, 20, 100), 256},
        {"square box", Box(0, 40000, 0, 40000), 128},
        {"wide box uses its width", Box(0, 40000, 0, 10), 128},
        {"tall box uses its height", Box(0, 10, 0, 40000), 128},
        {"the whole drawing space", Box(-32768, 32768, -32768, 32768), 64},
    };
    // A side of 40000 has half extent 20000: times 128 it is 2560000, below 2^22 = 4194304, but
    // times 256 it is 5120000, too large. The whole space has half extent 32768, and times 128
    // that is exactly 2^22, one too many, so its scale drops to 64.
    for (const Case& c : cases) {
        PlanarWorld world(c.box);
        EXPECT_EQ(world.world().gridScale(), c.scale) << c.name;
    }
}

// The box is deliberately off the origin: a result left relative to the centre (20, 60) would span
// -8 to 8 and -35 to 35 instead.
TEST(PlanarMap, RegionsComeBackInDrawingCoordinates) {
    PlanarWorld world(Box(10, 30, 20, 100));
    PlanarMap map(world);
    map.addPath({rect(12, 25, 28, 95)}, 1ul);
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    EXPECT_EQ(log.calls, "[(c)]");
    ASSERT_EQ(log.regions.size(), 1u);
    EXPECT_EQ(log.regions[0].colour, map.convertColor(1));
    expectBox(boundsOf(log.regions[0].curves), Box(12, 28, 25, 95), "rectangle");
}

TEST(PlanarMap, RectPathIsOneClosedCubicThroughItsCorners) {
    const Box box(-5, 15, 2, 9);
    PlanarWorld world(box);
    PlanarMap map(world);
    map.addRectPath(box, map.convertColor(1));
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    ASSERT_EQ(log.regions.size(), 1u);
    ASSERT_EQ(log.regions[0].curves.size(), 1u);
    const Curve& curve = log.regions[0].curves[0];
    EXPECT_EQ(curve.degree, 3);
    // Joined cubics share their end points, so n of them hold 3n + 1 points.
    EXPECT_EQ(curve.points.size() % 3, 1u);
    // Compared without a tolerance: the last point must repeat the first exactly for the contour
    // to be closed.
    EXPECT_EQ(curve.points.front(), curve.points.back());
    for (const Vec2& corner : {Vec2(-5, 2), Vec2(15, 2), Vec2(15, 9), Vec2(-5, 9)})
        EXPECT_TRUE(passesThrough(curve, corner)) << corner[0] << ", " << corner[1];
}

TEST(PlanarMap, CubicCurvesAndTransformsAreEntered) {
    // A lens of two arcs, entered shifted by (100, 50).
    const Curve lens{3, {{0.0, 0.0}, {5.0, 10.0}, {15.0, 10.0}, {20.0, 0.0}, {15.0, -10.0}, {5.0, -10.0}, {0.0, 0.0}}};
    PlanarWorld world(Box(90, 130, 30, 70));
    PlanarMap map(world);
    map.addPath({lens}, geom::Affinity<float>::translation(100, 50), 1ul);
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    ASSERT_EQ(log.regions.size(), 1u);
    // The exact box of the arcs: their control points lie further out.
    Figure figure;
    for (const Curve& c : log.regions[0].curves) figure.mutablePath().push_back(c);
    // Each arc has control heights 0, 10, 10, 0 and so peaks at 0.75 * 10 = 7.5, which after the
    // shift by 50 gives 42.5 and 57.5. The ends at x 0 and 20 move to 100 and 120.
    expectBox(figure.tightBounds(), Box(100, 120, 42.5f, 57.5f), "lens");
}

// The squares share the area from 5 to 10 on both axes, and there the colours combine as bits: 1 |
// 2 = 3. That makes three regions.
TEST(PlanarMap, OverlappingPathsGiveTheirCombinedColours) {
    PlanarWorld world(Box(0, 20, 0, 20));
    PlanarMap map(world);
    map.addPath({rect(0, 0, 10, 10)}, 1ul);
    map.addPath({rect(5, 5, 15, 15)}, 2ul);
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    std::vector<unsigned long> colours;
    for (const auto& r : log.regions) colours.push_back(reinterpret_cast<unsigned long>(r.colour));
    // Sorted because the order in which regions are delivered is not part of what is checked.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<unsigned long>{1, 2, 3}));
    EXPECT_TRUE(map.hasMatches(PlanarMap::VisitEqual(3)));
    EXPECT_FALSE(map.hasMatches(PlanarMap::VisitEqual(4)));
}

// Covers both a single point and a curve with no points. The outer begin and end calls still
// arrive, and such input must not put the map in its failed state.
TEST(PlanarMap, OnePointContourEnclosesNothing) {
    PlanarWorld world(Box(0, 10, 0, 10));
    PlanarMap map(world);
    map.addPath({polyline({{5, 5}})}, 1ul);
    map.addPath({Curve{1, {}}}, 1ul);
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    EXPECT_EQ(log.calls, "[]");
    EXPECT_FALSE(map.failed());
}

TEST(PlanarMap, RejectedRegionsAreNotHeardOf) {
    PlanarWorld world(Box(0, 20, 0, 20));
    PlanarMap map(world);
    map.addPath({rect(0, 0, 10, 10)}, 1ul);
    map.addPath({rect(5, 5, 15, 15)}, 2ul);
    RegionLog none;
    map.visit(AcceptNothing(), none, false);
    EXPECT_EQ(none.calls, "[]");
    EXPECT_FALSE(map.hasMatches(AcceptNothing()));
    RegionLog one;
    // VisitEqual compares the whole colour: the overlap has colour 3, which contains bit 2, yet it
    // is not reported.
    map.visit(PlanarMap::VisitEqual(2), one, false);
    EXPECT_EQ(one.calls, "[(c)]");
}

TEST(PlanarMap, ClearRegionsOnlyWhenAskedFor) {
    const Box box(0, 10, 0, 10);
    PlanarWorld world(box);
    for (bool withClear : {false, true}) {
        // A fresh map for each pass, so the second does not hold the first one's path; the world
        // can serve both.
        PlanarMap map(world);
        map.addNullPath(box);
        RegionLog log;
        map.visit(AnyPlanarMap::VisitAll(), log, withClear);
        EXPECT_EQ(log.calls, withClear ? "[(c)]" : "[]");
    }
}

TEST(PlanarMap, CopyOutputVisitorCopiesRegionByRegion) {
    const Box box(0, 50, 0, 10);
    PlanarWorld world(box);
    PlanarMap source(world);
    source.addPath({rect(0, 0, 10, 10)}, 1ul);
    source.addPath({rect(20, 0, 30, 10)}, 2ul);
    source.addPath({rect(40, 0, 50, 10)}, 4ul);
    PlanarMap target(world);
    // The copies take the one colour given here, 8, whatever colour they had in the source.
    AnyPlanarMap::CopyOutputVisitor copy(target, target.convertColor(8));
    source.visit(AnyPlanarMap::VisitAll(), copy, false);
    RegionLog log;
    target.visit(AnyPlanarMap::VisitAll(), log, false);
    ASSERT_EQ(log.regions.size(), 3u);
    std::vector<float> lefts;
    for (const auto& r : log.regions) {
        EXPECT_EQ(r.colour, target.convertColor(8));
        const Box b = boundsOf(r.curves);
        EXPECT_NEAR(b.x1 - b.x0, 10, 0.01f);
        lefts.push_back(b.x0);
    }
    // Region order is left open, so the left edges are sorted before being matched with 0, 20 and
    // 40.
    std::sort(lefts.begin(), lefts.end());
    EXPECT_NEAR(lefts[0], 0, 0.01f);
    EXPECT_NEAR(lefts[1], 20, 0.01f);
    EXPECT_NEAR(lefts[2], 40, 0.01f);
}

TEST(PlanarMap, CompositingMapConvertsColours) {
    const Box box(0, 20, 0, 20);
    CompositingPlanarWorld world(box);
    CompositingPlanarMap map(world);
    map.addPath({rect(0, 0, 10, 10)}, geom::Affinity<float>::identity(), geom::Vector<4, float>(1.0, 0.0, 0.0, 1.0));
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    ASSERT_EQ(log.regions.size(), 1u);
    // The stored region colour is a pointer-sized handle; converting it back must give the same
    // four components that went in.
    EXPECT_EQ(map.convertColor(log.regions[0].colour), (geom::Vector<4, float>(1.0, 0.0, 0.0, 1.0)));
}

TEST(PlanarMap, FailedWorldYieldsNothingAndSaysSo) {
    // Must stand before the world: the scope raises a per-thread count that is read when a world
    // is made, so a world made earlier would be healthy.
    PlanarFailureScope failing;
    PlanarWorld world(Box(0, 10, 0, 10));
    EXPECT_TRUE(world.failed());
    PlanarMap map(world);
    map.addPath({rect(0, 0, 10, 10)}, 1ul);
    RegionLog log;
    map.visit(AnyPlanarMap::VisitAll(), log, false);
    EXPECT_EQ(log.calls, "[]");
    EXPECT_FALSE(map.hasMatches(AnyPlanarMap::VisitAll()));
    EXPECT_TRUE(map.failed());
}

// The inner braces destroy the scope before the world is made, which brings the count back to
// zero.
TEST(PlanarMap, FailureScopeEndsWithItsLife) {
    { PlanarFailureScope failing; }
    PlanarWorld world(Box(0, 10, 0, 10));
    EXPECT_FALSE(world.failed());
}

}  // namespace
}  // namespace shapes
