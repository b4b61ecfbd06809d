#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using Box = geom::Box<float>;

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// Everything a visit delivered: the calls in order and each region with its curves.
class RegionLog : public AnyPlanarMap::OutputVisitor {
public:
    struct Region {
        void* colour;
        std::vector<Curve> curves;
    };

    void beginAtomicRegions() override { calls += "["; }
    void beginAtomicRegion(void* colour) override {
        calls += "(";
        regions.push_back({colour, {}});
    }
    void visitCurve(Curve& curve) override {
        calls += "c";
        regions.back().curves.push_back(curve);
    }
    void endAtomicRegion() override { calls += ")"; }
    void endAtomicRegions() override { calls += "]"; }

    std::string calls;
    std::vector<Region> regions;
};

class AcceptNothing : public AnyPlanarMap::Predicate {
public:
    bool operator()(void*) const override { return false; }
};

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
    for (const Case& c : cases) {
        PlanarWorld world(c.box);
        EXPECT_EQ(world.world().gridScale(), c.scale) << c.name;
    }
}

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

TEST(PlanarMap, FailedWorldYieldsNothingAndSaysSo) {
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

TEST(PlanarMap, FailureScopeEndsWithItsLife) {
    { PlanarFailureScope failing; }
    PlanarWorld world(Box(0, 10, 0, 10));
    EXPECT_FALSE(world.failed());
}

}  // namespace
}  // namespace shapes
