#pragma once

#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

// Bump allocation from blocks of its parent. FreeAll keeps the blocks for reuse; the blocks go back
// to the parent only on ReturnMemToBase or destruction.
class TZoneAllocator : public TAllocator {
 public:
  TZoneAllocator(TAllocator* parent, unsigned long blockSize, unsigned long alignment);
  ~TZoneAllocator() override;

  void* Alloc(unsigned long size) override;
  using TAllocator::Alloc;
  int FreeAll() override;
  int ReturnMemToBase() override;
  unsigned long GetAlignment() override { return fAlignment; }
  TAllocator* GetParent() override { return fParent; }

  unsigned long BlockSize() const { return fBlockSize; }
  static unsigned long ComputeBlockSize(TAllocator* parent, unsigned long blockSize, unsigned long alignment);

 private:
  // Each block's first word links to the previous block of its chain.
  struct Block {
    Block* previous;
  };

  // No current block: the next free address is this sentinel and the end is 0, so the first
  // allocation always fetches a block.
  static constexpr uintptr_t kNoBlock = 2;

  TAllocator* fParent;
  Block* fChain = nullptr;
  Block* fKept = nullptr;
  uintptr_t fNextFree = kNoBlock;
  uintptr_t fEnd = 0;
  unsigned long fBlockSize;
  unsigned long fAlignment;
  unsigned long fAlignMask;
};
