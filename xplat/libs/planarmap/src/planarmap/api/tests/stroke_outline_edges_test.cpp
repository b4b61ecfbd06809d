// Ink next to the outline of a self-overlapping stroke. Fitted freehand strokes fold over themselves
// at tight turns, and their outlines are long chains of cubics; a point of ink a few grid steps inside
// such an outline must lie in a region of the stroke's colour, and a point a few steps outside it in
// none, wherever the outline crosses or grazes itself. The oracle is a winding count of the outline
// as the map receives it (its points on the world's grid), cut into fine chords.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_scene.h"

namespace {

using namespace planar_testing;

constexpr double kGrid = 1.0 / 256;  // the grid of a world of the extents used here

// A stroke of `steps` cubics each way along a centre line that turns hard and often, so that the
// outline folds over itself: its sides cross each other, and the inner side of a sharp turn loops.
Path FoldingStroke(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(-1, 1);
  const int steps = 12 + int(8 * (unit(rng) + 1));
  const double width = 0.5 + 3 * (unit(rng) + 1);
  double x = 20 * unit(rng), y = 20 * unit(rng), heading = 3.14159 * unit(rng);
  std::vector<Pt> centre, normal;
  for (int i = 0; i <= steps; ++i) {
    centre.push_back({x, y});
    normal.push_back({-std::sin(heading), std::cos(heading)});
    heading += 1.4 * unit(rng);
    const double step = 2 + 4 * (unit(rng) + 1);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
  }
  auto onGrid = [](Pt p) { return Pt{std::round(p.x / kGrid) * kGrid, std::round(p.y / kGrid) * kGrid}; };
  auto side = [&](int i, double s) {
    const double w = width * (0.4 + 0.6 * std::sin(3.14159 * i / steps));
    return Pt{centre[i].x + s * w * normal[i].x, centre[i].y + s * w * normal[i].y};
  };
  std::vector<Segment> contour;
  for (int pass = 0; pass < 2; ++pass) {
    const double s = pass == 0 ? 1 : -1;
    for (int k = 0; k < steps; ++k) {
      const int i = pass == 0 ? k : steps - k, j = pass == 0 ? k + 1 : steps - k - 1;
      const Pt a = side(i, s), b = side(j, s);
      // Controls a third of the way along the neighbouring chords: smooth where the centre is, and
      // looping on the inner side of a turn sharper than the width allows.
      const Pt ta{(side(std::min(i + 1, steps), s).x - side(std::max(i - 1, 0), s).x) / 6,
                  (side(std::min(i + 1, steps), s).y - side(std::max(i - 1, 0), s).y) / 6};
      const Pt tb{(side(std::min(j + 1, steps), s).x - side(std::max(j - 1, 0), s).x) / 6,
                  (side(std::min(j + 1, steps), s).y - side(std::max(j - 1, 0), s).y) / 6};
      const double dir = pass == 0 ? 1 : -1;
      contour.push_back({false,
                         {onGrid(a), onGrid({a.x + dir * ta.x, a.y + dir * ta.y}),
                          onGrid({b.x - dir * tb.x, b.y - dir * tb.y}), onGrid(b)}});
    }
    const Pt from = contour.back().p[3], to = onGrid(side(pass == 0 ? steps : 0, -s));
    if (from.x != to.x || from.y != to.y) contour.push_back({true, {from, from, to, to}});
  }
  Path path;
  path.colour = 1;
  path.contours.push_back(contour);
  return path;
}

struct EdgeReport {
  int checked = 0, wrong = 0;
  std::string first;
};

// Points `distance` either side of every cubic of the outline, off every other edge by as much:
// in exactly one region of the stroke's colour where the outline winds round them, in none where not.
EdgeReport CheckBesideTheOutline(const Path& path, double distance, int perCubic) {
  EdgeReport report;
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), 64);
  std::vector<Region> regions;
  {
    planarmap::IPlanarMap map(world);
    EnterPath(map, path);
    Recorder recorder;
    map.visit(recorder, false);
    regions = recorder.regions;
  }
  if (world.failed()) {
    report.wrong = 1;
    report.first = "planarizer failed with " + std::to_string(world.errorCode());
    return report;
  }
  std::vector<std::vector<std::vector<Pt>>> polys;
  for (const Region& region : regions) {
    polys.emplace_back();
    for (const Loop& loop : region.Loops()) polys.back().push_back(Polygon(loop, 128));
  }
  const Scene scene{path};
  const Oracle oracle(scene, 128);
  for (const Segment& s : path.contours[0]) {
    if (s.line) continue;
    const Piece piece{false, false, false, {s.p[0], s.p[1], s.p[2], s.p[3]}};
    for (int k = 1; k < perCubic; ++k) {
      const double t = double(k) / perCubic;
      const Pt a = piece.At(t - 1e-4), b = piece.At(t + 1e-4), at = piece.At(t);
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length == 0) continue;
      for (double side : {-1.0, 1.0}) {
        const Pt p{at.x - side * distance * (b.y - a.y) / length, at.y + side * distance * (b.x - a.x) / length};
        if (oracle.NearAnEdge(p, distance * 0.75)) continue;
        ++report.checked;
        const uintptr_t expected = oracle.ColourAt(p);
        int hits = 0;
        for (size_t i = 0; i < regions.size(); ++i) {
          int w = 0;
          for (const auto& poly : polys[i]) w += Winding(poly, p);
          if (w != 0 && regions[i].colour == expected) ++hits;
          else if (w != 0) hits += 100;
        }
        if (hits != (expected ? 1 : 0) && report.wrong++ == 0) {
          std::ostringstream text;
          text.precision(9);
          text << "at (" << p.x << "," << p.y << ") expected colour " << expected << ", " << hits << " hits";
          report.first = text.str();
        }
      }
    }
  }
  return report;
}

