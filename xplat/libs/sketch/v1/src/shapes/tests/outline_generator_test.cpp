/*
 * Checks the two steps of turning a brush stroke into an outline: flattening a curve in place,
 * with tolerances picked from its size and width, and sweeping a nib along a centre line. Results
 * are compared with a direct flattening or probed by extent and winding number, so most checks
 * don't depend on the exact points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/outline_generator.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"

namespace shapes {
namespace {

using P = Curve::Point;

// A single cubic on the corners of a square. It reaches only 0.75 of size in height, since the two
// upper control points weigh 3/8 each at its middle.
Curve arch(float size) {
    return Curve{3, {{0.0, 0.0}, {0.0, size}, {size, size}, {size, 0.0}}};
}

TEST(OutlineGenerator, SampleCurveChoosesItsToleranceFromSizeAndWidth) {
    struct Case {
        const char* name;
        float size, tolerance, width;
        float flatness, length;  // the tolerances the flattening must use
    } cases[] = {
        {"large and wide", 1000, 0.5f, 40, 0.25f, 2},
        {"small and thin", 10, 0.5f, 1, 0.1f, 0.8f},
        {"never finer than 0.05", 10, 0.5f, 0.01f, 0.025f, 0.2f},
        {"huge curves by their size", 400000, 0.5f, 40, 100, 800},
    };
    // In each row length is eight times flatness. Width 40 gives half the tolerance, 0.25; width 1
    // gives 0.1; the 0.05 floor is halved to 0.025.
    for (const Case& c : cases) {
        Curve generated = arch(c.size);
        OutlineGenerator::sampleCurve(generated, c.tolerance, c.width);
        Curve expected = arch(c.size);
        expected.sample(c.flatness, c.length);
        EXPECT_EQ(generated, expected) << c.name;
        EXPECT_EQ(generated.degree, 1) << c.name;
    }
}

TEST(OutlineGenerator, SampleCurveLeavesPolylinesAlone) {
    Curve line{1, {{0.0, 0.0}, {5.0, 5.0}}};
    const Curve before = line;
    OutlineGenerator::sampleCurve(line, 0.5f, 2);
    EXPECT_EQ(line, before);
}

TEST(OutlineGenerator, OnePointGivesTheNibAtThatPoint) {
    const Curve& nib = Paint::Brush::defaultBrush()->shape();
    const Curve centre{1, {{100.0, 50.0}}};
    Curve out;
    // The nib has radius 5, so a scale of 0.4 makes it 2: x runs from 98 to 102 and y from 48 to
    // 52.
    OutlineGenerator::sweepOutline(centre, nib, {0.4f}, 1, 0.5f, out);
    EXPECT_EQ(out.degree, 1);
    ASSERT_FALSE(out.points.empty());
    geom::Box<float> box;
    for (const P& p : out.points) box.add(p);
    EXPECT_NEAR(box.x0, 98, 1e-3f);
    EXPECT_NEAR(box.x1, 102, 1e-3f);
    EXPECT_NEAR(box.y0, 48, 1e-3f);
    EXPECT_NEAR(box.y1, 52, 1e-3f);
}

TEST(OutlineGenerator, SweepMayWriteOverItsCentre) {
    const Curve& nib = Paint::Brush::defaultBrush()->shape();
    Curve centre{1, {{0.0, 0.0}, {10.0, 0.0}, {20.0, 0.0}}};
    // The centre is both input and output, so it must not be overwritten while it is still being
    // read.
    OutlineGenerator::sweepOutline(centre, nib, {0.2f, 0.2f, 0.2f}, 3, 0.5f, centre);
    EXPECT_EQ(centre.degree, 3);
    ASSERT_GE(centre.points.size(), 4u);
    // Cubics joined end to end share their end points, so n of them take 3n + 1 points.
    EXPECT_EQ((centre.points.size() - 1) % 3, 0u);
    // Scale 0.2 gives a half width of 1: the middle of the line is inside, and a point 5 away is
    // not.
    EXPECT_EQ(centre.windingNumber(P(10.0, 0.0)) != 0, true);
    EXPECT_EQ(centre.windingNumber(P(10.0, 5.0)), 0);
}

TEST(OutlineGenerator, AnEmptyCentrePassesTheAssertionOn) {
    const Curve& nib = Paint::Brush::defaultBrush()->shape();
    Curve out{3, {{1.0, 1.0}}};
    EXPECT_THROW(OutlineGenerator::sweepOutline(Curve{}, nib, {}, 1, 0.5f, out), brs1_assertion);
}

}  // namespace
}  // namespace shapes
