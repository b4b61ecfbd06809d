#include <gtest/gtest.h>

#include <cstdlib>

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

namespace {

// Counts the trackers alive, so that a tracker nobody refers to any more shows up as a leak.
struct CountingPool : TAllocator {
  int live = 0;
  void* Alloc(unsigned long size) override {
    ++live;
    return std::malloc(size);
  }
  int Free(void* p) override {
    --live;
    std::free(p);
    return 0;
  }
  TAllocator* GetParent() override { return nullptr; }
};

struct Trackers : ::testing::Test {
  CountingPool pool;
  TRegTrkrMethods methods{&pool};
  int datum = 0;

  // A tracker hanging from parent, referenced only by whoever hangs from it or holds it.
  TRegionTrkr* Child(TRegionTrkr* parent) {
    TRegionTrkr* t = methods.NewSI(nullptr);
    t->root = 0;
    t->value = parent;
    ++parent->refs;
    return t;
  }
  // A slot holding a tracker, as an interval of the sweep does.
  TRegionTrkr* Held(TRegionTrkr* t) {
    ++t->refs;
    return t;
  }
};

// Folding a chain onto its root frees every tracker that only the chain referred to, however
// many of them in a row; one left behind would keep the region from ever being complete.
TEST_F(Trackers, CompressionFreesEveryUnreferencedTrackerOnThePath) {
  TRegionTrkr* root = methods.NewSI(&datum);
  TRegionTrkr* c = Child(root);
  TRegionTrkr* b = Child(c);
  TRegionTrkr* a = Held(Child(b));
  ASSERT_EQ(pool.live, 4);
  EXPECT_EQ(a->PathCompression(&pool), root);
  EXPECT_EQ(a->Parent(), root);
  EXPECT_EQ(root->refs, 1);
  EXPECT_EQ(pool.live, 2);
  TRegionTrkr* slot = a;
  TRegionTrkr* out = nullptr;
  methods.Remove(&slot, out);
  EXPECT_EQ(methods.End(out), &datum);
  EXPECT_EQ(pool.live, 0);
}

TEST_F(Trackers, CompressionKeepsTrackersStillHeldAndHangsThemFromTheRoot) {
  TRegionTrkr* root = methods.NewSI(&datum);
  TRegionTrkr* c = Child(root);
  TRegionTrkr* b = Held(Child(c));
  TRegionTrkr* a = Held(Child(b));
  a->PathCompression(&pool);
  EXPECT_EQ(a->Parent(), root);
  EXPECT_EQ(b->Parent(), root);
  EXPECT_EQ(root->refs, 2);
  EXPECT_EQ(pool.live, 3);  // c went
  TRegionTrkr* slotA = a;
  TRegionTrkr* slotB = b;
  TRegionTrkr* out = nullptr;
  methods.Remove(&slotA, out);
  EXPECT_EQ(methods.End(out), nullptr);  // b still holds the region
  methods.Remove(&slotB, out);
  EXPECT_EQ(methods.End(out), &datum);
  EXPECT_EQ(pool.live, 0);
}

// Two intervals becoming one hang the right region's root from the left one and fold the right
// chain onto it; the right root and the chain's inner trackers must go when nothing holds them.
TEST_F(Trackers, MergeLeavesNoTrackerBehind) {
  TRegionTrkr* left = Held(methods.NewSI(&datum));
  TRegionTrkr* rightRoot = methods.NewSI(&datum);
  TRegionTrkr* c = Child(rightRoot);
  TRegionTrkr* b = Held(Child(c));
  TRegionTrkr* a = Held(Child(b));
  TRegionTrkr* slotA = a;
  TRegionTrkr* out = nullptr;
  methods.Remove(&slotA, out);
  methods.Merge(left, out, nullptr);  // one datum: nothing to merge in a pass
  EXPECT_EQ(b->Parent(), left);
  EXPECT_EQ(left->refs, 2);
  EXPECT_EQ(pool.live, 2);
  TRegionTrkr* slotB = b;
  methods.Remove(&slotB, out);
  EXPECT_EQ(methods.End(out), nullptr);  // the left interval still holds the region
  TRegionTrkr* slotLeft = left;
  methods.Remove(&slotLeft, out);
  EXPECT_EQ(methods.End(out), &datum);
  EXPECT_EQ(pool.live, 0);
}

}  // namespace
