#pragma once

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

class TPlnrGeometry;
struct PlnrCurveStrg;

// A piece of one entered curve between two parameters; a supplied end point is the exact vertex.
struct CurveCut {
  PlnrCurveStrg* curve = nullptr;
  double ta = 0, tb = 0;
  RealPoint pa, pb;
  unsigned useA = 0, useB = 0;
  bool forward = true;
};

// The cut as four points; true for a line.
bool CutPoints(TPlnrGeometry* geometry, const CurveCut& cut, CBezCubicCrvR& out);
// The same for a curve whose points have been read already (a line uses only its ends).
void CutPoints(const CurveCut& cut, bool line, const CBezCubicCrv& curve, CBezCubicCrvR& out);

bool IsSinglePoint(const CBezCubicCrvR& c);

// The signed area the piece adds to the loop it runs along (counter-clockwise positive), exact.
double LoopAreaTerm(const CBezCubicCrvR& c);
