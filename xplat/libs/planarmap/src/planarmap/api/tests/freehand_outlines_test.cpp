#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "xplat/libs/planarmap/src/planarmap/api/tests/freehand_outline.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_scene.h"

namespace {

using planar_testing::PlanarizeFreehand;

// Crowded stroke outlines once left the edge order out of step with the geometry, and ending two
// edges that were no longer neighbours crashed. Whatever the sweep makes of such a scene, it must
// return, with any failure reported by the planarizer.
TEST(FreehandOutlines, CrowdedScenesReturn) {
  for (bool curves : {false, true}) {
    SCOPED_TRACE(curves);
    PlanarizeFreehand(3, 100, curves);
  }
}

// The crowded scene above, checked region by region against the oracle of the lattice scenes:
// returning is not enough, the regions must tile the outlines with the right colours.
TEST(FreehandOutlines, CrowdedScenesAreSound) {
  using namespace planar_testing;
  for (bool curves : {false, true}) {
    for (unsigned seed : {3u}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (curves ? ", curves" : ", polygons"));
      std::mt19937 rng(seed);
      Scene scene;
      for (int i = 0; i < 100; ++i) {
        const Outline o = FreehandOutline(rng, 1000);
        Path path;
        path.colour = uintptr_t(1) << (i % 20);
        // The world holds points on a grid of 1/256 unit; the oracle takes them from there.
        auto onGrid = [](float x, float y) { return Pt{std::round(x * 256.0) / 256, std::round(y * 256.0) / 256}; };
        std::vector<Segment> contour;
        const Pt start = onGrid(o.x0, o.y0);
        Pt at = start;
        for (const Cubic& c : o.cubics) {
          const Pt to = onGrid(c.x3, c.y3);
          contour.push_back(curves ? Segment{false, {at, onGrid(c.x1, c.y1), onGrid(c.x2, c.y2), to}}
                                   : Segment{true, {at, at, to, to}});
          at = to;
        }
        contour.push_back(Segment{true, {at, at, start, start}});
        path.contours.push_back(contour);
        scene.push_back(path);
      }
      const SceneReport report = CheckLatticeScene(scene, 1000, seed, 100, false, 8);
      EXPECT_TRUE(report.Sound()) << report.Text();
    }
  }
}

// With enough edges on the sweep line to fill several tree leaves, an edge inserted at the end of
// an inner leaf used to be linked with no right neighbour; and an edge starting at a crossing
// vertex of an already flattened map was found to cross its neighbour below that vertex (seed 2).
// Straight outlines must always flatten.
TEST(FreehandOutlines, CrowdedPolygonsFlatten) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_FALSE(PlanarizeFreehand(seed, 100, false));
  }
}

// A curve passing a triangle's vertex at a shallow angle crosses the triangle's edge twice in
// quick succession. Right after the first crossing the curve's piece at the crossing was refined
// from its lower half, below the crossing, where the two edges still lay the other way round:
// that was taken for a second crossing of edges that were no longer neighbours.
TEST(FreehandOutlines, ShallowCurveCrossingNearVertex) {
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), 1000);
  planarmap::IPlanarMap map(world);
  map.beginPath();
  map.moveTo(480.696503f, 24.9898911f);
  map.lineTo(587.924927f, 106.152954f);
  map.lineTo(563.248596f, 85.1979141f);
  map.close();
  map.endPath(reinterpret_cast<void*>(uintptr_t(1)));
  map.beginPath();
  map.moveTo(510.434143f, 165.168488f);
  map.curveTo(564.85614f, 87.799324f, 563.466492f, 84.3181915f, 562.562805f, 81.809494f);
  map.lineTo(540.569214f, 119.11216f);
  map.curveTo(541.23468f, 125.25148f, 542.02124f, 124.078659f, 541.1073f, 126.559303f);
  map.close();
  map.endPath(reinterpret_cast<void*>(uintptr_t(2)));
  planar_testing::CountingConsumer consumer;
  map.visit(consumer, false);
  EXPECT_FALSE(world.failed()) << world.errorCode();
  EXPECT_GT(consumer.pieces, 0);
}

// A self-crossing outline flattens to a map whose crossings are vertices; merged with a triangle,
// an edge of the outline starts again at one of those crossings, inside its run. Its cursor began
// at the bottom of the run instead of on the segment through the crossing, found a crossing with
// the triangle that was not there, and a later swap met edges that were no longer neighbours.
TEST(FreehandOutlines, EdgeStartingAtACrossingOfAFlattenedOutline) {
  auto polygon = [](planarmap::IPlanarMap& map, std::initializer_list<float> xy, uintptr_t colour) {
    const float* v = xy.begin();
    map.beginPath();
    map.moveTo(v[0], v[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) map.lineTo(v[i], v[i + 1]);
    map.close();
    map.endPath(reinterpret_cast<void*>(colour));
  };
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), 1000);
  planarmap::IPlanarMap map(world);
  polygon(map,
          {-318.318939f, 197.975662f, -202.289413f, 230.408813f, -269.157043f, 206.580017f, -258.333801f, 214.58374f,
           -210.695618f, 204.709824f, -248.649368f, 217.534256f, -269.912598f, 208.770142f, -312.676605f, 185.754074f},
          1);
  polygon(map, {-256.170013f, 148.865158f, -258.28772f, 304.640717f, -241.462051f, 151.787918f}, 2);
  planar_testing::CountingConsumer consumer;
  map.visit(consumer, false);
  EXPECT_FALSE(world.failed()) << world.errorCode();
  EXPECT_GT(consumer.pieces, 0);
}

// Crowded curved outlines cross at shallow angles all over.
TEST(FreehandOutlines, CrowdedCurvesFlatten) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_FALSE(PlanarizeFreehand(seed, 100, true));
  }
}

}  // namespace
