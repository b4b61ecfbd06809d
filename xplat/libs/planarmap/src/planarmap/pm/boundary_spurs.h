#pragma once

#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"

// Tidies one closed boundary loop given as consecutive cuts: cuts that go on along one curve are
// joined, and every stretch that runs out along a curve and straight back along the same track is
// taken out. Such zero-width spurs are left where coinciding edges bound a region without area.
// Single points are dropped. An empty result means the loop encloses nothing.
std::vector<CurveCut> WithoutSpurs(const std::vector<CurveCut>& loop, TPlnrGeometry* geometry);
