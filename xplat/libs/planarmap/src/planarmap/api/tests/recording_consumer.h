/*
 * Recorder turns the callbacks of a visit into a list of Regions, each a flat run of Pieces. A
 * region must be begun before pieces arrive or it is ended, because both act on the last one in
 * the list. Geometry is worked out afterwards: Loops cuts the pieces into closed loops, Polygon
 * samples a loop, and SignedArea and Winding reduce the samples to an area or a winding number.
 */
#pragma once
// Test support: an output consumer that records every region and boundary piece of a visit, with
// the geometry the tests check (closure, signed areas, point containment).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"

namespace planar_testing {

// The pointer carries plain integer bits and is never dereferenced here; Bits undoes the cast.
inline void* Color(uintptr_t bits) { return reinterpret_cast<void*>(bits); }
inline uintptr_t Bits(void* c) { return reinterpret_cast<uintptr_t>(c); }

struct Pt {
  double x, y;
};

// Lines and curves share one cubic form: p[0] and p[3] are the ends, p[1] and p[2] the handles.
struct Piece {
  bool first, last, line;
  Pt p[4];

  Pt At(double t) const {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
  }
};

using Loop = std::vector<Piece>;

struct Region {
  uintptr_t colour = 0;
  std::vector<Piece> pieces;
  bool ended = false;

  // The pieces cut into loops at the closing flags.
  std::vector<Loop> Loops() const {
    std::vector<Loop> loops;
    Loop current;
    for (const Piece& piece : pieces) {
      current.push_back(piece);
      if (piece.last) {
        loops.push_back(current);
        current.clear();
      }
    }
    // Not fatal: an unclosed tail is reported and left out of the result.
    EXPECT_TRUE(current.empty()) << "pieces after the last closing piece";
    return loops;
  }
};

// Each loop as a fine polygon.
inline std::vector<Pt> Polygon(const Loop& loop, int steps = 256) {
  std::vector<Pt> out;
  for (const Piece& piece : loop) {
    const int n = piece.line ? 1 : steps;
    // Stops short of t = 1, since the next piece's start supplies that point; a line adds its
    // start alone.
    for (int i = 0; i < n; ++i) out.push_back(piece.At(double(i) / n));
  }
  return out;
}

// Shoelace sum, positive for counter-clockwise loops with y up: (0,0), (10,0), (10,10), (0,10)
// sums to 200 and gives 100.
inline double SignedArea(const std::vector<Pt>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt& p = poly[i];
    const Pt& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

inline int Winding(const std::vector<Pt>& poly, Pt p) {
  int w = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt& a = poly[i];
    const Pt& b = poly[(i + 1) % poly.size()];
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    // The half-open y test counts a vertex level with p once, and horizontal edges not at all.
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

// Holes run clockwise and so subtract: 1600 - 400 leaves 1200.
inline double RegionArea(const Region& region) {
  double area = 0;
  for (const Loop& loop : region.Loops()) area += SignedArea(Polygon(loop));
  return area;
}

// A hole's -1 cancels the +1 of the loop round it.
inline bool RegionContains(const Region& region, Pt p) {
  int w = 0;
  for (const Loop& loop : region.Loops()) w += Winding(Polygon(loop), p);
  return w != 0;
}

// Every piece starts exactly where the one before it ended, and the closing piece ends exactly
// where the loop began.
inline void ExpectClosed(const Loop& loop) {
  // Leaves only this function, before front() and back() touch an empty loop; the calling test
  // goes on.
  ASSERT_FALSE(loop.empty());
  EXPECT_TRUE(loop.front().first);
  EXPECT_TRUE(loop.back().last);
  for (size_t i = 0; i < loop.size(); ++i) {
    const Pt end = loop[i].p[3];
    const Pt next = loop[(i + 1) % loop.size()].p[0];
    EXPECT_EQ(end.x, next.x) << "piece " << i;
    EXPECT_EQ(end.y, next.y) << "piece " << i;
    if (loop[i].line) {
      EXPECT_EQ(loop[i].p[1].x, loop[i].p[0].x);
      EXPECT_EQ(loop[i].p[1].y, loop[i].p[0].y);
      EXPECT_EQ(loop[i].p[2].x, loop[i].p[3].x);
      EXPECT_EQ(loop[i].p[2].y, loop[i].p[3].y);
    }
  }
}

// Records every call; stops after `stopAfter` regions and asks for boundaries only when `wantPaths`.
struct Recorder : planarmap::IPlanarMap::OutputConsumer {
  std::vector<Region> regions;
  int doneCalls = 0;
  int stopAfter = -1;
  bool wantPaths = true;

  bool done() override {
    ++doneCalls;
    // A negative stopAfter never stops the visit; 0 stops it at the first query.
    return stopAfter >= 0 && int(regions.size()) >= stopAfter;
  }
  bool beginAtomicRegion(void* colour) override {
    regions.push_back({Bits(colour), {}});
    return wantPaths;
  }
  void receive(bool first, bool last, bool line, float x0, float y0, float x1, float y1, float x2, float y2,
               float x3, float y3) override {
    regions.back().pieces.push_back({first, last, line, {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}});
  }
  void endAtomicRegion(void* colour) override {
    EXPECT_EQ(Bits(colour), regions.back().colour);
    regions.back().ended = true;
  }

  // Sorted with duplicates kept, so a colour split into two regions is listed twice.
  std::vector<uintptr_t> Colours() const {
    std::vector<uintptr_t> out;
    for (const Region& r : regions) out.push_back(r.colour);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Returns the first match; the pointer dangles once regions grows.
  const Region* Find(uintptr_t colour) const {
    for (const Region& r : regions)
      if (r.colour == colour) return &r;
    return nullptr;
  }
};

// Counter-clockwise when x0 < x1 and y0 < y1; close() supplies the left side.
inline void AddRect(planarmap::IPlanarMap& map, float x0, float y0, float x1, float y1, void* colour) {
  map.beginPath();
  map.moveTo(x0, y0);
  map.lineTo(x1, y0);
  map.lineTo(x1, y1);
  map.lineTo(x0, y1);
  map.close();
  map.endPath(colour);
}

}  // namespace planar_testing
