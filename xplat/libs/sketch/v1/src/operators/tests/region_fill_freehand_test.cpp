// The paint bucket among freehand strokes as the stroke builder makes them: a fill of one cell keeps every
// point of ink as ink (or, within the fill's small growth, as fill) and fills the whole cell. Checked with
// points sampled on a grid, flooded from the fill's point, and densely on both sides of the fill's outline.
// REGION_FILL_SCENES=n runs n scenes of the full check.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Vec4 = geom::Vector<4, float>;

const Vec4 kBlack(0.0, 0.0, 0.0, 1.0);
const Vec4 kRed(1.0, 0.0, 0.0, 1.0);

// What a fill may take of the ink round its cell, measured from the cell: the growth of 0.01 and a margin
// for the offset's own tolerance.
constexpr float kGrowth = 0.02f;
// The planar map's grid step in these scenes (the finest it has): it puts every point it is given on that
// grid, so an outline it hands back may lie up to about half a step either side of the one it was given.
constexpr float kGridStep = 1.0f / 256;

// The box of a path's control points, which holds the path: points outside it need no winding count.
struct Bounds {
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    explicit Bounds(const shapes::Path& path) {
        for (const shapes::Curve& c : path)
            for (const auto& q : c.points) {
                x0 = std::min(x0, q[0]), x1 = std::max(x1, q[0]);
                y0 = std::min(y0, q[1]), y1 = std::max(y1, q[1]);
            }
    }
    bool holds(Vec2 p) const { return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1; }
};

struct Scene {
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    std::vector<shapes::Path> ink;  // the strokes as drawn, before the fill
    std::vector<Bounds> inkBounds;
    // The figures after the fill, bottom to top.
    std::vector<std::pair<Bounds, const shapes::Figure*>> painted;

    void addInk(const shapes::Path& path) {
        ink.push_back(path);
        inkBounds.emplace_back(path);
    }
    void takeFigures() {
        painted.clear();
        for (const graphics::Graphic& g : std::as_const(*group))
            if (const auto* f = dynamic_cast<const graphics::FigureGraphic*>(&g))
                painted.emplace_back(Bounds(f->figure().path()), &f->figure());
    }
    bool wasInk(Vec2 p) const {
        for (std::size_t i = 0; i < ink.size(); ++i)
            if (inkBounds[i].holds(p) && ink[i].windingNumber(p) != 0) return true;
        return false;
    }
    // Within the growth of a point that was not ink. A coarse ring first; where the clear side is a narrow
    // wedge or a thin curved strip sixteen directions can miss it, so a finer search of two rings follows.
    bool nearClear(Vec2 p) const {
        auto ring = [&](int directions, float radius) {
            for (int k = 0; k < directions; ++k) {
                const float a = float(k) * 6.2831853f / float(directions);
                if (!wasInk(p + Vec2(std::cos(a), std::sin(a)) * radius)) return true;
            }
            return false;
        };
        return ring(16, kGrowth) || ring(128, kGrowth) || ring(128, kGrowth * 0.6f);
    }
    // A cut figure comes back on the planar map's grid: its outline may move by a grid step, and a sample
    // lying on it may fall either side. Within that step of ink or fill a point is not lost.
    bool nearInkOrFill(Vec2 p) const {
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 6.2831853f / 8;
            const Vec4 c = colourAt(p + Vec2(std::cos(a), std::sin(a)) * kGridStep);
            if (c == kBlack || c == kRed) return true;
        }
        return false;
    }
    Vec4 colourAt(Vec2 p) const {
        Vec4 colour(0, 0, 0, 0);
        for (const auto& [bounds, figure] : painted)
            if (bounds.holds(p) && figure->path().windingNumber(p) != 0) colour = figure->paint().color;
        return colour;
    }
};

struct Faults {
    int lost = 0, overfilled = 0, unfilled = 0, samples = 0;
};

void checkPoint(const Scene& scene, Vec2 p, Faults& faults) {
    ++faults.samples;
    if (!scene.wasInk(p)) return;
    const Vec4 c = scene.colourAt(p);
    if (c != kBlack && c != kRed && !scene.nearInkOrFill(p)) ++faults.lost;
    else if (c == kRed && !scene.nearClear(p)) ++faults.overfilled;
}

Vec2 bezier(const std::vector<Vec2>& q, std::size_t i, float t) {
    const float s = 1 - t;
    return q[i] * (s * s * s) + q[i + 1] * (3 * s * s * t) + q[i + 2] * (3 * s * t * t) + q[i + 3] * (t * t * t);
}

