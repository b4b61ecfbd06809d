#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/graph_world.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"

// Readers other than the planarizer's own path entry (the offset's path store among them) hand the
// sweep segments that start and end on the same grid point. Such a piece at the foot of a run must
// not decide which of the two runs leaving a local minimum lies left.

namespace {

using planar_testing::Pt;

// One segment of a ring on the engine's grid: a line to p[2], or a cubic through p[0], p[1] to p[2].
struct Seg {
  bool cubic;
  std::array<Pt, 3> p;
};

// A ring of segments entered as it is, without the clean-up of the planarizer's own path entry.
// It must outlive the map it is entered into: the sweep reads the curves on demand.
class VerbatimRing {
 public:
  VerbatimRing(const std::vector<Seg>& segs, TPlnrGeometry* reader, int fillType) {
    std::vector<TUserSeg*> ring;
    for (const Seg& s : segs) {
      if (s.cubic) {
        TUserCubicSeg& c = cubics_.emplace_back();
        c.kind = TUserSeg::kCubic;
        c.x1 = int32_t(s.p[0].x), c.y1 = int32_t(s.p[0].y), c.x2 = int32_t(s.p[1].x), c.y2 = int32_t(s.p[1].y);
        c.x3 = int32_t(s.p[2].x), c.y3 = int32_t(s.p[2].y);
        ring.push_back(&c);
      } else {
        TUserLineSeg& l = lines_.emplace_back();
        l.kind = TUserSeg::kLine;
        l.x = int32_t(s.p[2].x), l.y = int32_t(s.p[2].y);
        ring.push_back(&l);
      }
    }
    for (size_t i = 0; i < ring.size(); ++i) {
      ring[i]->next = ring[(i + 1) % ring.size()];
      ring[i]->prev = ring[(i + ring.size() - 1) % ring.size()];
      ring[i]->edgeInfo = 0;
    }
    path_ = TUserPath{};
    ring.back()->EndPoint(path_.startX, path_.startY);
    path_.last = ring.back();
    path_.closed = 1;
    obj_ = TUserObj{};
    obj_.fReader = reader;
    obj_.firstPath = &path_;
    obj_.fillType = fillType;
    obj_.zNum = 1;
  }
  VerbatimRing(const VerbatimRing&) = delete;
  VerbatimRing& operator=(const VerbatimRing&) = delete;

  TUserObj* Object() { return &obj_; }

 private:
  std::deque<TUserCubicSeg> cubics_;
  std::deque<TUserLineSeg> lines_;
  TUserPath path_{};
  TUserObj obj_{};
};

// The ring as a fine polygon, straight from its control points: the oracle of what the map must fill.
std::vector<Pt> OraclePolygon(const std::vector<Seg>& segs) {
  std::vector<Pt> out;
  Pt at = segs.back().p[2];
  for (const Seg& s : segs) {
    if (!s.cubic) {
      out.push_back(at);
    } else {
      const planar_testing::Piece piece{false, false, false, {at, s.p[0], s.p[1], s.p[2]}};
      for (int i = 0; i < 512; ++i) out.push_back(piece.At(i / 512.0));
    }
    at = s.p[2];
  }
  return out;
}

bool NearOutline(const std::vector<Pt>& poly, Pt p, double margin) {
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    if (ex * ex + ey * ey < margin * margin) return true;
  }
  return false;
}

struct Mismatches {
  int inside = 0;
  int missing = 0;
  int extra = 0;
};

// Samples an n by n grid over [x0, x1] x [y0, y1]; points nearer the outline than margin are left out.
Mismatches CompareOnGrid(const std::vector<std::vector<Pt>>& filled, const std::vector<Pt>& oracle, int fillType,
                         double x0, double y0, double x1, double y1, double margin) {
  constexpr int n = 30;
  Mismatches m;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const Pt p{x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n};
      if (NearOutline(oracle, p, margin)) continue;
      const int w = planar_testing::Winding(oracle, p);
      const bool inside = fillType == 2 ? (w & 1) != 0 : w != 0;
      int got = 0;
      for (const std::vector<Pt>& loop : filled) got += planar_testing::Winding(loop, p);
      m.inside += inside;
      if (inside && got == 0) ++m.missing;
      if (!inside && got != 0) ++m.extra;
    }
  }
  return m;
}

