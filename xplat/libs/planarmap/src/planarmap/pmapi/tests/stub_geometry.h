/*
 * Answers geometry queries with constants: nulls end any walk over paths or curves at once, and
 * output arguments are left untouched, so a caller must initialise its own variables.
 */
#pragma once

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace geometry_testing {

// A reader with no objects, paths or curves; tests override what they need read.
struct StubGeometry : TPlnrGeometry {
  int GetObjFillType(PlnrObjectStrg*) override { return 0; }
  void GetObjColors(PlnrObjectStrg*, void*&, void*&) override {}
  PlnrPathStrg* GetNextPath(PlnrObjectStrg*, PlnrPathStrg*) override { return nullptr; }
  PlnrCurveStrg* GetFirstCurve(PlnrPathStrg*) override { return nullptr; }
  PlnrCurveStrg* GetPrevCurve(PlnrCurveStrg*) override { return nullptr; }
  PlnrCurveStrg* GetNextCurve(PlnrCurveStrg*) override { return nullptr; }
  void GetStartPoint(PlnrPathStrg*, int&, int&) override {}
  void GetCurveStart(PlnrCurveStrg*, int&, int&) override {}
  // Answers 1, the kind of a line, without writing any of the points.
  int GetCurvePoints(PlnrCurveStrg*, int&, int&, int&, int&, int&, int&) override { return 1; }
  unsigned GetObjZNum(PlnrObjectStrg*) override { return 0; }
};

}  // namespace geometry_testing
