/*
 * Checks a figure's bounds, signed area, copying and stroke expansion, and the visitor that writes
 * figures into a vector. Copies share one record until a change through one of them detaches it,
 * and bounds are cached, so several tests depend on the order in which boxes are read and copies
 * are made. Tight bounds follow the curve itself and loose bounds its control points, both widened
 * by half a stroke's width. The visitor tests tag figures through their first colour component to
 * see which were kept, replaced or erased.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace shapes {
namespace {

using P = Curve::Point;
using Box = geom::Box<float>;
using C4 = geom::Vector<4, float>;

Figure fillOf(const Curve& curve) {
    Figure f;
    f.mutablePaint().makeFill(C4(0.0, 0.0, 0.0, 1.0));
    f.mutablePath().push_back(curve);
    return f;
}

Figure strokeOf(const Curve& curve, float width) {
    Figure f;
    f.mutablePaint().makeStroke(C4(0.0, 0.0, 0.0, 1.0), width);
    f.mutablePath().push_back(curve);
    return f;
}

// The curve peaks at t = 0.5, where y = 3/4 * 10 = 7.5, while its control points reach 10. That
// gap is what tells tight bounds from loose ones below.
const Curve kArch{3, {{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}}};
// The two squares cover the same area in opposite directions, so only the sign of their area
// differs. The closing side is implied, not written as a fifth point.
const Curve kUnitCCW{1, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};
const Curve kUnitCW{1, {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}}};

// Boxes are written x0, x1, y0, y1, so both x limits come before the y limits.
void expectBox(const Box& actual, const Box& expected, const char* name) {
    EXPECT_NEAR(actual.x0, expected.x0, 1e-4f) << name;
    EXPECT_NEAR(actual.x1, expected.x1, 1e-4f) << name;
    EXPECT_NEAR(actual.y0, expected.y0, 1e-4f) << name;
    EXPECT_NEAR(actual.y1, expected.y1, 1e-4f) << name;
}

TEST(Figure, NewFigureIsEmpty) {
    Figure f;
    EXPECT_TRUE(f.paint().fill);
    EXPECT_TRUE(f.path().empty());
    EXPECT_TRUE(f.tightBounds().isEmpty());
    EXPECT_EQ(f.tightBounds(), Box::empty());
    EXPECT_EQ(f.looseBounds(), Box::empty());
    EXPECT_EQ(f.signedArea(), 0.0f);
}

TEST(Figure, TightAndLooseBounds) {
    struct Case {
        const char* name;
        Figure figure;
        // A stroke of width 4 widens the box by 2 on every side, and the arch of width 2 reaches
        // 7.5 + 1 = 8.5. The S curve has x = 30t(1 - t)(1 - 2t), which peaks near t = 0.211 at
        // 2.8868, although its control points reach 10.
        Box tight, loose;
    } cases[] = {
        {"stroked segment", strokeOf(Curve{1, {{0.0, 0.0}, {10.0, 0.0}}}, 4), Box(-2, 12, -2, 2), Box(-2, 12, -2, 2)},
        {"filled arch", fillOf(kArch), Box(0, 10, 0, 7.5f), Box(0, 10, 0, 10)},
        {"stroked arch", strokeOf(kArch, 2), Box(-1, 11, -1, 8.5f), Box(-1, 11, -1, 11)},
        {"square", fillOf(kUnitCCW), Box(0, 1, 0, 1), Box(0, 1, 0, 1)},
        // The x extremes of an S-shaped segment lie strictly inside it.
        {"s curve", fillOf(Curve{3, {{0.0, 0.0}, {10.0, 3.0}, {-10.0, 6.0}, {0.0, 9.0}}}),
         Box(-2.8868f, 2.8868f, 0, 9), Box(-10, 10, 0, 9)},
    };
    for (Case& c : cases) {
        // Each box on a fresh copy of the figure, so that neither cache feeds the other.
        Figure forLoose = c.figure;
        // The returned path is not needed: the call gives forLoose a record of its own. As a plain
        // copy it would share c.figure's record, and with it any cached box.
        forLoose.mutablePath();
        expectBox(forLoose.looseBounds(), c.loose, c.name);
        expectBox(c.figure.tightBounds(), c.tight, c.name);
        // A default box is empty, so adding the figure to it must give exactly the figure's tight
        // box.
        Box added;
        TightBounds::add(c.figure, added);
        expectBox(added, c.tight, c.name);
    }
}

// The order of the two reads matters: asked first, the loose box of this arch would reach y = 10,
// as in the test above.
TEST(Figure, TightBoundsServeAsLooseBoundsOnceComputed) {
    Figure f = fillOf(kArch);
    expectBox(f.tightBounds(), Box(0, 10, 0, 7.5f), "tight");
    expectBox(f.looseBounds(), Box(0, 10, 0, 7.5f), "loose after tight");
}

TEST(Figure, TransformedTightBoundsWidenTheStrokeByTheRows) {
    Figure f = strokeOf(Curve{1, {{0.0, 0.0}, {10.0, 0.0}}}, 4);
    Box box;
    // The map doubles x and shifts it by 100, and triples y. The segment lands on 100 to 120, and
    // the half width of 2 becomes 4 along x and 6 along y, hence 96 to 124 and -6 to 6.
    TightBounds::add(geom::Affinity<float>(2, 0, 0, 3, 100, 0), f, box);
    expectBox(box, Box(96, 124, -6, 6), "scaled");
}

// The stroke's own box is widened before it is united with the given one. Widening the union
// instead would push the far edges from 110 to 112.
TEST(Figure, StrokeBoundsLeaveAnEarlierBoxAlone) {
    Box box(100, 110, 100, 110);
    TightBounds::add(strokeOf(Curve{1, {{0.0, 0.0}, {10.0, 0.0}}}, 4), box);
    expectBox(box, Box(-2, 110, -2, 110), "union");
}

TEST(Figure, SignedArea) {
    Figure twoSquares = fillOf(kUnitCCW);
    twoSquares.mutablePath().push_back(Curve{1, {{5.0, 5.0}, {7.0, 5.0}, {7.0, 7.0}, {5.0, 7.0}}});
    struct Case {
        const char* name;
        Figure figure;
        // The second square of twoSquares has side 2, so 1 + 4 = 5. Three points are too few for a
        // cubic segment and give 0, not the triangle's 0.5. The arch runs from right to left,
        // which makes its area positive.
        float area;
    } cases[] = {
        {"counter-clockwise square", fillOf(kUnitCCW), 1},
        {"clockwise square", fillOf(kUnitCW), -1},
        {"single point", fillOf(Curve{1, {{3.0, 4.0}}}), 0},
        {"cubic with too few points", fillOf(Curve{3, {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}}), 0},
        // A parabolic arch y = 4x(1 - x) on [0, 1] as one cubic: its area is 2/3.
        {"cubic arch", fillOf(Curve{3, {{1.0, 0.0}, {2.0 / 3, 4.0 / 3}, {1.0 / 3, 4.0 / 3}, {0.0, 0.0}}}), 2.0f / 3},
        {"two curves add", twoSquares, 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.figure.signedArea(), c.area, 1e-5f) << c.name;
}

// Shoelace area in long double of a polygon given by its float vertices: an oracle independent of the figure.
long double polygonArea(const std::vector<P>& points) {
    long double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const P& a = points[i];
        const P& b = points[(i + 1) % points.size()];
        // The casts come before the products because a product of two floats can need 48 bits,
        // more than a float holds. The index wraps round, which adds the closing side.
        area += (static_cast<long double>(a[0]) * b[1] - static_cast<long double>(a[1]) * b[0]) / 2;
    }
    return area;
}

TEST(Figure, SignedAreaIsExactFarFromTheOrigin) {
    // Small squares and thin slivers at 0, 10,000 and 30,000 (and on the negative side): their exact
    // areas are representable, and a float sum of coordinate products loses them.
    for (float at : {0.0f, 10000.0f, 30000.0f, -30000.0f}) {
        // Near 30,000 the coordinate products are about 9e8, where neighbouring floats are 64
        // apart, so a unit area would vanish in a float sum. The sizes here are exact in float at
        // each of these positions, so the expected area is w * h without rounding.
        const struct { const char* name; float w, h; } shapes[] = {{"unit square", 1, 1}, {"half square", 0.5f, 0.5f},
                                                                    {"sliver", 100, 0.0625f}, {"tall sliver", 0.125f, 40}};
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(at));
            const Curve square{1, {{at, at}, {at + shape.w, at}, {at + shape.w, at + shape.h}, {at, at + shape.h}}};
            EXPECT_NEAR(fillOf(square).signedArea(), shape.w * shape.h, 1e-6f * shape.w * shape.h);
            // The same outline as cubics with control points on the sides.
            const float x1 = at + shape.w, y1 = at + shape.h;
            // Thirds of the width may round in float, but that only slides a control point along
            // its straight side and leaves the enclosed area unchanged.
            const Curve cubic{3, {{at, at}, {at + shape.w / 3, at}, {at + 2 * shape.w / 3, at}, {x1, at},
                                  {x1, at + shape.h / 4}, {x1, at + shape.h / 2}, {x1, y1},
                                  {at + shape.w / 2, y1}, {at + shape.w / 4, y1}, {at, y1},
                                  {at, at + shape.h / 2}, {at, at + shape.h / 4}, {at, at}}};
            EXPECT_NEAR(fillOf(cubic).signedArea(), shape.w * shape.h, 1e-5f * shape.w * shape.h);
        }
    }
    // Random lattice polygons anywhere in the drawing space against the long double shoelace.
    std::uint32_t seed = 7;
    // A fixed seed makes each run use the same polygons. The multiplication wraps modulo 2^32 by
    // design, and the shift drops the low bits, which repeat soonest in such a generator.
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 200; ++round) {
        const float cx = float(int(next() % 60000) - 30000), cy = float(int(next() % 60000) - 30000);
        std::vector<P> points;
        const int n = 3 + int(next() % 8);
        // Each vertex lies 0 to 15.75 from the whole-number centre in steps of a quarter, which
        // float holds exactly at this range. The polygons may cross themselves; both sums are
        // signed, so they still agree.
        for (int i = 0; i < n; ++i) points.push_back(P(cx + float(next() % 64) / 4, cy + float(next() % 64) / 4));
        const long double expected = polygonArea(points);
        EXPECT_NEAR(fillOf(Curve{1, points}).signedArea(), double(expected), 1e-3) << round;
    }
}

TEST(Figure, CopiesAreIsolated) {
    Figure a = fillOf(kUnitCCW);
    // Reading the box before copying puts it in the cache, so the later checks on b also show that
    // its change does not leave it with a's old box.
    expectBox(a.tightBounds(), Box(0, 1, 0, 1), "a");
    Figure b = a;
    EXPECT_TRUE(b.sharesRecordWith(a));
    b.mutablePath()[0].points[2] = P(5.0, 5.0);
    EXPECT_FALSE(b.sharesRecordWith(a));
    EXPECT_EQ(a.path()[0].points[2], P(1.0, 1.0));
    expectBox(a.tightBounds(), Box(0, 1, 0, 1), "a after b changed");
    expectBox(b.tightBounds(), Box(0, 5, 0, 5), "b");

    Figure c = a;
    c.mutablePaint().color[3] = 0.25f;
    EXPECT_EQ(a.paint().color[3], 1.0f);
    Figure d = a;
    d.append(kUnitCW);
    EXPECT_EQ(a.path().size(), 1u);
    EXPECT_EQ(d.path().size(), 2u);
}

// With a box already cached, append only extends it by the new curve: the point at 20 gives 20,
// not 22. The figure g has no cached box when it is appended to, so its box is worked out
// afterwards from the whole path.
TEST(Figure, AppendGrowsACachedTightBox) {
    Figure f = strokeOf(Curve{1, {{0.0, 0.0}, {10.0, 0.0}}}, 4);
    expectBox(f.tightBounds(), Box(-2, 12, -2, 2), "before");
    f.append(Curve{1, {{20.0, 20.0}}});
    // The curve counts alone, without the stroke width.
    expectBox(f.tightBounds(), Box(-2, 20, -2, 20), "after");
    expectBox(f.looseBounds(), Box(-2, 20, -2, 20), "loose");

    Figure g = fillOf(kUnitCCW);
    g.append(Curve{1, {{-3.0, -3.0}}});
    expectBox(g.tightBounds(), Box(-3, 1, -3, 1), "uncached");
}

TEST(Figure, ExpandLeavesAFillAlone) {
    Figure f = fillOf(kArch);
    Figure copy = f;
    f.expand();
    // Still sharing the record shows that expand returned before asking for anything mutable.
    EXPECT_TRUE(f.sharesRecordWith(copy));
    EXPECT_EQ(f.path()[0], kArch);
}

TEST(Figure, ExpandTurnsAStrokeIntoItsOutline) {
    for (int degree : {1, 3}) {
        Curve centre{1, {{0.0, 0.0}, {20.0, 0.0}}};
        if (degree == 3) centre = Curve{3, {{0.0, 0.0}, {5.0, 5.0}, {15.0, 5.0}, {20.0, 0.0}}};
        Figure f = strokeOf(centre, 4);
        // Taken before expand, this copy keeps the stroke, whose widened bounds are what the
        // outline is measured against.
        const Figure original = f;
        f.expand();
        EXPECT_TRUE(f.paint().fill) << degree;
        EXPECT_FALSE(f.paint().eraser);
        EXPECT_EQ(f.paint().width, 4.0f);
        EXPECT_FALSE(original.paint().fill);  // the copy kept its record
        ASSERT_EQ(f.path().size(), 1u);
        EXPECT_EQ(f.path()[0].degree, degree);
        const Box box = f.tightBounds();
        const Box expected = original.tightBounds();
        EXPECT_NEAR(box.x0, expected.x0, 0.3f) << degree;
        EXPECT_NEAR(box.x1, expected.x1, 0.3f) << degree;
        EXPECT_NEAR(box.y0, expected.y0, 0.3f) << degree;
        EXPECT_NEAR(box.y1, expected.y1, 0.3f) << degree;
        // The outline is a closed shape around the centre line.
        EXPECT_NE(f.path().windingNumber(P(10.0, degree == 3 ? 3.75 : 0.0)), 0) << degree;
        // The cubic centre line peaks at 5 * 3/4 = 3.75, so with a half width of 2 the outline
        // ends near 5.75 and y = 10 is well outside.
        EXPECT_EQ(f.path().windingNumber(P(10.0, 10.0)), 0) << degree;
    }
}

// Tile-drawing threads read the bounds of figures whose records the main thread shares. Run under
// a thread sanitizer, this catches an unguarded cache fill.
TEST(Figure, BoundsMayBeReadFromSeveralThreads) {
    std::vector<Figure> figures;
    for (int i = 0; i < 200; ++i) {
        Figure f = strokeOf(Curve{3, {{0.0, 0.0}, {0.0, float(i)}, {10.0, float(i)}, {10.0, 0.0}}}, 2);
        figures.push_back(f);
    }
    std::atomic<int> wrong{0};
    auto reader = [&](bool loose) {
        for (int i = 0; i < 200; ++i) {
            // By reference, as the drawing threads read a graphic's figure: copying the handle
            // would synchronise the threads through its reference count and hide a race.
            const Figure& shared = figures[i];
            const Box box = loose ? shared.looseBounds() : shared.tightBounds();
            // Only x is compared, since it is -1 to 11 for both kinds of box. The loose top is i +
            // 1 or 0.75i + 1, depending on whether another thread has already cached the tight
            // box. Misses are counted atomically and checked after the join.
            if (!(box.x0 == -1 && box.x1 == 11)) ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(reader, t % 2 == 1);
    for (int i = 0; i < 200; ++i) {
        Figure copy = figures[i];
        copy.mutablePaint().color[0] = 1;  // copy on write while others read
    }
    // The threads hold references to figures and wrong, so they must finish before either is read
    // for the final checks or goes out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int i = 0; i < 200; ++i) EXPECT_NEAR(figures[i].tightBounds().y1, 0.75f * i + 1, 1e-3f);
}

// Figures with an area of their own index, as squares of side √i.
std::vector<Figure> namedFigures(int n) {
    std::vector<Figure> list;
    for (int i = 0; i < n; ++i) {
        Figure f = fillOf(kUnitCCW);
        // The index is stored in the first colour component, and the outline is the same unit
        // square throughout.
        f.mutablePaint().color[0] = float(i);
        list.push_back(f);
    }
    return list;
}

TEST(VectorOutputVisitor, ReplacesInsertsAndErases) {
    struct Case {
        const char* name;
        int before, position, replace, outputs;
        // The final size is before - replace + outputs, for example 5 - 3 + 5 = 7.
        int size;
    } cases[] = {
        {"fewer outputs erase the rest", 5, 1, 3, 1, 3},
        {"more outputs insert after", 5, 1, 3, 5, 7},
        {"no output erases all replaced", 4, 0, 2, 0, 2},
        {"same count overwrites", 3, 0, 3, 3, 3},
    };
    for (const Case& c : cases) {
        std::vector<Figure> list = namedFigures(c.before);
        // Replacement starts at position and covers replace figures. With both thresholds at 0,
        // none of these unit squares is rejected.
        Figure::VectorOutputVisitor visitor(list, list.begin() + c.position, c.replace, 0, 0);
        visitor.beginFigures();
        for (int i = 0; i < c.outputs; ++i) {
            Figure& f = visitor.beginFigure();
            // A slot reused from the list held a unit square, so beginFigure has to clear it
            // before handing it out.
            EXPECT_TRUE(f.path().empty()) << c.name;
            f.mutablePaint().color[0] = 100.0f + i;
            f.append(kUnitCCW);
            visitor.endFigure(f);
        }
        visitor.endFigures();
        ASSERT_EQ(int(list.size()), c.size) << c.name;
        for (int i = 0; i < c.position; ++i) EXPECT_EQ(list[i].paint().color[0], float(i)) << c.name;
        for (int i = 0; i < c.outputs; ++i) EXPECT_EQ(list[c.position + i].paint().color[0], 100.0f + i) << c.name;
        // In the first case 5 - 1 - 3 = 1 figure follows the replaced range. It must still carry
        // index 4, wherever the outputs have moved it.
        const int keptAfter = c.before - c.position - c.replace;
        for (int i = 0; i < keptAfter; ++i)
            EXPECT_EQ(list[c.position + c.outputs + i].paint().color[0], float(c.position + c.replace + i)) << c.name;
    }
}

TEST(VectorOutputVisitor, RejectedFiguresAreReusedOrErased) {
    std::vector<Figure> list = namedFigures(2);
    // One figure is to be replaced, so the first accepted output takes its slot and the second has
    // to be inserted before the figure with index 1.
    Figure::VectorOutputVisitor visitor(list, list.begin(), 1, 0.5f, 0.5f);
    const Curve tiny{1, {{0.0, 0.0}, {0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}}};  // area 0.25
    const Curve thin{1, {{0.0, 0.0}, {10.0, 0.0}, {0.0, 1.0}}};             // area 5, fill ratio 0.5
    const Curve sliver{1, {{0.0, 0.0}, {1.0, 0.0}, {10.0, 10.0}, {9.0, 10.0}}};    // area 10, ratio 0.1
    struct Step {
        Curve curve;
        // With both limits at 0.5, tiny fails on area although it fills its box. The ratio of thin
        // is 5 / (10 * 1) = 0.5, exactly the limit, so the limit itself is accepted. The sliver
        // has ample area but fills only 10 / 100 of its box.
        bool accepted;
    } steps[] = {{tiny, false}, {thin, true}, {sliver, false}, {kUnitCCW, true}, {tiny, false}};
    int expectedCount = 0;
    for (const Step& s : steps) {
        Figure& f = visitor.beginFigure();
        f.append(s.curve);
        EXPECT_EQ(visitor.shouldAccept(f), s.accepted);
        visitor.endFigure(f);
        if (s.accepted) ++expectedCount;
        EXPECT_EQ(visitor.outputCount(), expectedCount);
    }
    visitor.endFigures();
    ASSERT_EQ(list.size(), 3u);  // two outputs and the figure that followed
    // Finding thin first shows that the slot of the rejected tiny was emptied and used again. The
    // last tiny has no successor to reuse its slot, so endFigures must erase it to leave three
    // figures.
    EXPECT_EQ(list[0].path()[0], thin);
    EXPECT_EQ(list[1].path()[0], kUnitCCW);
    EXPECT_EQ(list[2].paint().color[0], 1.0f);
}

}  // namespace
}  // namespace shapes
