#include <gtest/gtest.h>

#include "xplat/libs/planarmap/src/planarmap/api/tests/freehand_outline.h"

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

}  // namespace
