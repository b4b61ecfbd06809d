#include "xplat/libs/sketch/v1/src/operators/region_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Vec4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

const Vec4 kBlack(0.0, 0.0, 0.0, 1.0);
const Vec4 kRed(1.0, 0.0, 0.0, 1.0);
const Vec4 kBlue(0.0, 0.0, 1.0, 1.0);
const Vec4 kClear(0.0, 0.0, 0.0, 0.0);

shapes::Figure square(float x0, float y0, float x1, float y1, const Vec4& colour) {
    shapes::Figure f = graphics::testing::rectangle(x0, y0, x1, y1);
    f.mutablePaint().makeFill(colour);
    return f;
}

// A square outline from (x0, y0) to (x1, y1) of the given thickness: its hole is a closed area.
shapes::Figure ring(float x0, float y0, float x1, float y1, float thickness, const Vec4& colour) {
    shapes::Figure f = square(x0, y0, x1, y1, colour);
    auto& path = f.mutablePath();
    path.moveTo({x0 + thickness, y0 + thickness});  // clockwise
    path.lineTo({x0 + thickness, y1 - thickness});
    path.lineTo({x1 - thickness, y1 - thickness});
    path.lineTo({x1 - thickness, y0 + thickness});
    return f;
}

// Counts its calls and throws at the chosen one.
class CancellingProgress : public RegionFill::Progress {
public:
    explicit CancellingProgress(int throwAt) : throwAt_(throwAt) {}
    void checkProgress() override {
        if (++calls == throwAt_) throw std::runtime_error("cancelled");
    }
    int calls = 0;

private:
    int throwAt_;
};

void expectNear(const Box& b, float x0, float x1, float y0, float y1, float tolerance = 0.05f) {
    EXPECT_NEAR(b.x0, x0, tolerance);
    EXPECT_NEAR(b.x1, x1, tolerance);
    EXPECT_NEAR(b.y0, y0, tolerance);
    EXPECT_NEAR(b.y1, y1, tolerance);
}

class RegionFillTest : public ::testing::Test {
protected:
    graphics::FigureGraphic& add(const shapes::Figure& f, bool visible = true) {
        auto g = graphics::testing::figureGraphic(f, &collective);
        g->setVisible(visible);
        group->addChild(*g);
        return *g;
    }
    graphics::ImageGraphic& addImage(float x, float y, float width, float height) {
        auto g = graphics::testing::imageGraphic(width, height, &collective);
        g->setTransform(geom::Affinity<float>::translation(x, y));
        group->addChild(*g);
        return *g;
    }
    // setup, prepare and generate as the fill task runs them (tolerance 0); the generate count.
    int fill(Vec2 point, const Vec4& colour, float window = 0, float scale = 1) {
        bucket.setup(*group, point);
        RegionFill::Progress progress;
        bucket.prepare(point, colour, 0, window, scale, progress);
        return bucket.generate(point, colour);
    }
    const RegionFill::Impl& strategy() const { return *bucket.strategy(); }
    bool isExact() const { return dynamic_cast<const RegionFill::Impl::Exact*>(bucket.strategy()) != nullptr; }

    std::vector<const graphics::Graphic*> children() const {
        std::vector<const graphics::Graphic*> out;
        for (const graphics::Graphic& g : std::as_const(*group)) out.push_back(&g);
        return out;
    }
    const shapes::Figure& figureAt(std::size_t i) const {
        return dynamic_cast<const graphics::FigureGraphic&>(*children().at(i)).figure();
    }
    const shapes::Figure& front() const { return figureAt(group->numChildren() - 1); }
    // The colour of the front-most visible figure covering the point, clear when none.
    Vec4 colourAt(Vec2 p) const {
        Vec4 colour = kClear;
        for (const graphics::Graphic* g : children()) {
            const auto* f = dynamic_cast<const graphics::FigureGraphic*>(g);
            if (f && f->visible() && f->figure().path().windingNumber(p) != 0) colour = f->figure().paint().color;
        }
        return colour;
    }

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    RegionFill bucket;
};

