/*
 * Checks that tidying a boundary loop removes stretches that run straight back over themselves and
 * loops too small to matter, and keeps everything that encloses area. A small in-memory geometry
 * hands out curves, Cut turns them into directed pieces, and WithoutSpurs reads their points back
 * through that same geometry. Ends then reduces the remaining pieces to text, so a failing case
 * shows the whole loop at once.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/boundary_spurs.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/stub_geometry.h"

namespace {

// The geometry casts base pointers straight to this type, so it can only be given curves that it
// made itself.
struct TestCurve : PlnrCurveStrg {
  bool line;
  CBezCubicCrv points;
};

// Only the curves' own points are read when loops are tidied.
class CurveBook : public geometry_testing::StubGeometry {
 public:
  PlnrCurveStrg* Line(int x0, int y0, int x3, int y3) {
    // A line is stored as a cubic whose inner points sit on its ends, so cutting can treat both
    // kinds alike.
    fCurves.push_back(TestCurve{{}, true, {x0, y0, x0, y0, x3, y3, x3, y3}});
    return &fCurves.back();
  }
  PlnrCurveStrg* Cubic(const CBezCubicCrv& c) {
    fCurves.push_back(TestCurve{{}, false, c});
    return &fCurves.back();
  }

  void GetCurveStart(PlnrCurveStrg* curve, int& x, int& y) override {
    const auto* c = static_cast<TestCurve*>(curve);
    x = c->points.x0;
    y = c->points.y0;
  }
  int GetCurvePoints(PlnrCurveStrg* curve, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3) override {
    const auto* c = static_cast<TestCurve*>(curve);
    x1 = c->points.x1;
    y1 = c->points.y1;
    x2 = c->points.x2;
    y2 = c->points.y2;
    x3 = c->points.x3;
    y3 = c->points.y3;
    // The result tells a line (1) from a cubic (0); the six coordinates are filled in either way.
    return c->line ? 1 : 0;
  }

 private:
  // The cuts hold pointers into this container. A deque leaves its elements in place when it grows
  // at the back, where a vector could move them.
  std::deque<TestCurve> fCurves;
};

CurveCut Cut(PlnrCurveStrg* curve, double ta, double tb) {
  CurveCut cut;
  cut.curve = curve;
  cut.ta = ta;
  cut.tb = tb;
  // Direction follows from the parameters: 0 to 1 runs forward and 1 to 0 runs back along the same
  // curve.
  cut.forward = tb >= ta;
  return cut;
}

// Each remaining cut as its end points, "x0,y0>x3,y3".
std::vector<std::string> Ends(const std::vector<CurveCut>& cuts, TPlnrGeometry* geometry) {
  std::vector<std::string> out;
  for (const CurveCut& cut : cuts) {
    CBezCubicCrvR c;
    CutPoints(geometry, cut, c);
    // The conversion to int drops fractions, so pieces expected to remain need whole-number ends.
    // Half of the bottom line ends at exactly 5.
    out.push_back(std::to_string(int(c.x0)) + "," + std::to_string(int(c.y0)) + ">" + std::to_string(int(c.x3)) +
                  "," + std::to_string(int(c.y3)));
  }
  return out;
}

TEST(BoundarySpurs, TakesOutStretchesThatRunStraightBack) {
  CurveBook book;
  // A square's sides, counter-clockwise, and a spur off its bottom right corner.
  PlnrCurveStrg* bottom = book.Line(0, 0, 10, 0);
  PlnrCurveStrg* right = book.Line(10, 0, 10, 10);
  PlnrCurveStrg* top = book.Line(10, 10, 0, 10);
  PlnrCurveStrg* left = book.Line(0, 10, 0, 0);
  PlnrCurveStrg* out = book.Line(10, 0, 20, 0);
  PlnrCurveStrg* back = book.Line(20, 0, 10, 0);
  PlnrCurveStrg* diagonal = book.Line(10, 0, 0, 10);
  // Longer than the half of the bottom it follows in its case: going 5 to 10 and then back to 0
  // leaves 5 to 0, pointing the other way.
  PlnrCurveStrg* backAll = book.Line(10, 0, 0, 0);
  PlnrCurveStrg* up = book.Line(0, 0, 0, 10);
  PlnrCurveStrg* downToMiddle = book.Line(0, 10, 5, 0);
  PlnrCurveStrg* middleUp = book.Line(5, 0, 0, 10);
  const CBezCubicCrv arch{0, 0, 0, 30, 30, 30, 30, 0};
  PlnrCurveStrg* curve = book.Cubic(arch);
  // The same points in a separate curve object, so the match cannot rest on comparing curve
  // pointers.
  PlnrCurveStrg* sameCurve = book.Cubic(arch);
  // The arch's points in reverse order, so parameter t here is 1 - t on the arch. Cutting both
  // from 0.25 to 0.75 therefore covers one stretch in opposite directions.
  PlnrCurveStrg* reversedCurve = book.Cubic({30, 0, 30, 30, 0, 30, 0, 0});
  // Shares both ends with the arch but bulges below, so the two enclose area and must both stay.
  PlnrCurveStrg* otherCurve = book.Cubic({0, 0, 0, -30, 30, -30, 30, 0});
  PlnrCurveStrg* chord = book.Line(30, 0, 0, 0);

  // Two coinciding curves found crossing twice close by leave a bubble: a piece from a vertex back
  // to (nearly) the same point.
  CurveCut bubble = Cut(curve, 0.5, 0.5001);
  // The arch passes through 15, 22.5 at 0.5. Pinning both ends there closes the piece exactly
  // although its parameters differ.
  bubble.pa = bubble.pb = RealPoint{15, 22.5};
  bubble.useA = bubble.useB = 1;

  struct Case {
    const char* name;
    std::vector<CurveCut> loop;
    std::vector<std::string> kept;
  };
  // An empty list means that the whole loop cancels out. The order of the kept pieces matters too:
  // a loop that began on its spur starts afterwards at the first piece that survives.
  const std::vector<Case> cases = {
      {"a square", {Cut(bottom, 0, 1), Cut(right, 0, 1), Cut(top, 0, 1), Cut(left, 0, 1)},
       {"0,0>10,0", "10,0>10,10", "10,10>0,10", "0,10>0,0"}},
      {"a line there and back", {Cut(bottom, 0, 1), Cut(bottom, 1, 0)}, {}},
      {"two coinciding lines, there and back", {Cut(out, 0, 1), Cut(back, 0, 1)}, {}},
      {"a spur off a corner",
       {Cut(bottom, 0, 1), Cut(out, 0, 1), Cut(back, 0, 1), Cut(right, 0, 1), Cut(top, 0, 1), Cut(left, 0, 1)},
       {"0,0>10,0", "10,0>10,10", "10,10>0,10", "0,10>0,0"}},
      {"a loop that starts at the tip of its spur",
       {Cut(back, 0, 1), Cut(right, 0, 1), Cut(top, 0, 1), Cut(left, 0, 1), Cut(bottom, 0, 1), Cut(out, 0, 1)},
       {"10,0>10,10", "10,10>0,10", "0,10>0,0", "0,0>10,0"}},
      // Back along the bottom past where it came from: what is left runs the other way.
      {"back past the start", {Cut(bottom, 0.5, 1), Cut(backAll, 0, 1), Cut(up, 0, 1), Cut(downToMiddle, 0, 1)},
       {"5,0>0,0", "0,0>0,10", "0,10>5,0"}},
      {"part of the way back", {Cut(bottom, 0, 1), Cut(bottom, 1, 0.5), Cut(middleUp, 0, 1), Cut(left, 0, 1)},
       {"0,0>5,0", "5,0>0,10", "0,10>0,0"}},
      {"a turn is no spur", {Cut(bottom, 0, 1), Cut(diagonal, 0, 1), Cut(left, 0, 1)},
       {"0,0>10,0", "10,0>0,10", "0,10>0,0"}},
      {"a cubic there and back", {Cut(curve, 0, 1), Cut(curve, 1, 0)}, {}},
      {"two cubics with the same points", {Cut(curve, 0.25, 0.75), Cut(sameCurve, 0.75, 0.25)}, {}},
      {"a cubic and its reverse", {Cut(curve, 0, 1), Cut(reversedCurve, 0, 1)}, {}},
      {"a cubic and its reverse, cut inside", {Cut(curve, 0.25, 0.75), Cut(reversedCurve, 0.25, 0.75)}, {}},
      {"a cubic there and back round a bubble", {Cut(curve, 0, 0.5), bubble, Cut(reversedCurve, 0.5, 1)}, {}},
      {"two cubics between the same points enclose a lens", {Cut(curve, 0, 1), Cut(otherCurve, 1, 0)},
       {"0,0>30,0", "30,0>0,0"}},
      {"a cubic and its chord", {Cut(curve, 0, 1), Cut(chord, 0, 1)}, {"0,0>30,0", "30,0>0,0"}},
      {"pieces along one cubic join", {Cut(curve, 0, 0.5), Cut(curve, 0.5, 1), Cut(chord, 0, 1)},
       {"0,0>30,0", "30,0>0,0"}},
  };
  for (const Case& c : cases) {
    // The same book must serve both calls, since the returned cuts still refer to its curves.
    EXPECT_EQ(Ends(WithoutSpurs(c.loop, &book), &book), c.kept) << c.name;
  }
}

TEST(BoundarySpurs, OnlyLoopsBelowOneGridUnitAllRoundAreSpecks) {
  CurveBook book;
  const std::vector<std::pair<std::vector<CBezCubicCrv>, size_t>> cases = {
      // A triangle, a thin strip one unit high and a speck within one unit.
      {{{0, 0, 0, 0, 10, 0, 10, 0}, {10, 0, 10, 0, 10, 1, 10, 1}, {10, 1, 10, 1, 0, 0, 0, 0}}, 3},
      {{{0, 0, 0, 0, 0, 0, 0, 0}}, 0},
  };
  for (const auto& [lines, kept] : cases) {
    std::vector<CurveCut> loop;
    // Only the outer points of each entry are used; Line sets the inner ones again.
    for (const CBezCubicCrv& l : lines) loop.push_back(Cut(book.Line(l.x0, l.y0, l.x3, l.y3), 0, 1));
    // The triangle is 10 wide and just 1 high, and that is enough to keep all three sides.
    EXPECT_EQ(WithoutSpurs(loop, &book).size(), kept);
  }
  // A loop around a cubic bump less than a unit across and high.
  CBezCubicCrv bump{0, 0, 0, 0, 0, 0, 0, 0};
  PlnrCurveStrg* tiny = book.Cubic(bump);
  EXPECT_TRUE(WithoutSpurs({Cut(tiny, 0, 1)}, &book).empty());
}

}  // namespace
