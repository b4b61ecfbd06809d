#pragma once

#include <cstddef>
#include <cstdint>

// Every allocation of the planar map goes through a TAllocator: a chain that starts at the client's
// block procedures and ends in fixed-size pools. Memory goes back to the client only in bulk.
class TAllocator {
 public:
  virtual ~TAllocator();

  // Destroys this allocator and gives its own storage back to parent.
  virtual void Delete(TAllocator* parent);
  virtual void* Alloc(unsigned long size) = 0;
  // One object of the allocator's fixed size.
  virtual void* Alloc();
  virtual int Free(void* p);
  virtual int FreeAll();
  virtual int ReturnMemToBase();
  virtual unsigned long GetAlignment();
  // 0 when the allocator has no fixed size.
  virtual unsigned long GetBlockSize();
  virtual unsigned long GetMemUsed();
  virtual TAllocator* GetParent() = 0;
};

// The smallest alignment any allocator hands out. Objects that hold pointers and doubles must not
// sit at addresses the machine cannot read them from, so this is the pointer alignment.
constexpr unsigned long kMinAllocAlignment = alignof(void*);

// Words that link blocks and free elements are pointer-sized.
constexpr unsigned long kLinkSize = sizeof(void*);

inline unsigned long RoundUpTo(unsigned long n, unsigned long alignment) {
  return (n + alignment - 1) & ~(alignment - 1);
}

inline bool IsPowerOfTwo(unsigned long n) { return n != 0 && (n & (n - 1)) == 0; }

// Objects of the planar map are placed with `new (allocator) T(...)`.
void* operator new(std::size_t size, TAllocator* allocator);
void operator delete(void* p, TAllocator* allocator);
