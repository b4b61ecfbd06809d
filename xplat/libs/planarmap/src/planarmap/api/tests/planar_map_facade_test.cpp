/*
 * Checks the facade's contract on small scenes: grid scale, region colours, the consumer's control
 * of a visit, clearing, and failure. A typical test creates a world, builds a map on it, adds
 * rectangles and visits the map with a Recorder. Flattening results are kept until the map
 * changes, so the order of visit and flatten calls matters. Failure belongs to the world, not to a
 * single map, and a failed world yields no regions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

namespace {

using planarmap::ColorOpsFactory;
using planarmap::IPlanarMap;
using planarmap::IPlanarWorld;

using namespace planar_testing;

TEST(PlanarMapFacade, GridScaleFollowsHalfExtent) {
  struct Case {
    float halfExtent;
    float scale;
  };
  // The expected scales are the largest power of two, capped at 256, that keeps half-extent times
  // scale within 4194303. For 32768, a scale of 64 gives 2097152, while 128 would give 4194304,
  // one too many.
  for (const Case& c : {Case{100, 256}, Case{32768, 64}, Case{4194303, 1}, Case{0, 256}, Case{2 * 4194303.0f, 0.5f}}) {
    IPlanarWorld world(ColorOpsFactory::boolean(), c.halfExtent);
    EXPECT_EQ(world.gridScale(), c.scale) << c.halfExtent;
  }
}

TEST(PlanarMapFacade, EmptyMapVisitsNothing) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  Recorder r;
  map.visit(r, false);
  map.visit(r, true);
  // With no regions to offer, the walk does not even ask the consumer whether it is done.
  EXPECT_EQ(r.doneCalls, 0);
  EXPECT_TRUE(r.regions.empty());
  EXPECT_FALSE(world.failed());
}

TEST(PlanarMapFacade, RegionColoursAndClearHandling) {
  struct Case {
    const char* name;
    bool twoSquares;
    bool clearRect;
    bool withClear;
    std::vector<uintptr_t> expected;
  };
  // The second row shows that the area outside the squares is not handed out as a clear region; a
  // clear region appears only where a rectangle was drawn in the null colour.
  const Case cases[] = {
      {"two overlapping squares", true, false, false, {1, 2, 3}},
      {"two overlapping squares with clear", true, false, true, {1, 2, 3}},
      {"clear rectangle kept", false, true, true, {0}},
      {"clear rectangle dropped", false, true, false, {}},
  };
  for (const Case& c : cases) {
    IPlanarWorld world(ColorOpsFactory::boolean(), 100);
    IPlanarMap map(world);
    if (c.twoSquares) {
      AddRect(map, 0, 0, 10, 10, Color(1));
      AddRect(map, 5, 5, 15, 15, Color(2));
    }
    if (c.clearRect) AddRect(map, 40, 40, 60, 50, map.nullColor());
    Recorder r;
    // This has to precede flatten, which gets the opposite flag on purpose. In the third row the
    // visit keeps the clear region, so flatten(false) still answers 1.
    map.visit(r, c.withClear);
    EXPECT_EQ(r.Colours(), c.expected) << c.name;
    // The first flattening after a change decides; later calls reuse its count.
    EXPECT_EQ(map.flatten(!c.withClear), long(c.expected.size())) << c.name;
  }
}

TEST(PlanarMapFacade, SingleSquareGivesOneRegionEitherWay) {
  for (bool withClear : {false, true}) {
    IPlanarWorld world(ColorOpsFactory::boolean(), 100);
    IPlanarMap map(world);
    AddRect(map, -20, -20, 20, 20, Color(1));
    Recorder r;
    map.visit(r, withClear);
    // Fatal, because the next lines read the first region.
    ASSERT_EQ(r.regions.size(), 1u);
    EXPECT_EQ(r.regions[0].colour, 1u);
    EXPECT_TRUE(r.regions[0].ended);
  }
}

TEST(PlanarMapFacade, ConsumerControlsTheWalk) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  AddRect(map, 5, 5, 15, 15, Color(2));

  Recorder stopAtOnce;
  // The consumer is asked before the first region, so one call is enough to end the walk with
  // nothing recorded.
  stopAtOnce.stopAfter = 0;
  map.visit(stopAtOnce, false);
  EXPECT_EQ(stopAtOnce.doneCalls, 1);
  EXPECT_TRUE(stopAtOnce.regions.empty());

  Recorder noPaths;
  // Regions are still announced with their colours, but neither boundary pieces nor an end call
  // follow. All three arrive, so the visit cut short above left the map intact.
  noPaths.wantPaths = false;
  map.visit(noPaths, false);
  ASSERT_EQ(noPaths.regions.size(), 3u);
  for (const Region& region : noPaths.regions) {
    EXPECT_TRUE(region.pieces.empty());
    EXPECT_FALSE(region.ended);
  }

  Recorder stopAfterOne;
  // Stops after the first of the three regions.
  stopAfterOne.stopAfter = 1;
  map.visit(stopAfterOne, false);
  EXPECT_EQ(stopAfterOne.regions.size(), 1u);
}

TEST(PlanarMapFacade, ClearEmptiesTheMap) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  EXPECT_EQ(map.flatten(false), 1);
  map.clear();
  // Clearing counts as a change, so the earlier count of 1 is not reused.
  EXPECT_EQ(map.flatten(false), 0);
  AddRect(map, 0, 0, 10, 10, Color(2));
  Recorder r;
  map.visit(r, false);
  // Colour 2 alone, not 3, shows that the old square no longer takes part.
  EXPECT_EQ(r.Colours(), std::vector<uintptr_t>{2});
}

TEST(PlanarMapFacade, FailedWorldIsReported) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  EXPECT_FALSE(map.failed());
  // A path begun inside another is a protocol error that poisons the planarizer for good.
  map.beginPath();
  map.beginPath();
  EXPECT_TRUE(world.failed());
  EXPECT_TRUE(map.failed());
  EXPECT_NE(world.errorCode(), 0);
  Recorder r;
  map.visit(r, false);
  // The first square was entered completely, yet it is not handed out once the world has failed.
  EXPECT_TRUE(r.regions.empty());

  // Every map of the world shares the status, new ones included.
  IPlanarMap other(world);
  AddRect(other, 0, 0, 10, 10, Color(1));
  // Adding to a map of a failed world is tolerated but leaves nothing to count.
  EXPECT_EQ(other.flatten(false), 0);
  EXPECT_TRUE(other.failed());
}

// Memory running out while a region's boundary is handed out stays inside the library, like every
// other failure: the world records it and the walk ends quietly.
TEST(PlanarMapFacade, ExhaustedMemoryDuringTheWalkIsRecorded) {
  // Throws on the first boundary piece it is given, so the failure arises in the middle of a
  // region, inside the consumer's own callback.
  struct Exhausting : Recorder {
    void receive(bool, bool, bool, float, float, float, float, float, float, float, float) override {
      throw std::bad_alloc();
    }
  };
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  AddRect(map, 20, 0, 30, 10, Color(2));
  Exhausting r;
  // The exception must be caught within visit; the caller learns of it only through the world's
  // status.
  EXPECT_NO_THROW(map.visit(r, false));
  EXPECT_TRUE(world.failed());
  // An error code, unrelated to the half-extent of 100 above.
  EXPECT_EQ(world.errorCode(), 100);  // out of memory
}

}  // namespace