int StrokeCount(int share) {
  const char* n = std::getenv("DORVO_STROKE_SCENES");
  return n ? std::max(1, std::atoi(n)) : share;
}

// Two and four grid steps from the outline: nearer than that a point may fall either side, for the
// map cuts curves at crossings that it puts on the grid.
TEST(StrokeOutlineEdges, InkBesideASelfOverlappingOutlineKeepsItsColour) {
  const int strokes = StrokeCount(12);
  int folded = 0, failed = 0, checked = 0;
  for (int n = 0; n < strokes; ++n) {
    const unsigned seed = 700001u + unsigned(n);
    std::mt19937 rng(seed);
    const Path path = FoldingStroke(rng);
    for (double distance : {2 * kGrid, 4 * kGrid}) {
      const EdgeReport report = CheckBesideTheOutline(path, distance, 16);
      checked += report.checked;
      if (report.wrong) {
        ++failed;
        ADD_FAILURE() << "seed " << seed << ", " << distance / kGrid << " grid steps: " << report.wrong << " of "
                      << report.checked << " wrong; first " << report.first << "\n"
                      << Describe(Scene{path});
      }
    }
    // The outline folds over itself: two of its chords cross, not at a shared end.
    const Oracle coarse(Scene{path}, 8);
    const std::vector<Edge2>& e = coarse.paths[0].edges;
    bool crosses = false;
    for (size_t i = 0; i < e.size() && !crosses; ++i)
      for (size_t j = i + 2; j < e.size() && !crosses; ++j) {
        if (i == 0 && j + 1 == e.size()) continue;
        auto orient = [](Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
        crosses = orient(e[i].a, e[i].b, e[j].a) * orient(e[i].a, e[i].b, e[j].b) < 0 &&
                  orient(e[j].a, e[j].b, e[i].a) * orient(e[j].a, e[j].b, e[i].b) < 0;
      }
    folded += crosses;
  }
  EXPECT_EQ(failed, 0) << "of " << strokes << " strokes";
  EXPECT_GT(folded, strokes / 4) << "too few strokes fold over themselves";
  EXPECT_GT(checked, strokes * 300);
}

}  // namespace
