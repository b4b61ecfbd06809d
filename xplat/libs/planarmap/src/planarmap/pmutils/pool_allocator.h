#pragma once

#include <cstring>

#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

// Elements of one size. Freed elements are kept on a free list for reuse and never go back to the
// parent; the parent's zone releases them in bulk. Nodes, events and points come and go by the
// million, so the free-list work is final and inline for callers that know the pool.
class TPoolAllocator : public TAllocator {
 public:
  TPoolAllocator(TAllocator* parent, unsigned long elementSize);

  void* Alloc(unsigned long) final { return Alloc(); }
  void* Alloc() final {
    if (!fFreeList) return fParent->Alloc(fElementSize);
    void* p = fFreeList;
    // Links are read and written with memcpy: an element is raw storage until its user constructs it.
    std::memcpy(&fFreeList, p, sizeof fFreeList);
    return p;
  }
  int Free(void* p) final {
    if (!p) return 1;
    std::memcpy(p, &fFreeList, sizeof fFreeList);
    fFreeList = p;
    return 1;
  }
  unsigned long GetAlignment() override { return fParent->GetAlignment(); }
  unsigned long GetBlockSize() override { return fElementSize; }
  TAllocator* GetParent() override { return fParent; }

 private:
  TAllocator* fParent;
  unsigned long fElementSize;
  void* fFreeList = nullptr;
};

// Objects of one size, each aligned to that size, carved from blocks of the parent. The blocks are
// recorded in index areas so that ReturnMemToBase can give them all back.
class TAlignedAllocator : public TAllocator {
 public:
  TAlignedAllocator(TAllocator* parent, unsigned long size);
  ~TAlignedAllocator() override;

  void* Alloc(unsigned long size) override;
  void* Alloc() override;
  int Free(void* p) override;
  int ReturnMemToBase() override;
  unsigned long GetAlignment() override { return fSize; }
  unsigned long GetBlockSize() override { return fSize; }
  TAllocator* GetParent() override { return fParent; }

 private:
  void FetchBlock();
  unsigned long IndexSlots() const { return fSize / kLinkSize - 1; }

  TAllocator* fParent;
  void** fFirstIndex = nullptr;
  void** fIndexSlot = nullptr;
  char* fNextObject = nullptr;
  char* fBlockEnd = nullptr;
  unsigned long fSize;
  uint16_t fBlockSize;
  uint16_t fSlotsLeft = 0;
  void* fFreeList = nullptr;
};

// Objects placed in a pool the caller knows by type.
inline void* operator new(std::size_t size, TPoolAllocator* pool) { return pool->Alloc(size); }
inline void operator delete(void* p, TPoolAllocator* pool) { pool->Free(p); }
