#pragma once

#include <cstdint>

class TAllocator;
class TInsertBTree;

// The element handler handed to every TInsertBTree call.
class IBTElementProcs {
 public:
  // Compare answers 2 when b has become invalid while it was queued.
  static constexpr int kInvalid = 2;

  virtual ~IBTElementProcs() = default;
  virtual int Compare(void* a, void* b) = 0;
  virtual int IsValidEle(void* element);
  // A non-zero answer stops an enumeration.
  virtual int EnumProc(void* element);
  virtual void DeleteElement(void* element);

  TInsertBTree* fTree = nullptr;
};

struct TIBTNode {
  static constexpr int kCapacity = 8;

  uint16_t fCount;
  void* fFirst;  // first element of the subtree
  void* fSlots[kCapacity];
};

// A B-tree used as a priority queue with lazy deletion: elements may become invalid while queued
// and are dropped when a search, a removal or a read of the last element meets them.
class TInsertBTree {
 public:
  explicit TInsertBTree(TAllocator* nodeAllocator);

  static constexpr unsigned long NodeSize() { return sizeof(TIBTNode); }

  // Inserts in order, after any equal element already queued.
  void InsertElement(void* element, IBTElementProcs* procs);
  void AppendElement(void* element);
  void* RemoveLast(IBTElementProcs* procs);
  void* GetLast(IBTElementProcs* procs);
  int EnumerateFwd(IBTElementProcs* procs);

  long Count() const { return fCount; }
  int Height() const { return fHeight; }
  const TIBTNode* Root() const { return fRoot; }

 private:
  static constexpr int kMaxHeight = 40;

  struct Path {
    TIBTNode* nodes[kMaxHeight + 1];  // nodes[0] is the root, nodes[height] the leaf
    int index[kMaxHeight + 1];        // the slot taken in each node
  };

  TIBTNode* NewNode();
  void* KeyOf(TIBTNode* node, int i, int depth) const;
  void InsertAtPath(Path& path, void* element);
  void RemoveAtPath(Path& path);
  void DescendLast(Path& path, int fromDepth) const;
  void RefreshFirst(Path& path, int depth);
  int Enumerate(TIBTNode* node, int depth, IBTElementProcs* procs);

  TIBTNode* fRoot;
  long fCount = 0;
  int fHeight = 0;
  TAllocator* fNodeAllocator;
};
