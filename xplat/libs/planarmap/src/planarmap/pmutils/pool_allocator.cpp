#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"

#include <cstring>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

// Free-list links are written with memcpy: an element is raw storage until its user constructs it.
void* ReadLink(void* element) {
  void* next;
  std::memcpy(&next, element, sizeof next);
  return next;
}

void WriteLink(void* element, void* next) { std::memcpy(element, &next, sizeof next); }

}  // namespace

TPoolAllocator::TPoolAllocator(TAllocator* parent, unsigned long elementSize) : fParent(parent) {
  SSAssert(elementSize >= 1 && elementSize <= 4294967292ul, "pool element size");
  // An element must be able to hold the free-list link.
  fElementSize = RoundUpTo(elementSize, kLinkSize);
}

TAlignedAllocator::TAlignedAllocator(TAllocator* parent, unsigned long size) : fParent(parent), fSize(size) {
  SSAssert(IsPowerOfTwo(size) && size >= 2 * kLinkSize, "aligned object size");
  const unsigned long fixed = parent->GetBlockSize();
  const unsigned long blockSize = fixed != 0 ? fixed : 2 * size;
  SSAssert(blockSize >= 2 * size && blockSize < 32768, "aligned block size");
  SSAssert(parent->GetAlignment() >= size, "parent alignment");
  fBlockSize = uint16_t(blockSize);
}

TAlignedAllocator::~TAlignedAllocator() { ReturnMemToBase(); }

void* TAlignedAllocator::Alloc(unsigned long size) {
  SSAssert(size == fSize, "aligned allocator serves one size");
  return Alloc();
}

void* TAlignedAllocator::Alloc() {
  if (fFreeList) {
    void* p = fFreeList;
    fFreeList = ReadLink(p);
    return p;
  }
  if (!fNextObject || fBlockEnd - fNextObject < (long)fSize) FetchBlock();
  void* p = fNextObject;
  fNextObject += fSize;
  return p;
}

void TAlignedAllocator::FetchBlock() {
  char* block = static_cast<char*>(fParent->Alloc(fBlockSize));
  SSAssert((reinterpret_cast<uintptr_t>(block) & (fSize - 1)) == 0, "parent block not aligned");
  if (fFirstIndex && fSlotsLeft > 0) {
    // A data block, recorded in the next free slot of the current index block.
    *fIndexSlot++ = block;
    --fSlotsLeft;
    fNextObject = block;
  } else {
    // A new index block: its first fSize bytes are the index area, whose last word links to the
    // next index block. Its objects start after the index area.
    auto** index = reinterpret_cast<void**>(block);
    std::memset(block, 0, fSize);
    if (fIndexSlot) {
      fIndexSlot[fSlotsLeft] = index;  // the link word of the previous index block
    } else {
      fFirstIndex = index;
    }
    fIndexSlot = index;
    fSlotsLeft = uint16_t(IndexSlots());
    fNextObject = block + fSize;
  }
  fBlockEnd = block + fBlockSize;
}

int TAlignedAllocator::Free(void* p) {
  if (!p) return 1;
  WriteLink(p, fFreeList);
  fFreeList = p;
  return 1;
}

int TAlignedAllocator::ReturnMemToBase() {
  void** index = fFirstIndex;
  while (index) {
    void** next = static_cast<void**>(index[IndexSlots()]);
    for (unsigned long i = 0; i < IndexSlots(); ++i) {
      if (index[i]) fParent->Free(index[i]);
    }
    fParent->Free(index);
    index = next;
  }
  fFirstIndex = nullptr;
  fIndexSlot = nullptr;
  fNextObject = nullptr;
  fBlockEnd = nullptr;
  fSlotsLeft = 0;
  fFreeList = nullptr;
  return 1;
}