// Points on both sides of every piece of the outline, from well inside the growth to well outside it.
void checkAlongOutline(const Scene& scene, const shapes::Path& outline, int perPiece, Faults& faults) {
    const float offsets[] = {0.002f, 0.005f, 0.01f, 0.015f, 0.03f, 0.1f, 0.3f};
    for (const shapes::Curve& curve : outline) {
        std::vector<Vec2> at;
        const std::size_t n = curve.points.size();
        if (curve.degree == 3)
            for (std::size_t i = 0; i + 3 < n; i += 3)
                for (int k = 0; k < perPiece; ++k) at.push_back(bezier(curve.points, i, float(k) / float(perPiece)));
        else
            for (std::size_t i = 0; i < n; ++i)
                for (int k = 0; k < perPiece; ++k)
                    at.push_back(curve.points[i] +
                                 (curve.points[(i + 1) % n] - curve.points[i]) * (float(k) / float(perPiece)));
        for (std::size_t i = 0; i < at.size(); ++i) {
            const Vec2 d = at[(i + 1) % at.size()] - at[i];
            const float length = std::hypot(d[0], d[1]);
            if (length == 0) continue;
            const Vec2 normal(-d[1] / length, d[0] / length);
            for (float o : offsets) {
                checkPoint(scene, at[i] + normal * o, faults);
                checkPoint(scene, at[i] - normal * o, faults);
            }
        }
    }
}

// Flood from the fill's point over a grid, stepping only where the point between two neighbours is clear of
// ink too: every point reached lies in the cell and must be filled; every point that was ink is checked.
// The flood stays inside the fill's bounds: an outermost cell ends at the edge of the world the fill computes in.
void checkGrid(const Scene& scene, Vec2 start, float half, float step, const geom::Box<float>& bounds,
               Faults& faults) {
    const int n = int(2 * half / step) + 1;
    auto pointOf = [&](int i, int j) { return Vec2(-half + step * float(i), -half + step * float(j)); };
    std::vector<signed char> clear(std::size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            clear[std::size_t(j) * n + i] = !scene.wasInk(pointOf(i, j));
            if (!clear[std::size_t(j) * n + i]) checkPoint(scene, pointOf(i, j), faults);
        }
    const int si = int(std::lround((start[0] + half) / step)), sj = int(std::lround((start[1] + half) / step));
    if (si < 0 || sj < 0 || si >= n || sj >= n || !clear[std::size_t(sj) * n + si]) return;
    std::vector<char> seen(clear.size());
    std::deque<std::pair<int, int>> queue{{si, sj}};
    seen[std::size_t(sj) * n + si] = 1;
    while (!queue.empty()) {
        const auto [i, j] = queue.front();
        queue.pop_front();
        if (scene.colourAt(pointOf(i, j)) != kRed) ++faults.unfilled;
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int a = i + di[k], b = j + dj[k];
            if (a < 0 || b < 0 || a >= n || b >= n) continue;
            const Vec2 q = pointOf(a, b);
            if (q[0] < bounds.x0 || q[0] > bounds.x1 || q[1] < bounds.y0 || q[1] > bounds.y1) continue;
            const std::size_t index = std::size_t(b) * n + a;
            if (seen[index] || !clear[index]) continue;
            if (scene.wasInk((pointOf(i, j) + pointOf(a, b)) * 0.5f)) continue;
            seen[index] = 1;
            queue.push_back({a, b});
        }
    }
}

int ScenesToRun(int share) {
    const char* n = std::getenv("REGION_FILL_SCENES");
    return n ? std::max(1, std::atoi(n)) : share;
}

// Fills one cell among the strokes of each scene and counts what went wrong.
Faults fillOneCell(unsigned seed, int strokes, int perPiece, float gridStep) {
    Scene scene;
    for (const shapes::Curve& c : shapes::testing::freehandOutlines(seed, strokes, 120, Vec2(0, 0))) {
        shapes::Figure f;
        f.mutablePaint().makeFill(kBlack);
        f.mutablePath().push_back(c);
        scene.addInk(f.path());
        scene.group->addChild(*graphics::testing::figureGraphic(f, &scene.collective));
    }
    // A point at least a unit clear of the ink, among the strokes.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> within(-60, 60);
    Vec2 point(0, 0);
    for (int tries = 0; tries < 1000; ++tries) {
        point = Vec2(within(rng), within(rng));
        bool clear = !scene.wasInk(point);
        for (int k = 0; clear && k < 8; ++k) {
            const float a = float(k) * 6.2831853f / 8;
            clear = !scene.wasInk(point + Vec2(std::cos(a), std::sin(a)));
        }
        if (clear) break;
    }
    RegionFill bucket;
    bucket.setup(*scene.group, point);
    RegionFill::Progress progress;
    bucket.prepare(point, kRed, 0, 0, 1, progress);
    EXPECT_GT(bucket.generate(point, kRed), 0);
    const auto* fill = scene.group->numChildren()
                           ? dynamic_cast<const graphics::FigureGraphic*>(scene.group->getLastChild())
                           : nullptr;
    if (!fill || fill->figure().paint().color != kRed) {
        ADD_FAILURE() << "no fill";
        return Faults{};
    }
    scene.takeFigures();
    EXPECT_EQ(scene.colourAt(point), kRed);
    Faults faults;
    checkAlongOutline(scene, fill->figure().path(), perPiece, faults);
    checkGrid(scene, point, 160, gridStep, fill->figure().tightBounds(), faults);
    return faults;
}

