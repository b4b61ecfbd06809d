// Figures whose one closed outline meets itself (vertices on its own sides, repeated vertices,
// edges of no length, sides running back along each other) through the three users of the planar
// map: flattening, an eraser stroke across them and a paint-bucket fill inside them. Areas are
// checked against the winding-area oracle of lattice_polygon.h.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_polygon.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace operators {
namespace {

using lattice_polygon::Polygon;
using Vec2 = geom::Vector<2, float>;
using Vec4 = geom::Vector<4, float>;

const Vec4 kInk(0.1, 0.2, 0.3, 1.0);
const Vec4 kFill(0.9, 0.1, 0.1, 1.0);

shapes::Figure filled(const std::vector<Vec2>& points) {
    shapes::Figure f;
    f.mutablePaint().makeFill(kInk);
    f.mutablePath().push_back(shapes::Curve{1, points});
    return f;
}

shapes::Figure outline(const Polygon& poly) {
    std::vector<Vec2> points;
    for (const auto& p : poly) points.emplace_back(float(p.x), float(p.y));
    return filled(points);
}

double totalArea(const std::vector<shapes::Figure>& figures) {
    double area = 0;
    for (const shapes::Figure& f : figures) area += std::fabs(f.signedArea());
    return area;
}

// Pieces come back in floats from a map whose grid step is 1/256.
double Slack(double area) { return 0.02 + 1e-5 * area; }

// Flattening gives the outline's non-zero area, split into regions that do not overlap.
void CheckFlatten(const Polygon& poly) {
    std::vector<shapes::Figure> regions;
    shapes::Figure::VectorOutputVisitor collected(regions, regions.end(), 0, 0, 0);
    ASSERT_TRUE(outline(poly).flatten(collected));
    const double expected = lattice_polygon::WindingArea(poly, 1);
    EXPECT_NEAR(totalArea(regions), expected, Slack(expected));
}

// A strip across the whole outline, its sides at the heights of two of the outline's own vertices:
// it cuts when the outline has area within it, and leaves exactly the area outside it.
void CheckEraser(const Polygon& poly, std::mt19937& rng) {
    std::uniform_int_distribution<size_t> vertex(0, poly.size() - 1);
    double lo = poly[vertex(rng)].y, hi = poly[vertex(rng)].y;
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < 1) hi = lo + 7;
    const shapes::FigureEraser eraser(
        filled({{-10, float(lo)}, {110, float(lo)}, {110, float(hi)}, {-10, float(hi)}}));
    std::vector<shapes::Figure> remaining;
    shapes::Figure::VectorOutputVisitor collected(remaining, remaining.end(), 0, 0, 0);
    bool failed = false;
    const bool hit = eraser.apply(outline(poly), &collected, nullptr, &failed);
    ASSERT_FALSE(failed) << "strip from " << lo << " to " << hi;
    const double total = lattice_polygon::WindingArea(poly, 1);
    const double cut = lattice_polygon::WindingAreaBetween(poly, 1, lo, hi);
    if (cut > 0.1) {
        ASSERT_TRUE(hit) << "strip from " << lo << " to " << hi;
    }
    if (cut == 0) {
        ASSERT_FALSE(hit) << "strip from " << lo << " to " << hi;
    }
    if (hit) {
        EXPECT_NEAR(totalArea(remaining), total - cut, Slack(total)) << "strip from " << lo << " to " << hi;
    }
}

// The paint bucket at a point of the outline's ink, well away from its sides: the fill is found
// and covers the point, and no more than the ink (grown by the fill's 0.01).
void CheckFill(const Polygon& poly, std::mt19937& rng) {
    std::uniform_real_distribution<double> coord(0, 100);
    for (int tries = 0; tries < 200; ++tries) {
        const lattice_polygon::P p{coord(rng), coord(rng)};
        if (lattice_polygon::WindingAt(poly, p) == 0 || lattice_polygon::DistanceToSides(poly, p) < 0.5) continue;
        graphics::Collective collective;
        auto group = graphics::Group::create(&collective);
        auto graphic = graphics::FigureGraphic::create(&collective);
        graphic->setFigure(outline(poly));
        group->addChild(*graphic);
        RegionFill bucket;
        const Vec2 point(float(p.x), float(p.y));
        bucket.setup(*group, point);
        RegionFill::Progress progress;
        ASSERT_NO_THROW(bucket.prepare(point, kFill, 0, 0, 1, progress)) << "at " << p.x << "," << p.y;
        const shapes::Figure fill = bucket.strategy()->fillFigure();
        EXPECT_NE(fill.path().windingNumber(point), 0) << "at " << p.x << "," << p.y;
        const double ink = lattice_polygon::WindingArea(poly, 1);
        // The growth of 0.01 runs along the region's boundary, which follows each side at most twice.
        double perimeter = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const lattice_polygon::P a = poly[i], b = poly[(i + 1) % poly.size()];
            perimeter += std::hypot(b.x - a.x, b.y - a.y);
        }
        EXPECT_LE(std::fabs(fill.signedArea()), ink + 0.02 * perimeter + 0.02 * ink + 1) << "at " << p.x << "," << p.y;
        EXPECT_GE(bucket.generate(point, kFill), 1) << "at " << p.x << "," << p.y;
        return;
    }
}

void CheckAll(const Polygon& poly, unsigned seed) {
    SCOPED_TRACE(lattice_polygon::Describe(poly));
    std::mt19937 rng(seed);
    CheckFlatten(poly);
    CheckEraser(poly, rng);
    CheckFill(poly, rng);
}

// The vertex (60,50) on the outline's own vertical side once failed every planar map it was in:
// flattening failed, an eraser across it erased nothing and said nothing, and the fill could not
// find its area.
TEST(SelfTouchingOutlines, VertexOnItsOwnVerticalSide) {
    const Polygon poly{{50, 50}, {60, 50}, {50, 40}, {60, 60}, {60, 0}};
    CheckAll(poly, 1);
    CheckAll(lattice_polygon::OffTheIntegers(poly), 1);
}

// Two crossings of one side a fraction of a grid step apart, and spurs crossing beside a side run
// down and back up: the sliver between the crossings keeps its area, and the spurs leave nothing.
TEST(SelfTouchingOutlines, CrossingsCloseTogether) {
    CheckAll({{80, 12}, {69, 28}, {69, 28}, {43, 81}, {85, 70}, {69, 28}, {82, 61}, {43, 66}}, 1);
    CheckAll({{12, 92}, {12, 77}, {94, 86}, {12, 77}, {12, 80}, {12, 92}, {74, 24}}, 1);
}

// Random self-touching lattice outlines; DORVO_LATTICE_POLYGONS=n for more.
TEST(SelfTouchingOutlines, RandomLatticeOutlines) {
    const unsigned count = lattice_polygon::PolygonCount(400), from = lattice_polygon::FirstSeed();
    for (unsigned seed = from; seed < from + count && !HasFailure(); ++seed) {
        std::mt19937 rng(seed);
        const Polygon poly = lattice_polygon::RandomLatticePolygon(rng);
        SCOPED_TRACE(seed);
        CheckAll(poly, seed);
    }
}

}  // namespace
}  // namespace operators
