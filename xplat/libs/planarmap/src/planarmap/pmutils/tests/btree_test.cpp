/*
 * Exercises two B-trees whose nodes come from test memory. BTree holds elements that carry a
 * pointer back to their slot, and Check walks the whole tree to compare node links, minimums, the
 * count and the predecessor chain with each other. TInsertBTree serves as a queue that looks at
 * elements through a procs object, which compares them and may report one as invalid; the queue
 * drops such elements when it meets them. Node memory is declared before the trees in each test,
 * so it outlives them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pmutils/btree.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/insert_btree.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

void* BlockAlloc(unsigned long size, void*) { return std::aligned_alloc(256, RoundUpTo(size, 256)); }
void BlockRelease(void* block, void*) { std::free(block); }

// Node memory for one test, released in bulk at its end.
struct Memory {
  // The members are built in this order, and both node allocators take the address of base, so it
  // has to come first.
  TProcPtrAlloc base{BlockAlloc, BlockRelease, nullptr, 1 << 15, 0, BTree::RequiredAlignment()};
  TAlignedAllocator nodes{&base, BTree::RequiredAlignment()};
  TPoolAllocator queueNodes{&base, TInsertBTree::NodeSize()};
  ~Memory() {
    // The aligned allocator's blocks lie in memory of base and go back before base releases it;
    // the other order would touch freed blocks. The queue's pool is not returned on its own, since
    // its elements vanish with the blocks of base.
    nodes.ReturnMemToBase();
    base.ReturnMemToBase();
  }
};

// The tree stores pointers to these and keeps each one's slot address in the element itself, so an
// item must not move while it is in a tree. The tests therefore size their vectors up front.
struct Item : BTreeElement {
  int key;
  int tag;
};

int CompareItems(BTreeElement* a, BTreeElement* b, void*) {
  const int ka = static_cast<Item*>(a)->key, kb = static_cast<Item*>(b)->key;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Walks the whole tree checking back pointers, minimums and leaf depth; returns the elements in order.
void Collect(BTreeNode* node, int level, int height, std::vector<Item*>& out, void** parentSlot) {
  ASSERT_EQ(node->fParentSlot, parentSlot);
  // Remembers where this subtree's elements begin in out, so that out[first] is its smallest one;
  // an empty root leaf adds none and has no minimum to check.
  const size_t first = out.size();
  for (int i = 0; i < node->Count(); ++i) {
    void* entry = node->fSlots[i];
    if (level == 0) {
      ASSERT_EQ(static_cast<Item*>(entry)->fSlot, &node->fSlots[i]);
      out.push_back(static_cast<Item*>(entry));
    } else {
      Collect(static_cast<BTreeNode*>(entry), level - 1, height, out, &node->fSlots[i]);
    }
  }
  if (out.size() > first) {
    ASSERT_EQ(node->fMin, out[first]);
  }
}

std::vector<Item*> Check(const BTree& tree) {
  std::vector<Item*> out;
  Collect(tree.Root(), tree.Height(), tree.Height(), out, nullptr);
  EXPECT_EQ(long(out.size()), tree.Count());
  // Predecessor links agree with the walk.
  Item* e = static_cast<Item*>(tree.GetMax());
  for (size_t i = out.size(); i-- > 0;) {
    EXPECT_EQ(e, out[i]);
    if (!e) break;
    e = static_cast<Item*>(tree.GetPrevElement(e));
  }
  EXPECT_EQ(e, nullptr);
  return out;
}

TEST(BTree, FourteenAscendingElementsSplitTheRootLeaf) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  std::vector<Item> items(14);
  for (int i = 0; i < 14; ++i) {
    items[i].key = i;
    EXPECT_EQ(tree.InsertElement(&items[i], CompareItems, nullptr), nullptr);
  }
  ASSERT_EQ(tree.Height(), 1);
  ASSERT_EQ(tree.Root()->Count(), 2);
  auto* left = static_cast<BTreeNode*>(tree.Root()->fSlots[0]);
  auto* right = static_cast<BTreeNode*>(tree.Root()->fSlots[1]);
  // Items 0 to 5 stay in the left leaf and 6 to 13 go to the right, so item 6 is the first whose
  // predecessor lies in another leaf.
  EXPECT_EQ(left->Count(), 6);
  EXPECT_EQ(right->Count(), 8);
  // The first element of the second leaf steps back to the last of the first leaf.
  EXPECT_EQ(tree.GetPrevElement(&items[6]), &items[5]);
  EXPECT_EQ(tree.GetPrevElement(&items[0]), nullptr);
  EXPECT_EQ(tree.GetMax(), &items[13]);
  Check(tree);
}

TEST(BTree, RandomInsertAndRemoveKeepOrderAndCollapse) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  std::mt19937 rng(7);
  std::vector<Item> items(2000);
  for (int i = 0; i < 2000; ++i) {
    items[i].key = int(rng() % 500);
    items[i].tag = i;
    tree.InsertElement(&items[i], CompareItems, nullptr);
  }
  EXPECT_GE(tree.Height(), 3);
  std::vector<Item*> in = Check(tree);
  for (size_t i = 1; i < in.size(); ++i) ASSERT_LE(in[i - 1]->key, in[i]->key);

  std::vector<Item*> order(in);
  std::shuffle(order.begin(), order.end(), rng);
  // Leaves exactly five elements, few enough for the tree to shrink back to a single root leaf.
  // The check runs only on every 97th removal, as it visits all the elements that remain.
  for (size_t i = 0; i + 5 < order.size(); ++i) {
    tree.RemoveElement(order[i]);
    if (i % 97 == 0) Check(tree);
  }
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(tree.Height(), 0);
  Check(tree);
  for (size_t i = order.size() - 5; i < order.size(); ++i) tree.RemoveElement(order[i]);
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.GetMax(), nullptr);
}

TEST(BTree, InsertBeforeAndSwapNeighbours) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  std::vector<Item> items(40);
  for (int i = 0; i < 40; ++i) {
    items[i].key = i;
    tree.InsertBefore(&items[i], nullptr);  // append
  }
  Item extra;
  extra.key = -1;
  tree.InsertBefore(&extra, &items[0]);
  EXPECT_EQ(tree.GetPrevElement(&items[0]), &extra);
  tree.RemoveElement(&extra);

  // Swap across a leaf boundary and at the front.
  for (int i : {1, 6, 7, 13, 14, 39}) {
    // Exchanges an element with its predecessor: for i = 6 the walk then gives item 6 at position
    // 5 and item 5 at position 6. Passing items[i - 1], now the later of the two, undoes it.
    tree.SwapAdjElements(&items[i]);
    std::vector<Item*> order = Check(tree);
    EXPECT_EQ(order[i - 1], &items[i]);
    EXPECT_EQ(order[i], &items[i - 1]);
    tree.SwapAdjElements(&items[i - 1]);  // back again
  }
  std::vector<Item*> order = Check(tree);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(order[i], &items[i]);
  EXPECT_THROW(tree.SwapAdjElements(&items[0]), CSSException);
}

TEST(BTree, ExactMatchIsReported) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  std::vector<Item> items(30);
  for (int i = 0; i < 30; ++i) {
    items[i].key = 2 * i;
    tree.InsertElement(&items[i], CompareItems, nullptr);
  }
  Item probe;
  unsigned exact = 0;
  probe.key = 20;
  EXPECT_EQ(*tree.FindInsertionPoint(&probe, CompareItems, nullptr, exact), &items[10]);
  EXPECT_EQ(exact, 1u);
  probe.key = 21;
  // Key 21 is absent, so the slot found is that of the first larger key, 22, which belongs to
  // items[11].
  EXPECT_EQ(*tree.FindInsertionPoint(&probe, CompareItems, nullptr, exact), &items[11]);
  EXPECT_EQ(exact, 0u);
  probe.key = 100;
  EXPECT_EQ(tree.InsertElement(&probe, CompareItems, nullptr), nullptr);
  EXPECT_EQ(tree.GetMax(), &probe);
}

// The sweep links the returned element as the new edge's right neighbour, so it must be the
// element that follows in order even when the insertion point is the end of an inner leaf.
TEST(BTree, InsertElementReturnsTheFollowingElement) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  std::mt19937 rng(3);
  std::vector<Item> items(600);
  for (int i = 0; i < 600; ++i) {
    items[i].key = int(rng() % 1000) * 2;
    items[i].tag = i;
    BTreeElement* next = tree.InsertElement(&items[i], CompareItems, nullptr);
    std::vector<Item*> order = Check(tree);
    const auto at = std::find(order.begin(), order.end(), &items[i]);
    ASSERT_NE(at, order.end());
    EXPECT_EQ(next, at + 1 == order.end() ? nullptr : *(at + 1)) << "insert " << i;
  }
  EXPECT_GE(tree.Height(), 2);
}

TEST(BTree, InitRules) {
  Memory memory;
  BTree tree;
  tree.Init(&memory.nodes);
  EXPECT_THROW(tree.Init(&memory.nodes), CSSException);
  TZoneAllocator lowAligned(&memory.base, 4096, 8);
  BTree other;
  EXPECT_THROW(other.Init(&lowAligned), CSSException);  // aligned below a node
}

struct QItem {
  int key;
  int tag;
  bool valid = true;
};

// Supplies what the queue needs to know about its elements. Compare looks at the valid flag of its
// second argument only, and DeleteElement merely counts because the items belong to the tests.
struct QueueProcs : IBTElementProcs {
  int deleted = 0;
  std::vector<QItem*> enumerated;
  int stopAfter = -1;
  int Compare(void* a, void* b) override {
    auto* qa = static_cast<QItem*>(a);
    auto* qb = static_cast<QItem*>(b);
    if (!qb->valid) return kInvalid;
    return qa->key < qb->key ? -1 : qa->key > qb->key ? 1 : 0;
  }
  int IsValidEle(void* e) override { return static_cast<QItem*>(e)->valid; }
  int EnumProc(void* e) override {
    enumerated.push_back(static_cast<QItem*>(e));
    // A nonzero result stops the enumeration; with stopAfter at -1 the size can never match and
    // the walk runs to the end.
    return int(enumerated.size()) == stopAfter;
  }
  void DeleteElement(void*) override { ++deleted; }
};

TEST(InsertBTree, NineElementsSplitTheRootIntoFourAndFive) {
  Memory memory;
  TInsertBTree queue(&memory.queueNodes);
  QueueProcs procs;
  std::vector<QItem> items(9);
  for (int i = 0; i < 9; ++i) {
    items[i].key = i;
    queue.InsertElement(&items[i], &procs);
  }
  ASSERT_EQ(queue.Height(), 1);
  ASSERT_EQ(queue.Root()->fCount, 2);
  EXPECT_EQ(static_cast<TIBTNode*>(queue.Root()->fSlots[0])->fCount, 4);
  EXPECT_EQ(static_cast<TIBTNode*>(queue.Root()->fSlots[1])->fCount, 5);
  EXPECT_EQ(procs.fTree, &queue);
}

TEST(InsertBTree, EqualElementsComeOutLastInFirstOut) {
  Memory memory;
  TInsertBTree queue(&memory.queueNodes);
  QueueProcs procs;
  QItem a{5, 1}, b{5, 2}, low{1, 0}, high{9, 0};
  queue.InsertElement(&high, &procs);
  queue.InsertElement(&a, &procs);
  queue.InsertElement(&low, &procs);
  queue.InsertElement(&b, &procs);
  EXPECT_EQ(queue.RemoveLast(&procs), &high);
  // b was inserted after a with the same key and is placed behind it, so taking from the end
  // yields b first.
  EXPECT_EQ(queue.RemoveLast(&procs), &b);
  EXPECT_EQ(queue.RemoveLast(&procs), &a);
  EXPECT_EQ(queue.RemoveLast(&procs), &low);
  EXPECT_EQ(queue.RemoveLast(&procs), nullptr);
}

TEST(InsertBTree, InvalidElementsAreNeverReturned) {
  Memory memory;
  TInsertBTree queue(&memory.queueNodes);
  QueueProcs procs;
  std::vector<QItem> items(50);
  for (int i = 0; i < 50; ++i) {
    items[i].key = i;
    queue.InsertElement(&items[i], &procs);
  }
  items[49].valid = false;
  items[48].valid = false;
  items[10].valid = false;
  // Items 49 and 48 are dropped on the way to the last valid one, which leaves 48; item 10 is
  // invalid too but stays until something reaches it.
  EXPECT_EQ(queue.GetLast(&procs), &items[47]);
  EXPECT_EQ(procs.deleted, 2);
  EXPECT_EQ(queue.Count(), 48);
  // A search that meets an invalid element drops it.
  QItem probe{10, 99};
  queue.InsertElement(&probe, &procs);
  int returned = 0;
  while (QItem* e = static_cast<QItem*>(queue.RemoveLast(&procs))) {
    EXPECT_TRUE(e->valid);
    ++returned;
  }
  // Of the 50 items 47 were still valid, and the probe with key 10 makes 48.
  EXPECT_EQ(returned, 48);
  EXPECT_EQ(procs.deleted, 3);
}

TEST(InsertBTree, RandomQueueDrainsInOrderWithLifoTies) {
  Memory memory;
  TInsertBTree queue(&memory.queueNodes);
  QueueProcs procs;
  std::mt19937 rng(11);
  std::vector<QItem> items(3000);
  int invalid = 0;
  for (int i = 0; i < 3000; ++i) {
    items[i].key = int(rng() % 300);
    items[i].tag = i;
    // AppendElement gets no procs and so cannot compare, which is why the key may be set after the
    // call. Keys of 1000 + i keep the appended elements in rising order above the inserted keys,
    // which stay below 300.
    if (i % 2 == 0) queue.InsertElement(&items[i], &procs);
    else queue.AppendElement(&items[i]), items[i].key = 1000 + i;  // appended ones are the largest
    if (i > 10 && rng() % 10 == 0) {
      QItem& victim = items[rng() % i];
      if (victim.valid) {
        victim.valid = false;
        ++invalid;
      }
    }
  }
  EXPECT_GE(queue.Height(), 2);
  std::vector<QItem*> out;
  while (QItem* e = static_cast<QItem*>(queue.RemoveLast(&procs))) out.push_back(e);
  EXPECT_EQ(int(out.size()) + invalid, 3000);
  // An invalidated element is dropped exactly once, during a later insertion or while draining, so
  // deletions and flags must agree.
  EXPECT_EQ(procs.deleted, invalid);
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_GE(out[i - 1]->key, out[i]->key);
    if (out[i - 1]->key == out[i]->key) {
      // Among equal keys the higher tag, inserted later, has to come out first.
      ASSERT_GT(out[i - 1]->tag, out[i]->tag);
    }
  }
  EXPECT_EQ(queue.Height(), 0);
}

TEST(InsertBTree, EnumerationStopsWhenAsked) {
  Memory memory;
  TInsertBTree queue(&memory.queueNodes);
  QueueProcs procs;
  std::vector<QItem> items(20);
  for (int i = 0; i < 20; ++i) {
    // Keys go in from 19 down to 0, so the rising order seen below comes from the tree and not
    // from the insertions.
    items[i].key = 19 - i;
    queue.InsertElement(&items[i], &procs);
  }
  procs.stopAfter = 5;
  EXPECT_EQ(queue.EnumerateFwd(&procs), 1);
  ASSERT_EQ(procs.enumerated.size(), 5u);
  EXPECT_EQ(procs.enumerated[0]->key, 0);
  EXPECT_EQ(procs.enumerated[4]->key, 4);
  procs.enumerated.clear();
  procs.stopAfter = -1;
  EXPECT_EQ(queue.EnumerateFwd(&procs), 0);
  EXPECT_EQ(procs.enumerated.size(), 20u);
  IBTElementProcs& base = procs;
  // The qualified call goes past the override in QueueProcs to the default, which throws.
  EXPECT_THROW(base.IBTElementProcs::DeleteElement(&items[0]), CSSException);
}

}  // namespace