// Every point of ink stays ink or becomes fill (within the growth), and the whole cell is filled. A cut figure
// is re-emitted on the planar map's grid, so a sample lying exactly on its new outline may fall outside it:
// such points are judged by their neighbours a grid step away. The suite runs two scenes with the outline
// sampled coarsely; REGION_FILL_SCENES=n runs n scenes sampled densely (about 25 s each under the sanitizers).
TEST(RegionFillFreehandTest, FillOfOneCellAmongStrokesKeepsEveryInkPoint) {
    const bool dense = std::getenv("REGION_FILL_SCENES") != nullptr;
    const int scenes = ScenesToRun(2);
    int failed = 0;
    for (int s = 0; s < scenes; ++s) {
        const unsigned seed = 4000u + unsigned(s);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const Faults faults = fillOneCell(seed, 10 + s % 6, dense ? 24 : 6, 1.0f);
        EXPECT_EQ(faults.lost, 0) << "of " << faults.samples << " points of ink neither ink nor fill";
        EXPECT_EQ(faults.overfilled, 0) << "of " << faults.samples << " points of ink filled beyond the growth";
        EXPECT_EQ(faults.unfilled, 0) << "points of the cell not filled";
        if (faults.lost || faults.overfilled || faults.unfilled) ++failed;
    }
    EXPECT_EQ(failed, 0) << "of " << scenes << " scenes";
}

// In seed 4005 the cut of stroke 21, which the fill touches elsewhere, comes back with its outline near
// (20, -89) a fraction of a grid step inside the one drawn: points of ink sampled there lie between the two
// (the next test). About 25 s under the sanitizers.
TEST(RegionFillFreehandTest, CutOfAStrokeKeepsItsInkFarFromTheFill) {
    const Faults faults = fillOneCell(4005, 15, 24, 1.0f);
    EXPECT_EQ(faults.lost, 0) << "of " << faults.samples << " points of ink neither ink nor fill";
    EXPECT_EQ(faults.overfilled, 0) << "of " << faults.samples << " points of ink filled beyond the growth";
    EXPECT_EQ(faults.unfilled, 0) << "points of the cell not filled";
}

// The same stroke entered alone into a planar map, with nothing to cut it: its outline comes back on the
// map's grid, within 2e-4 of the one drawn near (20, -89), and 8 of 842 points of ink sampled there lie
// between the two. Every point of ink lies in a region or within a grid step of one, and every point of ink
// more than a grid step inside the outline lies in one.
TEST(RegionFillFreehandTest, FreehandStrokeThroughAPlanarMapKeepsItsInk) {
    const std::vector<shapes::Curve> strokes = shapes::testing::freehandOutlines(4005, 15, 120, Vec2(0, 0));
    ASSERT_GT(strokes.size(), 21u);
    shapes::Figure stroke;
    stroke.mutablePaint().makeFill(kBlack);
    stroke.mutablePath().push_back(strokes[21]);
    std::vector<shapes::Figure> regions;
    {
        shapes::PlanarWorld world(geom::Box<float>(-200, 280, -240, 160));
        shapes::PlanarMap map(world);
        map.addPath(stroke.path(), 1ul);
        shapes::Figure::VectorOutputVisitor collected(regions, regions.end(), 0, 0, 0);
        shapes::Figure::MapOutputVisitor::ConstantPaint paint(stroke.paint());
        shapes::Figure::MapOutputVisitor output(collected, paint);
        map.visit(shapes::PlanarMap::VisitEqual(1ul), output, false);
        ASSERT_FALSE(map.failed());
    }
    auto inRegion = [&](Vec2 q) {
        for (const shapes::Figure& region : regions)
            if (region.path().windingNumber(q) != 0) return true;
        return false;
    };
    auto around = [&](Vec2 q, auto&& test) {
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 6.2831853f / 8;
            if (test(q + Vec2(std::cos(a), std::sin(a)) * kGridStep)) return true;
        }
        return false;
    };
    int ink = 0, lost = 0, deep = 0, beside = 0;
    for (int i = -20; i <= 20; ++i)
        for (int j = -20; j <= 20; ++j) {
            const Vec2 q = Vec2(20, -89) + Vec2(float(i), float(j)) * 0.001f;
            if (stroke.path().windingNumber(q) == 0) continue;
            ++ink;
            if (inRegion(q)) continue;
            ++beside;
            if (!around(q, inRegion)) ++lost;
            if (!around(q, [&](Vec2 r) { return stroke.path().windingNumber(r) == 0; })) ++deep;
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(lost, 0) << "of " << ink << " points of the stroke more than a grid step from every region";
    EXPECT_EQ(deep, 0) << "of " << ink << " points a grid step inside the stroke in no region";
    EXPECT_LT(beside, ink / 20) << "points of the stroke in no region";
}

}  // namespace
}  // namespace operators