// A shrink of a freehand fill once handed the sweep this ring: a long cubic down from the origin, one
// back up past the origin's height that turns down to (-260, -279) just below it, a piece of no length
// there, and a short cubic up to the origin. At the minimum (-260, -279) both runs head up and right,
// the short one a little more steeply.
std::vector<Seg> ShrunkFreehandRing(Seg atMinimum) {
  return {{true, {Pt{-181956, -194622}, Pt{-350542, -399801}, Pt{-515039, -608204}}},
          {true, {Pt{226336, 234819}, Pt{110992, 119306}, Pt{-260, -279}}},
          atMinimum,
          {true, {Pt{-172, -184}, Pt{-89, -95}, Pt{0, 0}}}};
}

std::vector<Seg> Mirrored(std::vector<Seg> segs) {
  for (Seg& s : segs)
    for (Pt& p : s.p) p.x = -p.x;
  return segs;
}

// The ring entered from its k-th segment on.
std::vector<Seg> StartingAt(std::vector<Seg> segs, size_t k) {
  std::rotate(segs.begin(), segs.begin() + long(k), segs.end());
  return segs;
}

TEST(ZeroLengthPieces, AtTheFootOfARunLeaveTheFillAsWithout) {
  const Pt minimum{-260, -279};
  const Seg line{false, {minimum, minimum, minimum}};
  const Seg cubic{true, {minimum, minimum, minimum}};
  const struct {
    const char* name;
    std::vector<Seg> ring;
    Pt minimum;
  } cases[] = {
      {"line of no length", ShrunkFreehandRing(line), minimum},
      {"cubic of no length", ShrunkFreehandRing(cubic), minimum},
      {"mirrored", Mirrored(ShrunkFreehandRing(line)), Pt{-minimum.x, minimum.y}},
      {"entered from the piece of no length", StartingAt(ShrunkFreehandRing(line), 2), minimum},
  };
  for (const auto& c : cases) {
    for (int fillType : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", fill type " << fillType);
      graph_testing::GraphWorld w(9);
      VerbatimRing ring(c.ring, w.p->Geometry(), fillType);
      ring.Object()->insideColor = graph_testing::Color(1);
      ring.Object()->outsideColor = w.ops->fClearColor;
      w.p->EnterObj(w.map, ring.Object(), w.ops);
      ASSERT_EQ(PlnrGetErrorStatus(w.p), 0);

      planar_testing::Recorder recorder;
      w.VisitRegions(recorder);
      ASSERT_EQ(PlnrGetErrorStatus(w.p), 0);
      ASSERT_FALSE(recorder.regions.empty());
      std::vector<std::vector<Pt>> filled;
      for (const planar_testing::Region& r : recorder.regions) {
        EXPECT_EQ(r.colour, 1u);
        for (const planar_testing::Loop& loop : r.Loops()) {
          planar_testing::ExpectClosed(loop);
          filled.push_back(planar_testing::Polygon(loop));
        }
      }

      const std::vector<Pt> oracle = OraclePolygon(c.ring);
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const Pt& p : oracle) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      // The whole ring, and the few hundred units round the minimum where its ends meet.
      const Mismatches whole = CompareOnGrid(filled, oracle, fillType, x0, y0, x1, y1, 100);
      EXPECT_GT(whole.inside, 0);
      EXPECT_EQ(whole.missing, 0);
      EXPECT_EQ(whole.extra, 0);
      const Pt m = c.minimum;
      const Mismatches close =
          CompareOnGrid(filled, oracle, fillType, m.x - 400, m.y - 400, m.x + 400, m.y + 400, 2);
      EXPECT_GT(close.inside, 0);
      EXPECT_EQ(close.missing, 0);
      EXPECT_EQ(close.extra, 0);
    }
  }
}

}  // namespace
