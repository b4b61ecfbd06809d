/*
 * Keeps a queue of untyped elements in an ordered tree that is read and emptied from its last
 * element. Elements carry no back pointers, so a descent records its nodes and indices in a Path,
 * and inserts and removals work back up along it. Depth counts from 0 at the root to fHeight at
 * the leaves, and each node caches the first element below it in fFirst. Comparison, validity and
 * deletion are left to the procs object. Elements found invalid on the way are taken out of the
 * tree before being handed to DeleteElement.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/insert_btree.h"

#include <cstring>

#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

int IBTElementProcs::IsValidEle(void*) { return 1; }
// A nonzero answer stops an enumeration, so this default ends it at the first element.
int IBTElementProcs::EnumProc(void*) { return 1; }
// Procs whose elements can turn invalid must override this, since the tree calls it for those it
// drops.
void IBTElementProcs::DeleteElement(void*) { SSAssert(0, "elements of this queue cannot be deleted"); }

TInsertBTree::TInsertBTree(TAllocator* nodeAllocator) : fNodeAllocator(nodeAllocator) { fRoot = NewNode(); }

TIBTNode* TInsertBTree::NewNode() {
  auto* node = static_cast<TIBTNode*>(fNodeAllocator->Alloc(sizeof(TIBTNode)));
  std::memset(static_cast<void*>(node), 0, sizeof(TIBTNode));
  return node;
}

void* TInsertBTree::KeyOf(TIBTNode* node, int i, int depth) const {
  return depth == fHeight ? node->fSlots[i] : static_cast<TIBTNode*>(node->fSlots[i])->fFirst;
}

// Goes on upwards only while the path runs through first children, so the indices above depth must
// still lead to this node.
void TInsertBTree::RefreshFirst(Path& path, int depth) {
  for (int d = depth; d >= 0; --d) {
    TIBTNode* node = path.nodes[d];
    node->fFirst = node->fCount == 0 ? nullptr : KeyOf(node, 0, d);
    if (d > 0 && path.index[d - 1] != 0) return;
  }
}

// Inserts by comparison, placing the element after those equal to it, so among equals RemoveLast
// returns the latest one first.
void TInsertBTree::InsertElement(void* element, IBTElementProcs* procs) {
  procs->fTree = this;
restart:
  Path path;
  TIBTNode* node = fRoot;
  for (int depth = 0;; ++depth) {
    path.nodes[depth] = node;
    const int n = node->fCount;
    // pos: how many entries are not greater than the element.
    int pos = 0;
    int invalidAt = -1;
    if (n > 0) {
      // Comparing with the last entry first settles an insert at the end with one comparison per
      // level.
      int c = procs->Compare(element, KeyOf(node, n - 1, depth));
      if (c == IBTElementProcs::kInvalid) {
        invalidAt = n - 1;
      } else if (c >= 0) {
        pos = n;
      } else {
        int lo = -1, hi = n - 1;  // entries up to lo are not greater; hi is greater
        while (hi - lo > 1) {
          const int mid = (lo + hi) / 2;
          c = procs->Compare(element, KeyOf(node, mid, depth));
          if (c == IBTElementProcs::kInvalid) {
            invalidAt = mid;
            break;
          }
          if (c >= 0) lo = mid;
          else hi = mid;
        }
        pos = hi;
      }
    }
    if (invalidAt >= 0) {
      // Drop the invalid element on the spot: it is the first element below that entry.
      path.index[depth] = invalidAt;
      for (int d = depth + 1; d <= fHeight; ++d) {
        path.nodes[d] = static_cast<TIBTNode*>(path.nodes[d - 1]->fSlots[path.index[d - 1]]);
        path.index[d] = 0;
      }
      void* invalid = path.nodes[fHeight]->fSlots[path.index[fHeight]];
      // The element leaves the tree before DeleteElement runs, so the callback does not find it
      // there.
      RemoveAtPath(path);
      procs->DeleteElement(invalid);
      // The removal may have freed or merged nodes on the path, or changed the height, so the
      // search begins again at the root.
      goto restart;
    }
    if (depth == fHeight) {
      path.index[depth] = pos;
      InsertAtPath(path, element);
      return;
    }
    // The child to enter is the last one whose first element is not greater. For firsts 10, 20, 30
    // and element 25, pos is 2 and the index 1. An element below them all enters child 0.
    path.index[depth] = pos > 0 ? pos - 1 : 0;
    node = static_cast<TIBTNode*>(node->fSlots[path.index[depth]]);
  }
}

// No comparison is made, so the caller must know that the element belongs last.
void TInsertBTree::AppendElement(void* element) {
  Path path;
  path.nodes[0] = fRoot;
  DescendLast(path, 0);
  // One past the last entry, which is 0 in an empty tree, where DescendLast leaves -1.
  path.index[fHeight] = path.nodes[fHeight]->fCount;
  InsertAtPath(path, element);
}

void TInsertBTree::DescendLast(Path& path, int fromDepth) const {
  for (int d = fromDepth; d < fHeight; ++d) {
    TIBTNode* node = path.nodes[d];
    path.index[d] = node->fCount - 1;
    path.nodes[d + 1] = static_cast<TIBTNode*>(node->fSlots[node->fCount - 1]);
  }
  path.index[fHeight] = path.nodes[fHeight]->fCount - 1;
}

// Adds the element at the leaf position in path. When a node splits, its new right half becomes
// the entry to insert one level up.
void TInsertBTree::InsertAtPath(Path& path, void* element) {
  ++fCount;
  void* entry = element;
  for (int depth = fHeight; depth >= 0; --depth) {
    TIBTNode* node = path.nodes[depth];
    const int index = path.index[depth];
    const int n = node->fCount;
    if (n < TIBTNode::kCapacity) {
      for (int i = n; i > index; --i) node->fSlots[i] = node->fSlots[i - 1];
      node->fSlots[index] = entry;
      node->fCount = uint16_t(n + 1);
      if (index == 0) RefreshFirst(path, depth);
      return;
    }
    // A full node receiving a ninth entry keeps four and moves the rest to a new node.
    void* all[TIBTNode::kCapacity + 1];
    // Lays out the nine entries in order. For index 2 these are old 0, old 1, the new entry, then
    // old 2 onwards, with j advancing only on old entries.
    for (int i = 0, j = 0; i <= n; ++i) all[i] = i == index ? entry : node->fSlots[j++];
    constexpr int keep = 4;
    TIBTNode* right = NewNode();
    for (int i = 0; i < keep; ++i) node->fSlots[i] = all[i];
    node->fCount = keep;
    for (int i = keep; i <= n; ++i) right->fSlots[i - keep] = all[i];
    right->fCount = uint16_t(n + 1 - keep);
    right->fFirst = KeyOf(right, 0, depth);
    // This must precede the index increment below, which would make a first child look like a
    // later one and stop the climb too early.
    RefreshFirst(path, depth);
    if (depth == 0) {
      TIBTNode* root = NewNode();
      root->fSlots[0] = node;
      root->fSlots[1] = right;
      root->fCount = 2;
      root->fFirst = node->fFirst;
      fRoot = root;
      ++fHeight;
      return;
    }
    entry = right;
    // The new node belongs directly after the one that was split.
    path.index[depth - 1] += 1;
  }
}

// Removes the leaf entry that path points to, then tidies the levels above it. The path must not
// be used afterwards.
void TInsertBTree::RemoveAtPath(Path& path) {
  --fCount;
  int depth = fHeight;
  for (;;) {
    TIBTNode* node = path.nodes[depth];
    const int index = path.index[depth];
    const int n = node->fCount;
    for (int i = index + 1; i < n; ++i) node->fSlots[i - 1] = node->fSlots[i];
    node->fCount = uint16_t(n - 1);
    // The root is kept even when empty, so fRoot remains usable for the next insert.
    if (node->fCount == 0 && depth > 0) {
      // An emptied node is freed and removed from its parent in turn.
      fNodeAllocator->Free(node);
      --depth;
      continue;
    }
    if (index == 0) RefreshFirst(path, depth);
    break;
  }
  // A last child left with one or two entries joins its left neighbour when the parent has at least
  // three children; the parent, now one entry shorter, is checked the same way.
  while (depth > 0) {
    TIBTNode* node = path.nodes[depth];
    TIBTNode* parent = path.nodes[depth - 1];
    const int at = path.index[depth - 1];
    if (node->fCount > 2 || at != parent->fCount - 1 || parent->fCount < 3) break;
    auto* left = static_cast<TIBTNode*>(parent->fSlots[at - 1]);
    // Up to eight entries fit, so 6 and 2 join while 7 and 2 stay apart.
    if (left->fCount + node->fCount > TIBTNode::kCapacity) break;
    for (int i = 0; i < node->fCount; ++i) left->fSlots[left->fCount + i] = node->fSlots[i];
    left->fCount = uint16_t(left->fCount + node->fCount);
    fNodeAllocator->Free(node);
    // The merged node held the last slot, so lowering the count is enough to drop it.
    parent->fCount = uint16_t(parent->fCount - 1);
    --depth;
  }
  // A root with a single child only adds a level to each descent, so the child replaces it.
  while (fHeight > 0 && fRoot->fCount == 1) {
    auto* child = static_cast<TIBTNode*>(fRoot->fSlots[0]);
    fNodeAllocator->Free(fRoot);
    fRoot = child;
    --fHeight;
  }
}

// Takes elements off the end until a valid one turns up, deleting the invalid ones. Null means
// that none was left.
void* TInsertBTree::RemoveLast(IBTElementProcs* procs) {
  procs->fTree = this;
  while (fCount > 0) {
    Path path;
    path.nodes[0] = fRoot;
    DescendLast(path, 0);
    void* element = path.nodes[fHeight]->fSlots[path.index[fHeight]];
    RemoveAtPath(path);
    if (procs->IsValidEle(element)) return element;
    procs->DeleteElement(element);
  }
  return nullptr;
}

// The valid element stays in the tree, but invalid ones at the end are removed, so even this query
// can change the tree.
void* TInsertBTree::GetLast(IBTElementProcs* procs) {
  procs->fTree = this;
  while (fCount > 0) {
    Path path;
    path.nodes[0] = fRoot;
    DescendLast(path, 0);
    void* element = path.nodes[fHeight]->fSlots[path.index[fHeight]];
    if (procs->IsValidEle(element)) return element;
    RemoveAtPath(path);
    procs->DeleteElement(element);
  }
  return nullptr;
}

// Visits elements in order without checking validity, and returns 1 as soon as EnumProc stops it.
// The recursion holds node pointers, so EnumProc must not insert or remove elements.
int TInsertBTree::Enumerate(TIBTNode* node, int depth, IBTElementProcs* procs) {
  for (int i = 0; i < node->fCount; ++i) {
    if (depth == fHeight) {
      if (procs->EnumProc(node->fSlots[i])) return 1;
    } else if (Enumerate(static_cast<TIBTNode*>(node->fSlots[i]), depth + 1, procs)) {
      return 1;
    }
  }
  return 0;
}

int TInsertBTree::EnumerateFwd(IBTElementProcs* procs) {
  procs->fTree = this;
  return Enumerate(fRoot, 0, procs);
}
