// The paint bucket enters only the figures near the area into its planar maps, cuts each figure with
// only the fill's outlines near it and skips the opacity map when no colour can match. None of that may
// change what it does: on random scenes of freehand strokes its results are compared with those of the
// plain form, written out here, that enters every figure and cuts with the whole fill.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/graphics_processor.h"
#include "xplat/libs/sketch/v1/src/operators/reached_cells.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Vec4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

const Vec4 kBlack(0.0, 0.0, 0.0, 1.0);
const Vec4 kRed(1.0, 0.0, 0.0, 1.0);
const Vec4 kBlue(0.0, 0.0, 1.0, 1.0);
const Vec4 kYellow(1.0, 1.0, 0.0, 1.0);
const Vec4 kSeeThroughGreen(0.0, 0.6, 0.0, 0.5);

struct Result {
    shapes::Figure fill;
    std::vector<shapes::Figure> pieces;
    std::vector<int> edits;
};

std::vector<const shapes::Figure*> visibleFigures(const graphics::Group& group) {
    std::vector<const shapes::Figure*> out;
    for (const graphics::Graphic& child : group)
        if (const auto* g = dynamic_cast<const graphics::FigureGraphic*>(&child); g && g->visible())
            out.push_back(&g->figure());
    return out;
}

shapes::Figure containing(shapes::AnyPlanarMap& map, const shapes::AnyPlanarMap::Predicate& predicate, Vec2 point,
                          const Vec4& colour) {
    FigureContainingPointCollector collector(point);
    shapes::Figure::MapOutputVisitor::ConstantPaint paint(colour);
    shapes::Figure::MapOutputVisitor visitor(collector, paint);
    map.visit(predicate, visitor, false);
    return collector.found();
}

// The world every planar map of the operator spans.
Box worldBox(const graphics::Group& group) {
    const Box b = graphics::AllGraphicsTightBounds::calculate(group);
    const float m = RegionFill::Impl::kWorldMargin;
    return Box(b.x0 - m, b.x1 + m, b.y0 - m, b.y1 + m);
}

// What cutting with the whole of `fill` leaves of the layer's figures.
Result plainCut(const graphics::Group& group, const shapes::Figure& fill) {
    Result result;
    result.fill = fill;
    const shapes::FigureEraser eraser(fill, worldBox(group));
    int gap = 0;
    for (const shapes::Figure* f : visibleFigures(group)) {
        shapes::Figure::VectorOutputVisitor output(result.pieces, result.pieces.end(), 0,
                                                   RegionFill::Impl::kMinPieceArea,
                                                   RegionFill::Impl::kMinPieceFillRatio);
        if (eraser.apply(*f, output)) {
            result.edits.push_back(gap);
            result.edits.push_back(output.outputCount());
            gap = 0;
        } else {
            ++gap;
        }
    }
    return result;
}

// Enters into `target`, as inside, every area of the layer whose composited colour lies within
// `tolerance` of `rgba`.
void addAreasOfColour(const graphics::Group& group, const Vec4& rgba, float tolerance, shapes::PlanarMap& target) {
    shapes::CompositingPlanarWorld world(worldBox(group));
    shapes::CompositingPlanarMap map(world);
    for (const shapes::Figure* f : visibleFigures(group))
        map.addPath(f->path(), geom::Affinity<float>::identity(), f->paint().color);
    shapes::AnyPlanarMap::CopyOutputVisitor copy(target, target.convertColor(1));
    map.visit(shapes::CompositingPlanarMap::VisitEquiv(map, rgba, tolerance), copy, false);
}

// The region grown, united with every area of the fill's colour, and cut out of the layer.
Result plainFillOfRegion(const graphics::Group& group, shapes::Figure region, Vec2 point, const Vec4& colour) {
    if (region.path().empty()) return Result();
    region.offset(RegionFill::Impl::kRegionGrowth);
    shapes::PlanarWorld unionWorld(worldBox(group));
    shapes::PlanarMap unionMap(unionWorld);
    addAreasOfColour(group, colour, RegionFill::Impl::kColourTolerance, unionMap);
    unionMap.addPath(region.path(), 1ul);
    return plainCut(group, containing(unionMap, shapes::AnyPlanarMap::VisitAll(), point, colour));
}

