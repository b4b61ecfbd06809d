/*
 * Checks that erasing a batch of figures, on one thread or several, gives the same hits and the
 * same pieces as applying the eraser to each figure in turn. The results in turn are computed
 * first and serve as the reference for each thread count. Fixed seeds drive the scenes, and a
 * tally guards against scenes in which the eraser does too little to prove anything.
 */
#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/erasure_tally.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_log.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using shapes::testing::FigureLog;
using shapes::testing::freehandOutlines;

Figure painted(std::vector<Curve> curves, bool stroked) {
    Figure f;
    if (stroked)
        f.mutablePaint().makeStroke(geom::Vector<4, float>(0.6, 0.2, 0.1, 1.0), 3);
    else
        f.mutablePaint().makeFill(geom::Vector<4, float>(0.2, 0.4, 0.6, 1.0));
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

// The eraser applied to one figure after another on this thread, as before batches.
struct OneByOne {
    std::vector<bool> hits;
    std::vector<std::vector<Figure>> remaining;
};

// A fresh log for each target keeps its pieces apart from the others'. hits and remaining grow
// together, so one index finds both results of a target.
OneByOne applyInTurn(const FigureEraser& eraser, const std::vector<Figure>& targets) {
    OneByOne out;
    for (const Figure& target : targets) {
        FigureLog log;
        out.hits.push_back(eraser.apply(target, log));
        out.remaining.push_back(log.figures);
    }
    return out;
}

// Returns an empty text when all agrees, otherwise a note on the first difference, which the
// failed expectation prints. The number of results is compared first because the loop uses got's
// indices on expected.
std::string sameAs(const OneByOne& expected, const std::vector<ErasedFigure>& got) {
    if (got.size() != expected.hits.size()) return "results for " + std::to_string(got.size()) + " figures";
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].hit != expected.hits[i]) return "hit differs at figure " + std::to_string(i);
        if (got[i].remaining.size() != expected.remaining[i].size())
            return "piece count differs at figure " + std::to_string(i);
        for (std::size_t k = 0; k < got[i].remaining.size(); ++k) {
            const Figure& a = got[i].remaining[k];
            const Figure& b = expected.remaining[i][k];
            // Coordinates are compared exactly, without a tolerance, and pieces by position, so a
            // different order of pieces also counts as a difference.
            if (!(a.path() == b.path())) return "path differs at figure " + std::to_string(i);
            if (!(a.paint().color == b.paint().color) || a.paint().fill != b.paint().fill)
                return "paint differs at figure " + std::to_string(i);
        }
    }
    return "";
}

// Random freehand scenes (filled strokes, and strokes still to be expanded into their outlines) under a
// long freehand eraser: on several threads and on one, every figure comes out as applying the eraser
// to the figures one after another made it, piece for piece.
TEST(EraserBatch, SeveralThreadsCutEveryFigureAsOneByOneDid) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    shapes::testing::ErasureTally tally;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // The draw below 0.25 makes about a quarter of the targets strokes and leaves the others
        // filled.
        std::vector<Figure> targets;
        for (const Curve& c : freehandOutlines(200 + seed, 40, 400, Vec2(0, 0)))
            targets.push_back(painted({c}, unit(rng) < 0.25f));
        // The eraser figure has to be a fill, since a stroke used as an eraser touches nothing.
        Figure eraserFigure = painted(freehandOutlines(seed, 3, 150, Vec2(0, 0)), false);
        // The offset lies between 4 and 14. It comes before the FigureEraser is built, because the
        // eraser prepares its outline in its constructor.
        eraserFigure.offset(4 + 10 * unit(rng));
        const FigureEraser eraser(eraserFigure);
        const OneByOne expected = applyInTurn(eraser, targets);
        // One thread checks the batch code by itself; four add the sharing of work between
        // threads.
        for (unsigned threads : {1u, 4u}) {
            const std::vector<ErasedFigure> got = eraseEach(eraser, targets, threads);
            EXPECT_EQ(sameAs(expected, got), "") << "seed " << seed << ", " << threads << " threads";
        }
        // Counted from the reference results and outside the thread loop, so each figure enters
        // the tally once.
        for (std::size_t i = 0; i < targets.size(); ++i) tally.add(expected.hits[i], expected.remaining[i].size());
    }
    // The scenes really cut, keep and remove figures.
    EXPECT_GT(tally.cut, 20) << tally.describe();
    EXPECT_GT(tally.kept, 20) << tally.describe();
    EXPECT_GT(tally.removed, 0) << tally.describe();
}

// With no figures there is less work than threads, and the call must still return, with an empty
// list.
TEST(EraserBatch, NoFiguresNoResults) {
    Figure eraserFigure = painted(freehandOutlines(1, 1, 10, Vec2(0, 0)), false);
    const FigureEraser eraser(eraserFigure);
    EXPECT_TRUE(eraseEach(eraser, {}, 4).empty());
}

}  // namespace
}  // namespace shapes
