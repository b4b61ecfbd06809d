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

}  // namespace
