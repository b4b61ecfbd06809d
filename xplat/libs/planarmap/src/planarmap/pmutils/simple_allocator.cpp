/*
 * Hands out memory by advancing a free pointer through a chain of blocks, each starting with a
 * header that holds its link, end and free position. Alloc looks from the current block onward,
 * then asks the virtual GetNewBlock for memory and lets StartBlock append it. Single pieces are
 * not given back here: FreeAll rewinds every block for reuse, and TProcPtrAlloc, which obtains
 * blocks through callbacks, can release the whole chain.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

// Aligns the address itself, not the offset in the block, so blocks need not start on an aligned
// address.
char* AlignUp(char* p, unsigned long alignment) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return p + (RoundUpTo(v, alignment) - v);
}

unsigned long EffectiveAlignment(unsigned long alignment) {
  if (alignment < kMinAllocAlignment) alignment = kMinAllocAlignment;
  SSAssert(IsPowerOfTwo(alignment), "alignment must be a power of two");
  return alignment;
}

}  // namespace

TSimpleAllocator::TSimpleAllocator() : fAlignment(kMinAllocAlignment), fAlignmentCopy(kMinAllocAlignment) {}

TSimpleAllocator::TSimpleAllocator(void* block, unsigned long length, unsigned long alignment)
    : fAlignment(EffectiveAlignment(alignment)), fAlignmentCopy(fAlignment) {
  SSAssert(length >= BlockOverhead(), "block too small");
  StartBlock(block, length);
}

// Computed afresh from the header and fAlignment, so changing fAlignment while blocks exist would
// move the point that FreeAll rewinds to and GetMemUsed measures from.
char* TSimpleAllocator::BlockStart(BlockHeader* block) const {
  return AlignUp(reinterpret_cast<char*>(block) + BlockOverhead(), fAlignment);
}

void TSimpleAllocator::StartBlock(void* block, unsigned long length) {
  auto* header = static_cast<BlockHeader*>(block);
  header->next = nullptr;
  header->end = static_cast<char*>(block) + length;
  header->free = BlockStart(header);
  if (fLastBlock)
    fLastBlock->next = header;
  else
    fFirstBlock = header;
  fLastBlock = header;
  fCurrBlock = header;
}

void* TSimpleAllocator::Alloc(unsigned long size) {
  const unsigned long n = RoundUpTo(size, fAlignment);
  fTotal += n;
  for (BlockHeader* block = fCurrBlock; block; block = block->next) {
    // Aligning the start can push free past the end of a tiny block; without the first test the
    // negative difference would turn into a huge unsigned size.
    if (block->free <= block->end && (unsigned long)(block->end - block->free) >= n) {
      // The search does not go back, so room left in earlier blocks stays unused until FreeAll.
      fCurrBlock = block;
      void* p = block->free;
      block->free += n;
      return p;
    }
  }
  unsigned long got = 0;
  void* fresh = GetNewBlock(n, got);
  // The base GetNewBlock returns null, so an allocator on one fixed block ends up here when that
  // block is full.
  if (!fresh) SSRaiseError(kSSOutOfMemory, nullptr);
  StartBlock(fresh, got);
  SSAssert(fCurrBlock->free <= fCurrBlock->end && (unsigned long)(fCurrBlock->end - fCurrBlock->free) >= n,
           "new block too small");
  void* p = fCurrBlock->free;
  fCurrBlock->free += n;
  return p;
}

// Keeps the blocks and runs no destructors; pointers handed out earlier will overlap new
// allocations.
int TSimpleAllocator::FreeAll() {
  for (BlockHeader* block = fFirstBlock; block; block = block->next) block->free = BlockStart(block);
  fCurrBlock = fFirstBlock;
  fTotal = 0;
  return 1;
}

// Counts the rounded sizes, so the padding after each piece is included.
unsigned long TSimpleAllocator::GetMemUsed() {
  unsigned long used = 0;
  for (BlockHeader* block = fFirstBlock; block; block = block->next)
    used += (unsigned long)(block->free - BlockStart(block));
  return used;
}

void* TSimpleAllocator::GetNewBlock(unsigned long, unsigned long& got) {
  got = 0;
  return nullptr;
}

TSimpleAllocator* TSimpleAllocator::EmbeddedInBlock(void* block, unsigned long length, unsigned long alignment) {
  TSimpleAllocator temporary(block, length, alignment);
  void* storage = temporary.Alloc(sizeof(TSimpleAllocator));
  // Copied after Alloc so that the copy takes over the updated total. The free position lives in
  // the block header, which both objects point to, so the copy's own storage already counts as
  // used.
  auto* embedded = new (storage) TSimpleAllocator(temporary);
  return embedded;
}

TProcPtrAlloc::TProcPtrAlloc(AllocProc allocProc, ReleaseProc releaseProc, void* refCon, unsigned long blockSize,
                             unsigned long maxTotal, unsigned long alignment)
    : fBlockSize(blockSize), fMaxTotal(maxTotal), fAllocProc(allocProc), fReleaseProc(releaseProc), fRefCon(refCon) {
  // The default base constructor starts no block and sets the minimum alignment, so the requested
  // one must be stored before the first Alloc.
  fAlignment = EffectiveAlignment(alignment);
  fAlignmentCopy = fAlignment;
}

TProcPtrAlloc::TProcPtrAlloc(const TProcPtrAlloc& other)
    : TSimpleAllocator(other),
      fBlockSize(other.fBlockSize),
      fMaxTotal(other.fMaxTotal),
      fTaken(other.fTaken),
      fAllocProc(other.fAllocProc),
      fReleaseProc(other.fReleaseProc),
      fIsCopy(1),
      fRefCon(other.fRefCon) {}

void* TProcPtrAlloc::GetNewBlock(unsigned long need, unsigned long& got) {
  got = 0;
  // The first test keeps the subtraction from wrapping below zero. Blocks have one fixed size, so
  // a request larger than that room fails instead of getting a bigger block.
  if (fBlockSize < BlockOverhead() || need > fBlockSize - BlockOverhead()) return nullptr;
  // A limit of 0 means no limit. With blocks of 4096 and a limit of 10000, two blocks fit and the
  // third is refused, as 12288 exceeds it.
  if (fMaxTotal != 0 && fBlockSize + fTaken > fMaxTotal) return nullptr;
  void* block = fAllocProc(fBlockSize, fRefCon);
  if (!block) return nullptr;
  fTaken += fBlockSize;
  got = fBlockSize;
  return block;
}

int TProcPtrAlloc::ReturnMemToBase() {
  // A copy may live inside one of the blocks it releases, so it must not touch itself afterwards.
  const int isCopy = fIsCopy;
  ReleaseProc release = fReleaseProc;
  void* refCon = fRefCon;
  BlockHeader* block = fFirstBlock;
  if (!isCopy) {
    fFirstBlock = nullptr;
    fCurrBlock = nullptr;
    fLastBlock = nullptr;
    fTaken = 0;
    fTotal = 0;
  }
  while (block) {
    // The link is stored inside the block, so it must be read before the release.
    BlockHeader* next = block->next;
    release(block, refCon);
    block = next;
  }
  return 1;
}