TEST_F(RegionFillTest, StrategyFollowsTheVisibleColourUnderThePoint) {
    struct Case {
        const char* name;
        Vec4 colour;
        bool visible;
        bool exact;
    } cases[] = {
        {"opaque figure", kBlack, true, true},
        {"figure of alpha 0", kClear, true, false},
        {"hidden opaque figure", kBlack, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group = graphics::Group::create(&collective);
        add(square(0, 0, 10, 10, c.colour), c.visible);
        bucket.setup(*group, Vec2(5, 5));
        EXPECT_EQ(isExact(), c.exact);
        expectNear(strategy().box(), -20, 30, -20, 30, 0);
    }
}

TEST_F(RegionFillTest, NestedGroupTransformsPlaceTheFiguresForEveryPass) {
    auto inner = graphics::Group::create(&collective);
    inner->setTransform(geom::Affinity<float>::translation(100, 0));
    auto g = graphics::testing::figureGraphic(square(0, 0, 10, 10, kBlack), &collective);
    inner->addChild(*g);
    group->addChild(*inner);

    EXPECT_EQ(fill(Vec2(105, 5), kRed), 1);
    EXPECT_TRUE(isExact());
    expectNear(front().tightBounds(), 100, 110, 0, 10);
    EXPECT_EQ(front().paint().color, kRed);
}

TEST_F(RegionFillTest, EmptyCanvasOpenToTheOutsideFillsTheWorldBoxLessTheFigures) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    // The ring loses a sliver where the grown fill overlaps it: removed, one piece, the fill.
    EXPECT_EQ(fill(Vec2(-5, -5), kRed), 3);
    EXPECT_FALSE(isExact());
    ASSERT_EQ(group->numChildren(), 2u);
    expectNear(front().tightBounds(), -20, 120, -20, 120);
    EXPECT_EQ(colourAt(Vec2(-5, -5)), kRed);
    EXPECT_EQ(colourAt(Vec2(110, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(5, 50)), kBlack);
    EXPECT_EQ(colourAt(Vec2(50, 50)), kClear);  // the closed hole is another area
}

TEST_F(RegionFillTest, ClosedAreaOfEmptyCanvasIsFilledExactly) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    EXPECT_EQ(fill(Vec2(50, 50), kRed), 3);
    expectNear(front().tightBounds(), 10 - 0.01f, 90 + 0.01f, 10 - 0.01f, 90 + 0.01f, 0.005f);
    EXPECT_EQ(colourAt(Vec2(50, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(5, 50)), kBlack);
    EXPECT_EQ(colourAt(Vec2(-5, -5)), kClear);
}

TEST_F(RegionFillTest, RasterEstimateGivesTheSameFill) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    add(square(30, 30, 70, 70, kBlue));
    EXPECT_EQ(fill(Vec2(50, 50), kRed, 64, 0.5f), 2);
    EXPECT_TRUE(isExact());
    expectNear(front().tightBounds(), 30, 70, 30, 70);
    EXPECT_EQ(colourAt(Vec2(50, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(20, 50)), kClear);
}

TEST_F(RegionFillTest, NothingHappensWithoutAnAreaOrWithAClearColourOnCanvas) {
    struct Case {
        const char* name;
        shapes::Figure figure;
        Vec2 point;
        Vec4 colour;
    } cases[] = {
        {"clear colour on empty canvas", ring(0, 0, 100, 100, 10, kBlack), Vec2(50, 50), kClear},
        // The empty strategy counts every figure as covering, whatever its alpha.
        {"figure of alpha 0 under the point", square(0, 0, 10, 10, kClear), Vec2(5, 5), kRed},
        {"point outside the drawing's box", square(0, 0, 10, 10, kBlack), Vec2(500, 500), kRed},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        group = graphics::Group::create(&collective);
        const graphics::Graphic& only = add(c.figure);
        EXPECT_EQ(fill(c.point, c.colour), 0);
        ASSERT_EQ(group->numChildren(), 1u);
        EXPECT_EQ(children()[0], &only);
        EXPECT_TRUE(strategy().fillFigure().path().empty());
    }
}

// A layer without graphics has no bounds to make a world of; an image alone bounds the world but
// does not stop the fill.
TEST_F(RegionFillTest, EmptyLayerIsLeftAloneAndAnImageAloneIsFilledOver) {
    EXPECT_EQ(fill(Vec2(0, 0), kRed), 0);
    EXPECT_EQ(group->numChildren(), 0u);
    addImage(0, 0, 10, 10);
    EXPECT_EQ(fill(Vec2(5, 5), kRed), 1);
    ASSERT_EQ(group->numChildren(), 2u);
    expectNear(front().tightBounds(), -20, 30, -20, 30);
}

TEST_F(RegionFillTest, PointOnAFigureRepaintsItsVisibleRegion) {
    add(square(0, 0, 100, 100, kBlack));
    add(square(50, -10, 150, 110, kBlue));
    // The black square keeps only what the blue one covers; the blue one loses a sliver.
    EXPECT_EQ(fill(Vec2(25, 50), kRed), 5);
    EXPECT_TRUE(isExact());
    ASSERT_EQ(group->numChildren(), 3u);
    expectNear(front().tightBounds(), 0, 50, 0, 100);
    EXPECT_EQ(front().paint().color, kRed);
    EXPECT_EQ(colourAt(Vec2(25, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(75, 50)), kBlue);
}

TEST_F(RegionFillTest, AreaNextToTheSameColourBecomesOneFigure) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    add(square(10, 10, 50, 90, kRed));
    // Ring cut (removed plus one piece), the red square removed whole, the merged fill added.
    EXPECT_EQ(fill(Vec2(70, 50), kRed), 4);
    ASSERT_EQ(group->numChildren(), 2u);
    expectNear(front().tightBounds(), 10, 90, 10, 90);
    EXPECT_EQ(front().path().size(), 1u);
    EXPECT_EQ(colourAt(Vec2(30, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(70, 50)), kRed);
    EXPECT_EQ(colourAt(Vec2(5, 50)), kBlack);
}

TEST_F(RegionFillTest, ClearColourCutsTheAreaOutOfEveryFigure) {
    add(square(0, 0, 100, 100, kBlack));
    add(square(50, 0, 150, 100, kBlue));
    add(square(200, 0, 210, 10, kBlue));  // far away: untouched
    EXPECT_EQ(fill(Vec2(25, 50), kClear), 4);
    ASSERT_EQ(group->numChildren(), 3u);
    EXPECT_EQ(colourAt(Vec2(25, 50)), kClear);
    EXPECT_EQ(colourAt(Vec2(75, 50)), kBlue);
    EXPECT_EQ(colourAt(Vec2(205, 5)), kBlue);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(figureAt(i).paint().color, kClear);
}

TEST_F(RegionFillTest, SmallShapesFarFromTheOriginAreKept) {
    // Areas decide which cut pieces are dropped; far from the origin they must still be exact.
    for (float at : {0.0f, 12000.0f}) {
        SCOPED_TRACE(at);
        group = graphics::Group::create(&collective);
        add(ring(at - 100, at - 100, at + 100, at + 100, 10, kBlack));
        std::vector<Vec2> centres;
        for (int i = 0; i < 6; ++i) {
            const float x = at - 60 + 25 * float(i);
            add(square(x, at, x + 1.5f, at + 1.5f, kBlue));
            centres.push_back(Vec2(x + 0.75f, at + 0.75f));
        }
        EXPECT_GT(fill(Vec2(at, at - 50), kRed), 0);
        for (const Vec2& c : centres) EXPECT_EQ(colourAt(c), kBlue) << c[0];
        EXPECT_EQ(colourAt(Vec2(at, at - 50)), kRed);
        EXPECT_EQ(colourAt(Vec2(at - 95, at)), kBlack);
    }
}

// Ink between two circles drawn with four cubics each, filled inside: every point of the ink
// stays ink, unless the fill's small growth covers it, and every point of the hole is filled. The
// points are sampled densely round the inner edge, where the fill meets the ink.
TEST_F(RegionFillTest, FillInsideACurvedRingTakesNoInk) {
    // The planar map holds every point on a grid of 1/256 unit; `onGrid` rounds the same way.
    auto circle = [](shapes::Path& path, float r, bool clockwise, bool onGrid) {
        auto at = [onGrid](float x, float y) {
            return onGrid ? Vec2(std::round(x * 256) / 256, std::round(y * 256) / 256) : Vec2(x, y);
        };
        const float k = 0.5522847f * r;
        const float s = clockwise ? -1.0f : 1.0f;
        path.moveTo(at(r, 0));
        path.curveTo(at(r, s * k), at(k, s * r), at(0, s * r));
        path.curveTo(at(-k, s * r), at(-r, s * k), at(-r, 0));
        path.curveTo(at(-r, -s * k), at(-k, -s * r), at(0, -s * r));
        path.curveTo(at(k, -s * r), at(r, -s * k), at(r, 0));
    };
    shapes::Figure ink, inkOnGrid, hole;
    ink.mutablePaint().makeFill(kBlack);
    circle(ink.mutablePath(), 100, false, false);
    circle(ink.mutablePath(), 80, true, false);
    circle(inkOnGrid.mutablePath(), 100, false, true);
    circle(inkOnGrid.mutablePath(), 80, true, true);
    // The hole's edge as the ink's own path draws it: the fill must reach it everywhere.
    circle(hole.mutablePath(), 80, false, false);
    add(ink);
    EXPECT_GT(fill(Vec2(0, 0), kRed), 0);
    ASSERT_EQ(group->numChildren(), 2u);
    // The fill covers the hole and grows 0.01 all round; the ink loses that growth and nothing more.
    const float growth = 2 * 3.14159265f * 80 * 0.01f;
    EXPECT_NEAR(front().signedArea(), hole.signedArea() + growth, 0.2f);
    EXPECT_NEAR(figureAt(0).signedArea(), inkOnGrid.signedArea() - growth, 0.2f);
    int lost = 0, unfilled = 0, overfilled = 0, samples = 0;
    const float radii[] = {78,     79,     79.5f,  79.9f,  79.97f, 79.99f, 79.995f, 80,  80.005f,
                           80.01f, 80.02f, 80.03f, 80.05f, 80.1f,  80.5f,  81,      82};
    for (int i = 0; i < 7200; ++i) {
        const float angle = float(i) * 6.2831853f / 7200;
        const Vec2 u(std::cos(angle), std::sin(angle));
        for (float r : radii) {
            const Vec2 p = u * r;
            const bool inHole = hole.path().windingNumber(p) != 0;
            // Within the fill's growth of the hole, measured along the radius.
            const bool nearHole = hole.path().windingNumber(u * (r - 0.02f)) != 0;
            const Vec4 c = colourAt(p);
            ++samples;
            if (c != kRed && c != kBlack) ++lost;
            else if (inHole && c != kRed) ++unfilled;
            else if (!inHole && c == kRed && !nearHole) ++overfilled;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << samples << " points neither ink nor fill";
    EXPECT_EQ(unfilled, 0) << "of " << samples << " points of the hole not filled";
    EXPECT_EQ(overfilled, 0) << "of " << samples << " points of ink filled beyond the growth";
}

TEST_F(RegionFillTest, SmallPiecesOfACutAreDropped) {
    // Of the black bar only a sliver of area 0.05 shows beside the blue one, and less remains of
    // it once the grown area is cut away: the bar goes whole.
    add(square(0, 0, 100, 1, kBlack));
    add(square(0.05f, 0, 100, 1, kBlue));
    EXPECT_EQ(fill(Vec2(50, 0.5f), kClear), 2);
    EXPECT_EQ(group->numChildren(), 0u);
}

TEST_F(RegionFillTest, ImagesNeitherStopTheFillNorGetCut) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    const graphics::Graphic& image = addImage(20, 20, 60, 60);
    add(square(200, 0, 210, 10, kBlue));
    EXPECT_EQ(fill(Vec2(50, 50), kRed), 3);
    const auto after = children();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1], &image);  // the ring's piece took the ring's place, before the image
    expectNear(front().tightBounds(), 10, 90, 10, 90);
    EXPECT_EQ(strategy().editList(), (std::vector<int>{0, 1}));
}

TEST_F(RegionFillTest, EditListCountsUntouchedChildrenBetweenCuts) {
    addImage(500, 500, 10, 10);
    add(square(0, 0, 100, 100, kBlack));
    add(square(300, 0, 310, 10, kBlue));
    add(square(50, 0, 150, 100, kBlue));
    EXPECT_EQ(fill(Vec2(25, 50), kClear), 4);
    EXPECT_EQ(strategy().editList(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(strategy().erasedPieces().size(), 2u);
}

// Hidden figures neither decide the strategy, nor bound the area, nor get cut.
TEST_F(RegionFillTest, HiddenFiguresTakeNoPart) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    const graphics::FigureGraphic& hidden = add(square(40, 40, 60, 60, kBlue), false);
    const shapes::Figure before = hidden.figure();
    EXPECT_EQ(fill(Vec2(50, 50), kRed), 3);
    EXPECT_FALSE(isExact());
    expectNear(front().tightBounds(), 10, 90, 10, 90);
    EXPECT_TRUE(hidden.figure().sharesRecordWith(before));
    EXPECT_EQ(children()[1], &hidden);
}

TEST_F(RegionFillTest, GenerateRunsOnceAndWithoutSetupDoesNothing) {
    RegionFill unset;
    EXPECT_EQ(unset.generate(Vec2(0, 0), kRed), 0);

    add(square(0, 0, 100, 100, kBlack));
    EXPECT_EQ(fill(Vec2(50, 50), kRed), 2);
    EXPECT_EQ(bucket.generate(Vec2(50, 50), kRed), 0);
    EXPECT_EQ(group->numChildren(), 1u);
}

// A planar map that gives up yields no regions; that must not pass for "no area here".
TEST_F(RegionFillTest, FailedPlanarMapFailsPrepare) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    add(square(40, 40, 60, 60, kBlue));
    const auto before = children();
    for (Vec2 point : {Vec2(50, 50), Vec2(20, 50)}) {
        bucket.setup(*group, point);
        RegionFill::Progress progress;
        {
            shapes::PlanarFailureScope failing;
            EXPECT_THROW(bucket.prepare(point, kRed, 0, 0, 1, progress), std::runtime_error);
        }
        EXPECT_EQ(bucket.generate(point, kRed), 0);
        EXPECT_EQ(children(), before);
    }
}

TEST_F(RegionFillTest, CancelledPrepareLeavesNothingBehind) {
    add(ring(0, 0, 100, 100, 10, kBlack));
    add(square(40, 40, 60, 60, kBlue));
    add(square(20, 20, 30, 30, kBlue));
    const auto before = children();
    // Throwing at each poll in turn reaches every pass: the region and fill passes, and the cuts.
    for (int throwAt = 1;; ++throwAt) {
        SCOPED_TRACE(throwAt);
        bucket.setup(*group, Vec2(50, 50));
        CancellingProgress progress(throwAt);
        bool cancelled = false;
        std::thread worker([&] {
            try {
                bucket.prepare(Vec2(50, 50), kRed, 0, 0, 1, progress);
            } catch (const std::runtime_error&) {
                cancelled = true;
            }
        });
        worker.join();
        if (!cancelled) break;
        EXPECT_TRUE(strategy().fillFigure().path().empty());
        EXPECT_TRUE(strategy().editList().empty());
        EXPECT_EQ(bucket.generate(Vec2(50, 50), kRed), 0);
        EXPECT_EQ(children(), before);
    }
    // A prepare that runs through afterwards still works.
    EXPECT_EQ(bucket.generate(Vec2(50, 50), kRed), 2);
    EXPECT_EQ(colourAt(Vec2(50, 50)), kRed);
}

}  // namespace
}  // namespace operators
