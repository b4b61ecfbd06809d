#pragma once

#include <cstdint>

class TAllocator;

// An element of a BTree begins with the address of the slot that holds it; the tree keeps that
// address current on every move, so removal, predecessor and neighbour swap need no search.
struct BTreeElement {
  void** fSlot;
};

// A node of a BTree. Nodes are aligned to their size, so the node holding a slot is found by
// rounding the slot's address down. Leaf slots point to elements, interior slots to child nodes;
// both begin with their back pointer, which is what lets one routine move either kind.
struct BTreeNode {
  static constexpr int kCapacity = 13;

  void** fParentSlot;  // null for the root
  void* fMin;          // first element of the subtree
  void** fEnd;         // end of the used slots
  void* fSlots[kCapacity];

  int Count() const { return int(fEnd - fSlots); }
  static BTreeNode* OfSlot(void** slot);
};

// An intrusive B+ tree: the sweep line's ordered set of active edges.
class BTree {
 public:
  using CompareProc = int (*)(BTreeElement* element, BTreeElement* other, void* context);

  BTree() = default;

  static constexpr unsigned long RequiredAlignment() { return sizeof(BTreeNode); }

  void Init(TAllocator* allocator);

  // Inserts in order; returns the element that was at the insertion slot, or null at the end.
  BTreeElement* InsertElement(BTreeElement* element, CompareProc compare, void* context);
  void** FindInsertionPoint(BTreeElement* element, CompareProc compare, void* context, unsigned& exact);
  // Inserts just before other, or after the last element when other is null.
  void InsertBefore(BTreeElement* element, BTreeElement* other);
  void InsertBeforeSlot(void** slot, BTreeElement* element);
  void RemoveElement(BTreeElement* element) { RemoveSlot(element->fSlot); }
  void RemoveSlot(void** slot);
  BTreeElement* GetPrevElement(BTreeElement* element) const;
  BTreeElement* GetMax() const;
  // Exchanges the element with the one before it.
  void SwapAdjElements(BTreeElement* element);

  long Count() const { return fCount; }
  int Height() const { return fHeight; }
  BTreeNode* Root() const { return fRoot; }

 private:
  BTreeNode* NewNode();
  void FreeNode(BTreeNode* node);
  void InsertAt(BTreeNode* node, int index, void* entry, int level);
  void RemoveAt(BTreeNode* node, int index, int level);
  void UpdateMin(BTreeNode* node, int level);
  static void* MinOf(void* entry, int level);

  BTreeNode* fRoot = nullptr;
  int fHeight = 0;
  long fCount = 0;
  TAllocator* fAllocator = nullptr;
};