// The fill of uncovered canvas with every figure entered at once: the box of the whole layer holds
// any area, so one pass of each kind gives the answer.
Result plainFillOfCanvas(const graphics::Group& group, Vec2 point, const Vec4& colour) {
    const Box box = worldBox(group);
    shapes::PlanarWorld world(box);
    shapes::PlanarMap map(world);
    map.addRectPath(box, map.convertColor(2));
    for (const shapes::Figure* f : visibleFigures(group)) map.addPath(f->path(), 1ul);
    return plainFillOfRegion(group, containing(map, shapes::PlanarMap::VisitEqual(2), point, colour), point, colour);
}

// The fill over ink with every figure entered at once: the area under the point is all the ink of
// the point's composited colour connected to it. The colour is read off by compositing, in stacking
// order, the figures that cover the point; the map's own 8-bit compositing may round it by a step.
Result plainFillOverInk(const graphics::Group& group, Vec2 point, const Vec4& colour) {
    Vec4 under(0.0, 0.0, 0.0, 0.0);
    for (const shapes::Figure* f : visibleFigures(group)) {
        if (f->path().windingNumber(point) == 0) continue;
        const Vec4& top = f->paint().color;
        const float alpha = top[3] + under[3] * (1 - top[3]);
        for (int i = 0; i < 3; ++i) under[i] = (top[i] * top[3] + under[i] * under[3] * (1 - top[3])) / alpha;
        under[3] = alpha;
    }
    shapes::PlanarWorld inkWorld(worldBox(group));
    shapes::PlanarMap ink(inkWorld);
    addAreasOfColour(group, under, 2.5f / 255, ink);
    return plainFillOfRegion(group, containing(ink, shapes::AnyPlanarMap::VisitAll(), point, kBlack), point, colour);
}

float area(const shapes::Figure& f) { return std::abs(f.signedArea()); }

// The planar maps put points on their grid, so areas may differ in the last digits.
void expectSameArea(float a, float b, const char* what) {
    EXPECT_NEAR(a, b, 1e-4f * std::max(1.0f, std::abs(b)) + 1e-3f) << what;
}

void expectSame(const RegionFill::Impl& s, const Result& plain) {
    expectSameArea(area(s.fillFigure()), area(plain.fill), "fill");
    EXPECT_EQ(s.fillFigure().path().size(), plain.fill.path().size()) << "outlines of the fill";
    EXPECT_EQ(s.editList(), plain.edits);
    ASSERT_EQ(s.erasedPieces().size(), plain.pieces.size());
    for (std::size_t i = 0; i < plain.pieces.size(); ++i) {
        expectSameArea(area(s.erasedPieces()[i]), area(plain.pieces[i]), "piece");
        EXPECT_EQ(s.erasedPieces()[i].paint().color, plain.pieces[i].paint().color);
    }
}

struct Scene {
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    std::vector<shapes::Figure> figures;

    Scene() = default;
    // Freehand strokes crowded round the origin, so that they close cells, and more spread wider; a
    // few are see-through or in the fill's colour.
    explicit Scene(unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> pick(0, 9);
        auto take = [&](const std::vector<shapes::Curve>& outlines) {
            for (const shapes::Curve& c : outlines) {
                shapes::Figure f;
                const int p = pick(rng);
                f.mutablePaint().makeFill(p == 0 ? kSeeThroughGreen : p == 1 ? kRed : kBlack);
                f.mutablePath().push_back(c);
                add(f);
            }
        };
        take(shapes::testing::freehandOutlines(seed, 18, 120, Vec2(0, 0)));
        take(shapes::testing::freehandOutlines(seed + 1000, 10, 900, Vec2(0, 0)));
    }
    void add(const shapes::Figure& f) {
        group->addChild(*graphics::testing::figureGraphic(f, &collective));
        figures.push_back(f);
    }
    bool covered(Vec2 p) const {
        for (const shapes::Figure& f : figures)
            if (f.path().windingNumber(p) != 0) return true;
        return false;
    }
    // A point in the crowd that the strokes cover (or leave clear).
    Vec2 point(std::mt19937& rng, bool onInk) const {
        std::uniform_real_distribution<float> coordinate(-80, 80);
        for (int i = 0; i < 10000; ++i) {
            const Vec2 p(coordinate(rng), coordinate(rng));
            if (covered(p) == onInk) return p;
        }
        return Vec2(0, 0);
    }
};

// The fill task's raster at a zoom that shows the crowd whole, one that shows only a part of it, and none.
struct Zoom {
    float window, scale;
};
constexpr Zoom kZooms[] = {{1024, 4}, {256, 4}, {0, 1}};

