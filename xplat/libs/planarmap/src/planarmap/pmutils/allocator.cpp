/*
 * Supplies default answers for an allocator, where freeing only reports success and the sizeless
 * Alloc raises an error, and routes placement new and delete to it.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

TAllocator::~TAllocator() = default;

void TAllocator::Delete(TAllocator* parent) {
  this->~TAllocator();
  // The object is already destroyed here, so parent receives bare storage.
  if (parent) parent->Free(this);
}

void* TAllocator::Alloc() { SSRaiseError(kSSUnimplemented, nullptr); }
int TAllocator::Free(void*) { return 1; }
int TAllocator::FreeAll() { return 1; }
int TAllocator::ReturnMemToBase() { return 1; }
unsigned long TAllocator::GetAlignment() { return 1; }
unsigned long TAllocator::GetBlockSize() { return 0; }
unsigned long TAllocator::GetMemUsed() { return 0; }

void* operator new(std::size_t size, TAllocator* allocator) { return allocator->Alloc(size); }
void operator delete(void* p, TAllocator* allocator) { allocator->Free(p); }
