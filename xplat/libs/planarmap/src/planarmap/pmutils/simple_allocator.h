#pragma once

#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

// Bump allocation from a chain of blocks. Nothing is freed one by one; FreeAll rewinds every block.
// Each block starts with a header: the next block, the next free address and the end address.
// Blocks are chained in the order they were taken and the search only moves forward: a block it
// has passed is not looked at again until FreeAll, so a new block costs no walk over the old ones.
class TSimpleAllocator : public TAllocator {
 public:
  TSimpleAllocator(void* block, unsigned long length, unsigned long alignment);

  void* Alloc(unsigned long size) override;
  using TAllocator::Alloc;
  int FreeAll() override;
  unsigned long GetAlignment() override { return fAlignment; }
  unsigned long GetMemUsed() override;
  TAllocator* GetParent() override { return nullptr; }

  // A new block of at least need bytes, or null; got receives its size.
  virtual void* GetNewBlock(unsigned long need, unsigned long& got);

  static constexpr unsigned long BlockOverhead() { return sizeof(BlockHeader); }
  // The largest request a block of the given size can serve.
  static constexpr unsigned long MaxAllocBlockSize(unsigned long blockSize) { return blockSize - BlockOverhead(); }

  // An allocator that lives inside the block it manages.
  static TSimpleAllocator* EmbeddedInBlock(void* block, unsigned long length, unsigned long alignment);

 protected:
  struct BlockHeader {
    BlockHeader* next;
    char* free;
    char* end;
  };

  // No block yet: the form that block procedures fill later.
  TSimpleAllocator();

  void StartBlock(void* block, unsigned long length);
  char* BlockStart(BlockHeader* block) const;

  unsigned long fAlignment;
  unsigned long fAlignmentCopy;
  BlockHeader* fFirstBlock = nullptr;
  BlockHeader* fCurrBlock = nullptr;
  BlockHeader* fLastBlock = nullptr;
  unsigned long fTotal = 0;
};

// A simple allocator whose blocks come from the client's allocation procedure and go back through
// its release procedure.
class TProcPtrAlloc : public TSimpleAllocator {
 public:
  using AllocProc = void* (*)(unsigned long size, void* refCon);
  using ReleaseProc = void (*)(void* block, void* refCon);

  TProcPtrAlloc(AllocProc allocProc, ReleaseProc releaseProc, void* refCon, unsigned long blockSize,
                unsigned long maxTotal, unsigned long alignment);
  // Takes over the other allocator's blocks; the copy may live inside one of them.
  TProcPtrAlloc(const TProcPtrAlloc& other);

  void* GetNewBlock(unsigned long need, unsigned long& got) override;
  int ReturnMemToBase() override;

  unsigned long TakenSoFar() const { return fTaken; }

 private:
  unsigned long fBlockSize;
  unsigned long fMaxTotal;
  unsigned long fTaken = 0;
  AllocProc fAllocProc;
  ReleaseProc fReleaseProc;
  int fIsCopy = 0;
  void* fRefCon;
};