TEST(RegionFillCullingTest, FillOnCanvasMatchesEnteringEveryFigure) {
    int areasFound = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Scene scene(seed);
        std::mt19937 rng(seed);
        const Vec2 point = scene.point(rng, false);
        const Result plain = plainFillOfCanvas(*scene.group, point, kBlue);
        areasFound += plain.fill.path().empty() ? 0 : 1;
        for (const Zoom& zoom : kZooms) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " window " << zoom.window);
            RegionFill bucket;
            bucket.setup(*scene.group, point);
            ASSERT_EQ(dynamic_cast<const RegionFill::Impl::Empty*>(bucket.strategy()) != nullptr, true);
            RegionFill::Progress progress;
            bucket.prepare(point, kBlue, 0, zoom.window, zoom.scale, progress);
            expectSame(*bucket.strategy(), plain);
        }
    }
    EXPECT_GE(areasFound, 2);
}

// Over ink the area under the point is all the ink of its colour connected to it; the passes that grow
// their search boxes must find the one every figure bounds, whatever box the raster estimate starts
// from. The planar map rounds crossings differently as the figures entered change, which can open or
// close a pinch between two pieces of ink, so the fill entering every figure is matched within 1 %;
// the windows, whose last passes see the same figures, agree closely.
TEST(RegionFillCullingTest, FillOverInkMatchesEnteringEveryFigure) {
    for (unsigned seed = 11; seed <= 16; ++seed) {
        Scene scene(seed);
        std::mt19937 rng(seed);
        const Vec2 point = scene.point(rng, true);
        // In the colour of some strokes (which then join the fill), and in one none has: then the fill
        // is the area under the point alone.
        for (const Vec4& colour : {kRed, kBlue}) {
            const float plain = area(plainFillOverInk(*scene.group, point, colour).fill);
            EXPECT_GT(plain, 0);
            std::vector<float> areas;
            for (const Zoom& zoom : kZooms) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " window " << zoom.window);
                RegionFill bucket;
                bucket.setup(*scene.group, point);
                const auto* exact = dynamic_cast<const RegionFill::Impl::Exact*>(bucket.strategy());
                ASSERT_NE(exact, nullptr);
                RegionFill::Progress progress;
                bucket.prepare(point, colour, 0, zoom.window, zoom.scale, progress);
                areas.push_back(area(exact->fillFigure()));
                EXPECT_NEAR(areas.back(), plain, 0.01f * plain);
                expectSameArea(areas.back(), areas.front(), "fill, against the first window");
                expectSame(*exact, plainCut(*scene.group, exact->fillFigure()));
                if (colour == kBlue) expectSameArea(area(exact->fillFigure()), area(exact->regionFigure()), "region");
            }
        }
    }
}

// A second fill over the first one, in a colour no stroke has: the area found is the first fill's
// figure, with holes where strokes lie inside it, and the fill is that area.
TEST(RegionFillCullingTest, RefillOverAnEarlierFillCutsAsTheWholeFillDoes) {
    int refills = 0;
    for (unsigned seed = 21; seed <= 23; ++seed) {
        Scene scene(seed);
        std::mt19937 rng(seed);
        const Vec2 point = scene.point(rng, false);
        {
            RegionFill first;
            first.setup(*scene.group, point);
            RegionFill::Progress progress;
            first.prepare(point, kBlue, 0, 1024, 4, progress);
            if (first.generate(point, kBlue) == 0) continue;
        }
        ++refills;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RegionFill bucket;
        bucket.setup(*scene.group, point);
        const auto* exact = dynamic_cast<const RegionFill::Impl::Exact*>(bucket.strategy());
        ASSERT_NE(exact, nullptr);
        RegionFill::Progress progress;
        bucket.prepare(point, kYellow, 0, 1024, 4, progress);
        expectSame(*exact, plainCut(*scene.group, exact->fillFigure()));
        expectSameArea(area(exact->fillFigure()), area(exact->regionFigure()), "region");
    }
    EXPECT_GE(refills, 2);
}

// A figure in one colour made of a polygon.
shapes::Figure polygonFigure(const std::vector<Vec2>& points, const Vec4& colour) {
    shapes::Figure f;
    f.mutablePaint().makeFill(colour);
    f.mutablePath().moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) f.mutablePath().lineTo(points[i]);
    return f;
}

shapes::Figure squareFigure(float x0, float y0, float x1, float y1, const Vec4& colour) {
    return polygonFigure({Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)}, colour);
}

// What the estimate's cells let into the first pass of a fill at the point.
ReachedCells estimatedCells(const graphics::Group& group, Vec2 point, float window, float scale, Box& box) {
    ReachedCells reached;
    RegionFill::Impl::Exact::estimateBounds(group, point, window, scale, box, &reached);
    reached.searchIn(box);
    return reached;
}

