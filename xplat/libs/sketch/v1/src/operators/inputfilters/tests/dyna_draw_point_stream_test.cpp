/*
 * Checks the pen filter with steps small enough to work out by hand. A typical test sets the
 * parameters, starts a stroke with begin, feeds raw samples through addPoint and reads back the
 * filtered position, width and velocity. In a plain step from rest, the distance to the target
 * divided by the mass is the acceleration, and the drag scales the resulting velocity before it
 * moves the pen. Each filter is made afresh, so no motion carries over from one test to the next.
 */
#include "xplat/libs/sketch/v1/src/operators/inputfilters/dyna_draw_point_stream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace operators::inputfilters {
namespace {

using Vec2 = geom::Vector<2, float>;
using Vec4 = DynaDrawPointStream::Vec4;

TEST(DynaDrawPointStream, Defaults) {
    DynaDrawPointStream f;
    EXPECT_EQ(f.algorithm(), DynaDrawPointStream::Plain);
    EXPECT_EQ(f.algorithm(), 100);
    EXPECT_EQ(f.mass(), Vec4(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(f.drag(), Vec4(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(f.massFactor(), -1);
    EXPECT_EQ(f.lowSpeed(), 0);
    EXPECT_EQ(f.highSpeed(), 0);
}

// From rest, 10 / 0.5 gives the acceleration 20 and 20 * 0.5 the velocity 10, so the defaults
// cover the whole distance in one step. These values are exact in binary, which allows exact
// comparison.
TEST(DynaDrawPointStream, PlainStepWithDefaultsReachesTheTarget) {
    DynaDrawPointStream f;
    f.begin(Vec2(0, 0), 1, 0);
    ASSERT_TRUE(f.addPoint(Vec2(10, 0), 1, 0));
    EXPECT_EQ(f.acceleration(), Vec4(20, 0, 0, 0));
    EXPECT_EQ(f.velocity(), Vec4(10, 0, 0, 0));
    EXPECT_EQ(f.value(), Vec2(10, 0));
    EXPECT_EQ(f.r(), 1);
    EXPECT_EQ(f.s(), 0);
}

TEST(DynaDrawPointStream, PlainStepLagsBehindWithHeavierMass) {
    DynaDrawPointStream f;
    f.setParameters(DynaDrawPointStream::Plain, 2.0f, -1, 0, 0, 0.5f);
    f.begin(Vec2(0, 0), 4, 0);
    ASSERT_TRUE(f.addPoint(Vec2(8, 0), 8, 0));
    EXPECT_FLOAT_EQ(f.value()[0], 2);  // 8 / 2 * 0.5
    EXPECT_FLOAT_EQ(f.r(), 5);         // 4 + 4 / 2 * 0.5
}

TEST(DynaDrawPointStream, TinyMoveGivesNoPoint) {
    DynaDrawPointStream f;
    f.begin(Vec2(1, 1), 1, 0);
    // Adding 1e-7f moves x by one float step, about 1.19e-7, so the two samples do differ. The
    // width change from 1 to 3 is dropped along with the move.
    EXPECT_FALSE(f.addPoint(Vec2(1 + 1e-7f, 1), 3, 0));
    EXPECT_EQ(f.value(), Vec2(1, 1));
    EXPECT_EQ(f.r(), 1);
    EXPECT_EQ(f.velocity(), Vec4());
}

TEST(DynaDrawPointStream, EndRules) {
    DynaDrawPointStream f;
    f.begin(Vec2(2, 3), 1, 0);
    EXPECT_FALSE(f.end(Vec2(2, 3), 1, 0));
    EXPECT_FALSE(f.end(Vec2(2.0002f, 3), 1, 0));  // within the squared distance 1.19e-7
    f.setParameters(DynaDrawPointStream::Plain, 4.0f, -1, 0, 0, 0.5f);
    // From rest, 10 / 4 * 0.5 moves x by only 1.25, to 3.25, which leaves a gap for end to close.
    ASSERT_TRUE(f.addPoint(Vec2(12, 3), 2, 0));
    EXPECT_NE(f.value(), Vec2(12, 3));
    ASSERT_TRUE(f.end(Vec2(12, 3), 2, 0));
    EXPECT_EQ(f.value(), Vec2(12, 3));
    EXPECT_EQ(f.r(), 2);
    // The pen already sits on the last sample, so a repeated end yields no second point.
    EXPECT_FALSE(f.end(Vec2(12, 3), 2, 0));
}

TEST(DynaDrawPointStream, MassStaysUnlessSpeedDependent) {
    struct Case {
        float massFactor, lowSpeed, highSpeed, step, expected;
    } cases[] = {
        {-1, 0, 100, 1, 0.5f},     // switched off
        {3, 0, 0, 1, 0.5f},        // high speed 0: every step is at or beyond it
        {3, 0, 10, 20, 0.5f},      // beyond the high speed
        {3, 0, 10, 0, 1.5f},       // full factor at rest
        {3, 5, 10, 2, 1.5f},       // below the low speed: full factor
        {3, 0, 10, 5, 0.75f},      // halfway: 3 / (2 * 0.5 + 1)
    };
    for (const Case& c : cases) {
        DynaDrawPointStream f;
        f.setParameters(DynaDrawPointStream::Plain, 0.5f, c.massFactor, c.lowSpeed, c.highSpeed, 0.5f);
        Vec4 m = f.massForStep(c.step);
        EXPECT_FLOAT_EQ(m[0], c.expected) << c.massFactor << " " << c.step;
        EXPECT_FLOAT_EQ(m[1], c.expected);
        EXPECT_FLOAT_EQ(m[2], 0.5f);  // width and spare channel never change
        EXPECT_FLOAT_EQ(m[3], 0.5f);
    }
}

TEST(DynaDrawPointStream, PerChannelParameters) {
    DynaDrawPointStream f;
    // A drag of 1 keeps the whole velocity: x moves 4 / 1 * 1 = 4, y moves 4 / 2 * 1 = 2 and the
    // width grows by 4 / 1 * 0.25 = 1.
    f.setParameters(DynaDrawPointStream::Plain, Vec4(1, 2, 1, 1), -1, 0, 0, Vec4(1, 1, 0.25, 1));
    f.begin(Vec2(0, 0), 0, 0);
    ASSERT_TRUE(f.addPoint(Vec2(4, 4), 4, 0));
    EXPECT_FLOAT_EQ(f.value()[0], 4);
    EXPECT_FLOAT_EQ(f.value()[1], 2);
    EXPECT_FLOAT_EQ(f.r(), 1);
}

TEST(DynaDrawPointStream, CriticallyDampedStepAlwaysGivesAPointAndConverges) {
    DynaDrawPointStream f;
    f.setParameters(DynaDrawPointStream::CriticallyDamped, 0.25f, -1, 0, 0, 0.5f);
    f.begin(Vec2(0, 0), 1, 0);
    EXPECT_TRUE(f.addPoint(Vec2(0, 0), 1, 0));  // even without movement
    EXPECT_EQ(f.value(), Vec2(0, 0));
    float previous = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(f.addPoint(Vec2(10, 0), 3, 0));
        // The slack of 1e-4 absorbs rounding once the pen has all but arrived.
        EXPECT_GE(f.value()[0], previous - 1e-4f);  // critically damped: no overshoot back and forth
        previous = f.value()[0];
    }
    EXPECT_NEAR(f.value()[0], 10, 1e-3);
    EXPECT_NEAR(f.r(), 3, 1e-3);
}

TEST(DynaDrawPointStream, CriticallyDampedFirstStep) {
    // From rest, mass 1 (tau 1, a -1), one step of D towards T: X = 0, B = 2D, C = -2D, E = D,
    // F = -D, so the value is 3D/e - D and the velocity D - 2D/e.
    DynaDrawPointStream f;
    f.setParameters(DynaDrawPointStream::CriticallyDamped, 1.0f, -1, 0, 0, 0.5f);
    f.begin(Vec2(0, 0), 0, 0);
    ASSERT_TRUE(f.addPoint(Vec2(1, 0), 0, 0));
    float e = std::exp(-1.0f);
    // With D = 1 the value is about 0.1036 and the velocity about 0.2642.
    EXPECT_NEAR(f.value()[0], 3 * e - 1, 1e-6);
    EXPECT_NEAR(f.velocity()[0], -2 * e + 1, 1e-6);
}

}  // namespace
}  // namespace operators::inputfilters
