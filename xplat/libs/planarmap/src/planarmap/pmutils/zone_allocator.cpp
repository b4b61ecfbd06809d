/*
 * Serves requests by advancing fNextFree towards fEnd in the newest block of fChain. When the room
 * runs out, Alloc takes a block from fKept, which FreeAll fills, and asks the parent only if none
 * is kept. A block is on one of these two lists at a time, linked through its first word.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

#include <initializer_list>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

unsigned long TZoneAllocator::ComputeBlockSize(TAllocator* parent, unsigned long blockSize, unsigned long alignment) {
  const unsigned long parentAlignment = parent->GetAlignment();
  SSAssert(parentAlignment > 1, "parent alignment");
  SSAssert(IsPowerOfTwo(alignment) && IsPowerOfTwo(parentAlignment), "alignments must be powers of two");
  // A parent with a nonzero block size overrides the requested one: 4096 there turns a request for
  // 1000 into 4096.
  const unsigned long fixed = parent->GetBlockSize();
  unsigned long size = fixed != 0 ? fixed : blockSize;
  if (size < alignment) size = alignment;
  if (size < parentAlignment) size = parentAlignment;
  SSAssert(fixed == 0 || size <= fixed, "block larger than the parent's blocks");
  SSAssert(size > kLinkSize, "block too small");
  return size;
}

TZoneAllocator::TZoneAllocator(TAllocator* parent, unsigned long blockSize, unsigned long alignment)
    : fParent(parent) {
  if (alignment < kMinAllocAlignment) alignment = kMinAllocAlignment;
  fBlockSize = ComputeBlockSize(parent, blockSize, alignment);
  fAlignment = alignment;
  fAlignMask = alignment - 1;
}

TZoneAllocator::~TZoneAllocator() {
  if (fParent) ReturnMemToBase();
}

void* TZoneAllocator::Alloc(unsigned long size) {
  const unsigned long n = RoundUpTo(size, fAlignment);
  SSAssert(n <= fBlockSize - RoundUpTo(kLinkSize, fAlignment), "request larger than a zone block");
  // The first test guards the unsigned subtraction: with the sentinel, 0 - 2 would wrap to a huge
  // amount of room.
  if (fEnd < fNextFree || fEnd - fNextFree < n) {
    Block* block;
    if (fKept) {
      block = fKept;
      fKept = fKept->previous;
    } else {
      block = static_cast<Block*>(fParent->Alloc(fBlockSize));
    }
    block->previous = fChain;
    fChain = block;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    fNextFree = (start + kLinkSize + fAlignMask) & ~uintptr_t(fAlignMask);
    fEnd = start + fBlockSize;
    // A block that starts less aligned than fAlignment loses extra bytes to the rounding, so the
    // room is checked again.
    SSAssert(fNextFree <= fEnd && fEnd - fNextFree >= n, "zone block too small");
  }
  void* p = reinterpret_cast<void*>(fNextFree);
  fNextFree += n;
  return p;
}

int TZoneAllocator::FreeAll() {
  while (fChain) {
    Block* block = fChain;
    fChain = block->previous;
    block->previous = fKept;
    fKept = block;
  }
  fNextFree = kNoBlock;
  fEnd = 0;
  return 1;
}

int TZoneAllocator::ReturnMemToBase() {
  for (Block** list : {&fChain, &fKept}) {
    while (*list) {
      // The link lives inside the block, so the list head must move on before the block is freed.
      Block* block = *list;
      *list = block->previous;
      fParent->Free(block);
    }
  }
  fNextFree = kNoBlock;
  fEnd = 0;
  return 1;
}
