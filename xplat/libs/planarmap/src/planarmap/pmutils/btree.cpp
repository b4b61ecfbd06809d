/*
 * Keeps elements ordered in a tree whose leaves all lie at the same depth, growing by node splits
 * and shrinking by merges. An ordered insert descends by subtree minimums to a leaf slot, then
 * adds the entry there and passes any split up to the parent. Removal and neighbour steps start
 * from the slot stored in the element and climb through parent slots. Entries are moved with Place
 * so that those stored slots stay true. Levels count upwards from 0 at the leaves, and Init must
 * run before the first insert.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/btree.h"

#include <cstring>

#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

// OfSlot finds a node by masking address bits, which works only for a power of two. With 8-byte
// pointers, 3 header words and 13 slots make 128 bytes.
static_assert((sizeof(BTreeNode) & (sizeof(BTreeNode) - 1)) == 0, "node size must be a power of two");

namespace {

// A node other than the root that is left with this many entries or fewer tries to join a
// neighbour.
constexpr int kMergeThreshold = 5;

// Stores entry in slot and points the entry's back pointer at the slot. Elements and nodes both
// begin with that back pointer.
void Place(void** slot, void* entry) {
  *slot = entry;
  *static_cast<void***>(entry) = slot;
}

}  // namespace

// Subtracting 1 keeps the end slot of a full node inside that node. With 128-byte nodes, a node at
// 0x1000 ends at 0x1080, which would mask to the next node, while 0x107F masks back to 0x1000.
BTreeNode* BTreeNode::OfSlot(void** slot) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(slot) - 1;
  return reinterpret_cast<BTreeNode*>(address & ~uintptr_t(sizeof(BTreeNode) - 1));
}

void BTree::Init(TAllocator* allocator) {
  SSAssert(fRoot == nullptr, "tree initialised twice");
  SSAssert(allocator->GetAlignment() >= RequiredAlignment(), "node allocator alignment");
  fAllocator = allocator;
  fRoot = NewNode();
  fHeight = 0;
  fCount = 0;
}

// Zero filling leaves fParentSlot null, which marks a root until Place links the node under a
// parent.
BTreeNode* BTree::NewNode() {
  auto* node = static_cast<BTreeNode*>(fAllocator->Alloc(sizeof(BTreeNode)));
  SSAssert((reinterpret_cast<uintptr_t>(node) & (sizeof(BTreeNode) - 1)) == 0, "node alignment");
  std::memset(static_cast<void*>(node), 0, sizeof(BTreeNode));
  node->fEnd = node->fSlots;
  return node;
}

void BTree::FreeNode(BTreeNode* node) { fAllocator->Free(node); }

void* BTree::MinOf(void* entry, int level) {
  return level == 0 ? entry : static_cast<BTreeNode*>(entry)->fMin;
}

// Recomputes the minimum of node and carries it upwards for as long as the node is its parent's
// first child.
void BTree::UpdateMin(BTreeNode* node, int level) {
  while (node) {
    node->fMin = node->Count() > 0 ? MinOf(node->fSlots[0], level) : nullptr;
    void** parentSlot = node->fParentSlot;
    if (!parentSlot) return;
    BTreeNode* parent = BTreeNode::OfSlot(parentSlot);
    // The parent's minimum comes from another child, so nothing above can change.
    if (parentSlot != parent->fSlots) return;
    node = parent;
    ++level;
  }
}

// Descends to one leaf and returns the slot before which the element belongs. That may be the
// leaf's fEnd, which holds no entry. exact becomes 1 only when the comparison with an element in
// the leaf gives 0, and the slot is then that element's.
void** BTree::FindInsertionPoint(BTreeElement* element, CompareProc compare, void* context, unsigned& exact) {
  exact = 0;
  BTreeNode* node = fRoot;
  for (int level = fHeight; level > 0; --level) {
    // The child whose minimum is the last one not greater than the element.
    const int n = node->Count();
    auto minAt = [&](int i) { return static_cast<BTreeElement*>(static_cast<BTreeNode*>(node->fSlots[i])->fMin); };
    int pick;
    if (compare(element, minAt(0), context) < 0) {
      pick = 0;
    } else if (compare(element, minAt(n - 1), context) >= 0) {
      pick = n - 1;
    } else {
      // The minimum at lo is not greater than the element and the one at hi is greater, so lo is
      // the answer once they are adjacent.
      int lo = 0, hi = n - 1;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (compare(element, minAt(mid), context) >= 0) lo = mid;
        else hi = mid;
      }
      pick = lo;
    }
    node = static_cast<BTreeNode*>(node->fSlots[pick]);
  }
  // In the leaf: the first element greater than this one, or an equal one.
  const int n = node->Count();
  // In an empty tree the root is a leaf without entries, so compare is not called.
  if (n == 0) return node->fSlots;
  auto at = [&](int i) { return static_cast<BTreeElement*>(node->fSlots[i]); };
  int c = compare(element, at(0), context);
  if (c <= 0) {
    exact = c == 0;
    return node->fSlots;
  }
  c = compare(element, at(n - 1), context);
  if (c > 0) return node->fEnd;
  if (c == 0) {
    exact = 1;
    return node->fSlots + n - 1;
  }
  // Both ends are already ruled out as equal: the entry at lo is smaller and the one at hi
  // greater, so hi ends as the first greater one.
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    c = compare(element, at(mid), context);
    if (c == 0) {
      exact = 1;
      return node->fSlots + mid;
    }
    if (c < 0) hi = mid;
    else lo = mid;
  }
  return node->fSlots + hi;
}

namespace {

// The element after this one in tree order, or null for the last.
BTreeElement* NextElement(BTreeElement* element) {
  // Climbs until some ancestor has a slot to the right, then goes down first children. After
  // climbing two levels, the sibling found is one level above the leaves, so one step down reaches
  // the leaf.
  void** slot = element->fSlot;
  BTreeNode* node = BTreeNode::OfSlot(slot);
  if (slot + 1 < node->fEnd) return static_cast<BTreeElement*>(slot[1]);
  int levels = 0;
  while (node->fParentSlot) {
    void** parentSlot = node->fParentSlot;
    BTreeNode* parent = BTreeNode::OfSlot(parentSlot);
    ++levels;
    if (parentSlot + 1 < parent->fEnd) {
      auto* down = static_cast<BTreeNode*>(parentSlot[1]);
      for (int i = 1; i < levels; ++i) down = static_cast<BTreeNode*>(down->fSlots[0]);
      return static_cast<BTreeElement*>(down->fSlots[0]);
    }
    node = parent;
  }
  return nullptr;
}

}  // namespace

BTreeElement* BTree::InsertElement(BTreeElement* element, CompareProc compare, void* context) {
  // The flag is not used here: an equal element does not stop the insert, and the new one lands in
  // front of the one found.
  unsigned exact = 0;
  void** slot = FindInsertionPoint(element, compare, context, exact);
  InsertBeforeSlot(slot, element);
  // The insertion slot may be the end of a leaf that is not the last one: the element that now
  // follows is then the first of the next leaf, and callers link it as the right neighbour.
  return NextElement(element);
}

// Nothing is compared, so the caller answers for the order. With a null other, the last children
// lead to the rightmost leaf.
void BTree::InsertBefore(BTreeElement* element, BTreeElement* other) {
  if (other) {
    InsertBeforeSlot(other->fSlot, element);
    return;
  }
  BTreeNode* node = fRoot;
  for (int level = fHeight; level > 0; --level) node = static_cast<BTreeNode*>(node->fEnd[-1]);
  InsertBeforeSlot(node->fEnd, element);
}

void BTree::InsertBeforeSlot(void** slot, BTreeElement* element) {
  BTreeNode* node = BTreeNode::OfSlot(slot);
  InsertAt(node, int(slot - node->fSlots), element, 0);
  ++fCount;
}

// Puts entry at index in a node of the given level, splitting a full node and inserting the new
// half into the parent, possibly up to the root.
void BTree::InsertAt(BTreeNode* node, int index, void* entry, int level) {
  const int n = node->Count();
  if (n < BTreeNode::kCapacity) {
    // Moving from the top down copies each entry before its slot is overwritten.
    for (int i = n; i > index; --i) Place(&node->fSlots[i], node->fSlots[i - 1]);
    Place(&node->fSlots[index], entry);
    node->fEnd = node->fSlots + n + 1;
    if (index == 0) UpdateMin(node, level);
    return;
  }
  // Split: the lower half stays, the rest moves to a new node after this one.
  const int keep = n / 2;
  // With 13 entries, 6 stay and 7 move. An entry for index 3 then goes to the left half, giving 7
  // and 7. One for index 9 goes to the right half at index 3, giving 6 and 8.
  BTreeNode* right = NewNode();
  for (int i = keep; i < n; ++i) Place(&right->fSlots[i - keep], node->fSlots[i]);
  right->fEnd = right->fSlots + (n - keep);
  node->fEnd = node->fSlots + keep;
  BTreeNode* target = index < keep ? node : right;
  const int targetIndex = index < keep ? index : index - keep;
  const int m = target->Count();
  for (int i = m; i > targetIndex; --i) Place(&target->fSlots[i], target->fSlots[i - 1]);
  Place(&target->fSlots[targetIndex], entry);
  target->fEnd = target->fSlots + m + 1;
  right->fMin = MinOf(right->fSlots[0], level);
  node->fMin = MinOf(node->fSlots[0], level);

  // A root has no parent to take the new half, so a new root is put over both halves and the tree
  // gains a level.
  if (node == fRoot) {
    BTreeNode* root = NewNode();
    Place(&root->fSlots[0], node);
    Place(&root->fSlots[1], right);
    root->fEnd = root->fSlots + 2;
    root->fMin = node->fMin;
    fRoot = root;
    ++fHeight;
    return;
  }
  BTreeNode* parent = BTreeNode::OfSlot(node->fParentSlot);
  const int parentIndex = int(node->fParentSlot - parent->fSlots);
  // A new smallest entry must also reach the ancestors. The insert below cannot do that, because
  // its index is at least 1.
  if (index == 0) UpdateMin(node, level);
  InsertAt(parent, parentIndex + 1, right, level + 1);
}

// The element's own fSlot is left unchanged, so it is stale until the element is inserted again.
void BTree::RemoveSlot(void** slot) {
  BTreeNode* node = BTreeNode::OfSlot(slot);
  RemoveAt(node, int(slot - node->fSlots), 0);
  --fCount;
}

// Closes the gap at index, then repairs minimums and thin nodes, going on into the parent whenever
// a child node disappears.
void BTree::RemoveAt(BTreeNode* node, int index, int level) {
  const int n = node->Count();
  for (int i = index + 1; i < n; ++i) Place(&node->fSlots[i - 1], node->fSlots[i]);
  node->fEnd = node->fSlots + n - 1;
  const int count = n - 1;

  if (node == fRoot) {
    if (count == 0) node->fMin = nullptr;
    else if (index == 0) UpdateMin(node, level);
    if (level > 0 && count == 1) {
      // A root over a single child gives way to that child.
      auto* child = static_cast<BTreeNode*>(node->fSlots[0]);
      // A null parent slot is what ends the upward walks, so it must be cleared before the old
      // root is freed.
      child->fParentSlot = nullptr;
      fRoot = child;
      --fHeight;
      FreeNode(node);
    }
    return;
  }

  BTreeNode* parent = BTreeNode::OfSlot(node->fParentSlot);
  const int parentIndex = int(node->fParentSlot - parent->fSlots);
  // The parent and index were read beforehand, because the freed node can no longer be asked for
  // them.
  if (count == 0) {
    FreeNode(node);
    RemoveAt(parent, parentIndex, level + 1);
    return;
  }
  // The minimum is corrected before any merge, since the merges below leave the surviving node's
  // first entry as it is.
  if (index == 0) UpdateMin(node, level);
  if (count > kMergeThreshold) return;

  if (parentIndex > 0) {
    auto* left = static_cast<BTreeNode*>(parent->fSlots[parentIndex - 1]);
    const int leftCount = left->Count();
    // A merge must fit in one node: 5 entries join 8 to make 13, but beside 9 the thin node stays
    // as it is.
    if (leftCount + count > BTreeNode::kCapacity) return;
    for (int i = 0; i < count; ++i) Place(&left->fSlots[leftCount + i], node->fSlots[i]);
    left->fEnd = left->fSlots + leftCount + count;
    FreeNode(node);
    RemoveAt(parent, parentIndex, level + 1);
  } else if (parent->Count() > 1) {
    auto* right = static_cast<BTreeNode*>(parent->fSlots[1]);
    const int rightCount = right->Count();
    if (rightCount + count > BTreeNode::kCapacity) return;
    for (int i = 0; i < rightCount; ++i) Place(&node->fSlots[count + i], right->fSlots[i]);
    node->fEnd = node->fSlots + count + rightCount;
    FreeNode(right);
    RemoveAt(parent, 1, level + 1);
  }
}

// Mirrors NextElement: climbs to a left sibling, then follows last children down. The first
// element gives null.
BTreeElement* BTree::GetPrevElement(BTreeElement* element) const {
  void** slot = element->fSlot;
  BTreeNode* node = BTreeNode::OfSlot(slot);
  if (slot > node->fSlots) return static_cast<BTreeElement*>(slot[-1]);
  int levels = 0;
  while (node->fParentSlot) {
    void** parentSlot = node->fParentSlot;
    BTreeNode* parent = BTreeNode::OfSlot(parentSlot);
    ++levels;
    if (parentSlot > parent->fSlots) {
      auto* down = static_cast<BTreeNode*>(parentSlot[-1]);
      for (int i = 1; i < levels; ++i) down = static_cast<BTreeNode*>(down->fEnd[-1]);
      return static_cast<BTreeElement*>(down->fEnd[-1]);
    }
    node = parent;
  }
  return nullptr;
}

BTreeElement* BTree::GetMax() const {
  if (!fRoot || fCount == 0) return nullptr;
  BTreeNode* node = fRoot;
  for (int level = fHeight; level > 0; --level) node = static_cast<BTreeNode*>(node->fEnd[-1]);
  return static_cast<BTreeElement*>(node->fEnd[-1]);
}

// Only the two slots change hands and nothing is compared, so the caller must know that the new
// order is right.
void BTree::SwapAdjElements(BTreeElement* element) {
  BTreeElement* previous = GetPrevElement(element);
  SSAssert(previous != nullptr, "no element to swap with");
  // Both slots are read first, because Place overwrites the fSlot of the element it stores.
  void** slotE = element->fSlot;
  void** slotP = previous->fSlot;
  Place(slotE, previous);
  Place(slotP, element);
  BTreeNode* nodeE = BTreeNode::OfSlot(slotE);
  BTreeNode* nodeP = BTreeNode::OfSlot(slotP);
  // The pair may straddle two leaves. Swapping c in [a b][c d] gives [a c][b d], and the second
  // leaf's minimum changes from c to b.
  if (slotP == nodeP->fSlots) UpdateMin(nodeP, 0);
  if (slotE == nodeE->fSlots) UpdateMin(nodeE, 0);
}
