/*
 * Checks the cubic curve arithmetic of the planar map engine: monotonicity, extremal parameters,
 * evaluation, flattening step counts, subdivision and cutting. Difference contexts are built for
 * one coordinate at a time through Diff, and their results are compared with closed formulas.
 * Integer subdivision is held to exact truncated values, while cuts at a parameter are allowed a
 * unit or two of rounding. Cuts in real coordinates are compared with the exact halves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

namespace {

// A non-zero useY selects the y coordinates and zero the x coordinates, as the straight curve
// below shows by being constant in y and rising in x.
CDiff3Context Diff(const CBezCubicCrv& c, unsigned useY) {
  CDiff3Context d;
  d.Init(c, useY);
  return d;
}

// The x values are evenly spaced, so only the y values decide what a case tests.
CBezCubicCrv WithY(int a, int b, int c, int d) { return {0, a, 10, b, 20, c, 30, d}; }

TEST(CDiff3Context, MonotonicityClasses) {
  struct Case {
    int y0, y1, y2, y3;
    int mono;
  };
  const Case cases[] = {
      {0, 0, 0, 0, CDiff3Context::kConstant},       {0, 3, 6, 9, CDiff3Context::kNonDecreasing},
      {0, 0, 0, 9, CDiff3Context::kNonDecreasing},  {9, 6, 3, 0, CDiff3Context::kNonIncreasing},
      {0, 8, -8, 0, CDiff3Context::kTurning},       {0, 10, 10, 0, CDiff3Context::kTurning},
      {0, 1, 1, 1, CDiff3Context::kConstant},  // differences below one halved step vanish
  };
  for (const Case& c : cases) EXPECT_EQ(Diff(WithY(c.y0, c.y1, c.y2, c.y3), 1).FastMonoCheck(), c.mono) << c.y1;

  const CBezCubicCrv straight{0, 0, 3, 0, 6, 0, 9, 0};
  EXPECT_EQ(Diff(straight, 1).FastMonoCheck(), CDiff3Context::kConstant);
  EXPECT_EQ(Diff(straight, 0).FastMonoCheck(), CDiff3Context::kNonDecreasing);
  double t[2];
  EXPECT_EQ(Diff(straight, 0).ExtremalT(t), 0);
  EXPECT_EQ(Diff(straight, 1).ExtremalT(t), 0);
}

TEST(CDiff3Context, ExtremalParameters) {
  struct Case {
    int y0, y1, y2, y3;
    int count;
  };
  const Case cases[] = {
      {0, 8, -8, 0, 2},      // turns twice
      {0, 800, -800, 0, 2},
      {0, 100, 100, 0, 1},   // one maximum
      {0, 100, 100, 100, 0}, // reaches its end value flat
      {0, 30, 60, 90, 0},
      {0, 400, -100, 100, 2},
      {0, -100, 100, 300, 1},
  };
  for (const Case& c : cases) {
    const CBezCubicCrv curve = WithY(c.y0, c.y1, c.y2, c.y3);
    const CDiff3Context d = Diff(curve, 1);
    // Starting at -1, outside the open interval, makes a counted but unwritten parameter fail the
    // range checks below.
    double t[2] = {-1, -1};
    // A wrong count has to stop the test, since the loop reads as many parameters as the case
    // expects. For 0, 8, -8, 0 the two lie near 0.21 and 0.79.
    ASSERT_EQ(d.ExtremalT(t), c.count) << c.y1 << " " << c.y2;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_GT(t[i], 0);
      EXPECT_LT(t[i], 1);
      // The exact derivative of the curve vanishes there.
      const double s = 1 - t[i];
      const double deriv = 3 * (s * s * (c.y1 - c.y0) + 2 * s * t[i] * (c.y2 - c.y1) + t[i] * t[i] * (c.y3 - c.y2));
      // The tolerance grows with the control values, because the parameters come from rounded
      // differences: it is 1.2 for 8 and -8, and about 96 for 800 and -800.
      EXPECT_NEAR(deriv, 0, 3.0 * (std::abs(c.y1) + std::abs(c.y2) + 4) * 0.02) << c.y1;
    }
    if (c.count == 2) {
      // Two parameters come in ascending order, so a curve can be cut at them one after the other.
      EXPECT_LT(t[0], t[1]);
    }
  }
}

TEST(CDiff3Context, EvaluationMatchesTheCurve) {
  const CBezCubicCrv curve{0, 0, 400, 800, 1200, -800, 1600, 0};
  for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    IPoint p;
    curve.EvalAt(t, p);
    const double s = 1 - t;
    // Terms whose control value is zero are left out. At t = 0.25 this gives x = 362.5 and y =
    // 225, and the tolerance of 1 covers the conversion to integer points.
    const double x = 3 * s * s * t * 400 + 3 * s * t * t * 1200 + t * t * t * 1600;
    const double y = 3 * s * s * t * 800 + 3 * s * t * t * -800;
    EXPECT_NEAR(p.x, x, 1.0);
    EXPECT_NEAR(p.y, y, 1.0);
  }
}

TEST(CDiff3Context, FlatnessSteps) {
  // m = max(|e1|, |e2|); steps = (CeilLog2(3m) - e + 3) / 2.
  const CBezCubicCrv curve{0, 0, 0, 1024, 0, 1024, 0, 0};  // e1 = -256 after the halvings
  const CDiff3Context d = Diff(curve, 1);
  EXPECT_EQ(d.e1, -256);
  // Here m = 256, so 3m = 768 and its rounded-up logarithm is 10, which gives 3 steps. With 20 in
  // place of 7 the formula turns negative and is held at 0.
  EXPECT_EQ(d.LogFlatnessStepE(7), (10 - 7 + 3) / 2);
  EXPECT_EQ(curve.LogFlatnessStepE(7), 3);
  EXPECT_EQ(curve.LogFlatnessStepE(20), 0);  // never negative
  // Where 3m would overflow, the unsigned form gives the same answer without overflowing.
  CDiff3Context wide;
  // 3m would be 2147483649, just past the 32-bit signed range. Half of it is 2^30, and the 4 in
  // place of 3 makes up for that halving.
  wide.e1 = 715827883;  // m + m / 2 = 2^30
  wide.e2 = 0;
  EXPECT_EQ(wide.LogFlatnessStepE(7), (30 - 7 + 4) / 2);
  wide.e1 = 715827882;  // 3m = 2^31 - 2 still fits
  EXPECT_EQ(wide.LogFlatnessStepE(7), (31 - 7 + 3) / 2);
  // The negative e2 now has the larger magnitude, so m = 2^30. Half of 3m lies between 2^30 and
  // 2^31, hence the 31.
  wide.e2 = -(1 << 30);
  EXPECT_EQ(wide.LogFlatnessStepE(7), (31 - 7 + 4) / 2);
}

TEST(CBezCubicCrv, MidPointAndSubdivisionTruncate) {
  // Every halving drops its fraction: 0, 1, 2, 3 becomes 0, 1, 2, then 0, 1, then 0, although the
  // true middle is 1.5.
  const CBezCubicCrv diagonal{0, 0, 1, 1, 2, 2, 3, 3};
  IPoint mid;
  diagonal.MidPoint(mid);
  EXPECT_EQ(mid, (IPoint{0, 0}));

  const CBezCubicCrv curve{0, 0, 80, 160, 240, -160, 320, 0};
  CBezCubicCrv head, tail;
  curve.Subdivide(head, tail);
  curve.MidPoint(mid);
  EXPECT_EQ((IPoint{head.x3, head.y3}), mid);
  EXPECT_EQ((IPoint{tail.x0, tail.y0}), mid);
  EXPECT_EQ((IPoint{head.x0, head.y0}), (IPoint{0, 0}));
  EXPECT_EQ((IPoint{tail.x3, tail.y3}), (IPoint{320, 0}));
  EXPECT_EQ(head.x1, 40);
  EXPECT_EQ(tail.x2, 280);

  const CBezCubicCrv negative{-1, -1, -2, -2, -3, -3, -4, -4};
  // The averages go -1, -2, -3, then -1, -2, then -1. Rounding down at each step would end at -4.
  negative.MidPoint(mid);
  EXPECT_EQ(mid, (IPoint{-1, -1}));  // truncation toward zero, not floor

  // Sums beyond 32 bits, and odd negative sums (which floor and truncation round apart).
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  // In x the first average is kMax - 1, though its sum needs 33 bits. The middle one is -3 / 2 =
  // -1, and the last steps average 1073741822 and -1073741824 to -1.
  const CBezCubicCrv extreme{kMax, -5, kMax - 2, -3, kMin, 7, kMin + 1, -1};
  extreme.Subdivide(head, tail);
  EXPECT_EQ(head, (CBezCubicCrv{kMax, -5, kMax - 1, -4, 1073741822, -1, -1, 0}));
  EXPECT_EQ(tail, (CBezCubicCrv{-1, 0, -1073741824, 2, kMin + 1, 3, kMin + 1, -1}));
  extreme.MidPoint(mid);
  EXPECT_EQ(mid, (IPoint{-1, 0}));
}

TEST(CBezCubicCrv, HeadTailAndSubCurves) {
  const CBezCubicCrv curve{0, 0, 300, 900, 900, 900, 1200, 0};
  IPoint end{curve.x3, curve.y3};
  CBezCubicCrv head;
  curve.HeadCurve(head, 1.0, end, 0, 0);
  EXPECT_EQ(head.x0, curve.x0);
  EXPECT_EQ(head.y0, curve.y0);
  EXPECT_EQ(head.x1, curve.x1);
  EXPECT_EQ(head.y1, curve.y1);
  EXPECT_EQ(head.x3, curve.x3);
  EXPECT_EQ(head.y3, curve.y3);
  EXPECT_NEAR(head.x2, curve.x2, 2);  // recomputed from the derivative
  EXPECT_NEAR(head.y2, curve.y2, 2);

  IPoint half;
  curve.EvalAt(0.5, half);
  CBezCubicCrv h, t, exactH, exactT;
  curve.HeadCurve(h, 0.5, half, 0, 0);
  curve.TailCurve(t, 0.5, half, 0, 0);
  curve.Subdivide(exactH, exactT);
  EXPECT_NEAR(h.x1, exactH.x1, 1);
  EXPECT_NEAR(h.y1, exactH.y1, 1);
  EXPECT_NEAR(h.x2, exactH.x2, 1);
  EXPECT_NEAR(h.y2, exactH.y2, 1);
  EXPECT_NEAR(t.x1, exactT.x1, 1);
  EXPECT_NEAR(t.y2, exactT.y2, 1);
  // The cut point is taken over exactly as passed, so head and tail meet without a gap even where
  // the inner points are off by one.
  EXPECT_EQ((IPoint{h.x3, h.y3}), half);
  EXPECT_EQ((IPoint{t.x0, t.y0}), half);

  // Kept coordinates take the end point's value: a cut at the y-maximum stays flat there.
  curve.HeadCurve(h, 0.5, half, 0, 1);
  EXPECT_EQ(h.y2, half.y);
  // The flags are in x, y order. This curve does not turn in x at 0.5, so only the flag makes x1
  // equal the cut's x.
  curve.TailCurve(t, 0.5, half, 1, 0);
  EXPECT_EQ(t.x1, half.x);

  IPoint a, b;
  curve.EvalAt(0.25, a);
  curve.EvalAt(0.75, b);
  CBezCubicCrv sub;
  // Each end has its own pair of flags, and the last one holds y2, the inner point next to b, at
  // b's y.
  curve.SubCurve(sub, 0.25, a, 0, 0, 0.75, b, 0, 1);
  EXPECT_EQ((IPoint{sub.x0, sub.y0}), a);
  EXPECT_EQ((IPoint{sub.x3, sub.y3}), b);
  EXPECT_EQ(sub.y2, b.y);
}

TEST(CBezCubicCrv, RealSubCurves) {
  const CBezCubicCrv curve{0, 0, 300, 900, 900, 900, 1200, 0};
  CBezCubicCrvR whole;
  // The points passed here lie off the curve on purpose: at parameters 0 and 1 the result has the
  // curve's own ends.
  curve.SubCurve(whole, 0.0, RealPoint{5, 5}, 0, 0, 1.0, RealPoint{7, 7}, 0, 0);
  EXPECT_EQ(whole.x0, 0);
  EXPECT_EQ(whole.x1, 300);
  EXPECT_EQ(whole.y2, 900);
  EXPECT_EQ(whole.x3, 1200);
  CBezCubicCrvR backward;
  // A start parameter above the end parameter yields the piece in reverse direction.
  curve.SubCurve(backward, 1.0, RealPoint{}, 0, 0, 0.0, RealPoint{}, 0, 0);
  EXPECT_EQ(backward.x0, 1200);
  EXPECT_EQ(backward.x1, 900);
  EXPECT_EQ(backward.x2, 300);
  EXPECT_EQ(backward.x3, 0);
  CBezCubicCrvR dot;
  curve.SubCurve(dot, 1.0, RealPoint{}, 0, 0, 1.0, RealPoint{}, 0, 0);
  EXPECT_EQ(dot.x1, 1200);
  EXPECT_EQ(dot.y2, 0);

  // A real half equals de Casteljau's exactly.
  CBezCubicCrvR half;
  // The first halving gives 150, 600, 1050 in x and the second gives 375, so the inner points are
  // 150 and 375.
  curve.SubCurve(half, 0.0, RealPoint{}, 0, 0.5, RealPoint{600, 675}, 1);
  EXPECT_DOUBLE_EQ(half.x1, 150);
  EXPECT_DOUBLE_EQ(half.y1, 450);
  EXPECT_DOUBLE_EQ(half.x2, 375);
  EXPECT_DOUBLE_EQ(half.y2, 675);
  EXPECT_DOUBLE_EQ(half.x3, 600);
  CBezCubicCrvR evaluated;
  // With the last flag 0 the passed point is ignored and the end is evaluated from the curve,
  // giving 600, 675 instead of -1, -1.
  curve.SubCurve(evaluated, 0.0, RealPoint{}, 0, 0.5, RealPoint{-1, -1}, 0);
  EXPECT_DOUBLE_EQ(evaluated.x3, 600);
  EXPECT_DOUBLE_EQ(evaluated.y3, 675);

  // A crossing just short of the end whose parameter rounds to 1 keeps its own point: the piece
  // from it to the end is a short straight one, not a dot at the end.
  CBezCubicCrvR tail;
  curve.SubCurve(tail, 1.0, RealPoint{1199.9, 0.2}, 1, 1.0, RealPoint{}, 0);
  // The inner points coincide with the ends, which is how a straight piece is written as a cubic.
  EXPECT_EQ((std::vector<double>{tail.x0, tail.y0, tail.x1, tail.y1, tail.x2, tail.y2, tail.x3, tail.y3}),
            (std::vector<double>{1199.9, 0.2, 1199.9, 0.2, 1200, 0, 1200, 0}));
}

TEST(CBezCubicCrv, ReverseTwiceRestores) {
  const CBezCubicCrv curve{1, 2, 3, 4, 5, 6, 7, 8};
  CBezCubicCrv c = curve;
  c.ReverseCurve();
  // Points change places as x, y pairs; the coordinates within a pair keep their order.
  EXPECT_EQ(c, (CBezCubicCrv{7, 8, 5, 6, 3, 4, 1, 2}));
  c.ReverseCurve();
  EXPECT_EQ(c, curve);
}

}  // namespace