Result refill(graphics::Group& group, Vec2 point, float window, float scale) {
    RegionFill bucket;
    bucket.setup(group, point);
    RegionFill::Progress progress;
    bucket.prepare(point, kBlue, 0, window, scale, progress);
    const RegionFill::Impl& s = *bucket.strategy();
    return Result{s.fillFigure(), s.erasedPieces(), s.editList()};
}

// The first pass leaves out the strokes in the corners of the search box that the area under the point
// cannot reach, and fills as entering every figure does.
TEST(RegionFillCullingTest, StrokesTheAreaCannotReachAreLeftOutOfTheFirstPass) {
    Scene scene;
    std::vector<Vec2> disc;
    for (int i = 0; i < 64; ++i) {
        const float a = float(i) * 2 * 3.14159265f / 64;
        disc.push_back(Vec2(200 * std::cos(a), 200 * std::sin(a)));
    }
    scene.add(polygonFigure(disc, kYellow));
    std::vector<shapes::Figure> corners;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            corners.push_back(squareFigure(sx * 180, sy * 180, sx * 192, sy * 192, kBlack));
            scene.add(corners.back());
        }
    scene.add(squareFigure(40, 40, 60, 70, kBlack));
    scene.add(squareFigure(-120, -30, -90, 30, kRed));
    const Vec2 point(3, 5);

    Box box(point[0], point[0], point[1], point[1]);
    const ReachedCells reached = estimatedCells(*scene.group, point, 1024, 2, box);
    for (const shapes::Figure& corner : corners) {
        ASSERT_TRUE(box.x0 < corner.tightBounds().x1 && box.x1 > corner.tightBounds().x0) << "a corner out of the box";
        EXPECT_FALSE(reached.admits(corner.tightBounds()));
    }
    EXPECT_TRUE(reached.admits(scene.figures.front().tightBounds()));

    const Result plain = plainFillOverInk(*scene.group, point, kBlue);
    for (const Zoom& zoom : kZooms) {
        SCOPED_TRACE(testing::Message() << "window " << zoom.window);
        const Result culled = refill(*scene.group, point, zoom.window, 2);
        expectSameArea(area(culled.fill), area(plain.fill), "fill");
        EXPECT_EQ(culled.fill.path().size(), plain.fill.path().size());
        EXPECT_EQ(culled.edits, plain.edits);
    }
}

// A gap in a frame narrower than a pixel, between two pixel centres, is closed on the raster but open to
// the fill: the area under the point runs on through it into the frame's inside, whose cells the flooded
// pixels do not reach although the reached ones close them in. A stroke lying there, wholly in those
// cells, is entered, and cuts its hole in the fill.
TEST(RegionFillCullingTest, StrokesInCellsTheReachedOnesCloseInAreEntered) {
    Scene scene;
    scene.add(squareFigure(-200, -200, 200, 200, kYellow));
    // The frame from -100 to 100, 4 thick, its right side parted between y 0.6 and 0.9. With the point at
    // (150, 150), window 1024 and scale 1, pixel centres lie at x and y of a whole number and a half.
    scene.add(squareFigure(-100, -100, 100, -96, kBlack));
    scene.add(squareFigure(-100, 96, 100, 100, kBlack));
    scene.add(squareFigure(-100, -96, -96, 96, kBlack));
    scene.add(squareFigure(96, -96, 100, 0.6f, kBlack));
    scene.add(squareFigure(96, 0.9f, 100, 96, kBlack));
    const shapes::Figure stroke = squareFigure(-10, -10, 10, 10, kBlack);
    scene.add(stroke);
    const Vec2 point(150, 150);

    Box box(point[0], point[0], point[1], point[1]);
    const ReachedCells reached = estimatedCells(*scene.group, point, 1024, 1, box);
    EXPECT_FALSE(reached.covers(stroke.path(), 0)) << "the raster must close the gap";
    EXPECT_TRUE(reached.admits(stroke.tightBounds()));

    const Result plain = plainFillOverInk(*scene.group, point, kBlue);
    const Result culled = refill(*scene.group, point, 1024, 1);
    expectSameArea(area(culled.fill), area(plain.fill), "fill");
    EXPECT_NE(culled.fill.path().windingNumber(Vec2(0, 50)), 0) << "the frame's inside";
    EXPECT_EQ(culled.fill.path().windingNumber(Vec2(0, 0)), 0) << "the stroke's hole";
    EXPECT_EQ(culled.fill.path().windingNumber(Vec2(98, 50)), 0) << "the frame";
}

}  // namespace
}  // namespace operators

