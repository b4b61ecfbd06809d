/*
 * Checks the allocators against a client that counts the blocks it hands out and takes back. A
 * procedure-backed allocator often serves as the base, with a pool, zone or aligned allocator
 * stacked on top, and the base's memory use or the client's counters show when new memory was
 * really fetched. Upper layers hold memory that belongs to the base, so they let go of it before
 * the base returns its blocks. An empty live set then proves that nothing was left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

// The client's block procedures, counting what they hand out.
struct Client {
  int allocated = 0;
  int released = 0;
  std::set<void*> live;
};

void* ClientAlloc(unsigned long size, void* refCon) {
  auto* client = static_cast<Client*>(refCon);
  // aligned_alloc wants a size that is a multiple of the alignment, so 1000 bytes would be taken
  // as 1024.
  void* p = std::aligned_alloc(256, RoundUpTo(size, 256));
  ++client->allocated;
  client->live.insert(p);
  return p;
}

void ClientRelease(void* block, void* refCon) {
  auto* client = static_cast<Client*>(refCon);
  ++client->released;
  client->live.erase(block);
  std::free(block);
}

// Runs f and gives back the type of the library exception it raised. The value -1 means that
// nothing was raised and cannot clash with a type, since those start at 0; other exceptions pass
// through and fail the test.
int ExceptionType(const std::function<void()>& f) {
  try {
    f();
  } catch (const CSSException& e) {
    return e.Type();
  }
  return -1;
}

TEST(ProcPtrAlloc, BlocksComeFromTheClientAndGoBackInBulk) {
  Client client;
  TProcPtrAlloc alloc(ClientAlloc, ClientRelease, &client, 1024, 0, 2);
  EXPECT_EQ(client.allocated, 0);
  void* a = alloc.Alloc(10);
  EXPECT_EQ(client.allocated, 1);
  void* b = alloc.Alloc(10);
  EXPECT_EQ(client.allocated, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % kMinAllocAlignment, 0u);
  EXPECT_EQ(alloc.GetMemUsed(), 2 * RoundUpTo(10, kMinAllocAlignment));
  alloc.Alloc(1000);  // does not fit the rest of the first block
  EXPECT_EQ(client.allocated, 2);
  alloc.ReturnMemToBase();
  EXPECT_EQ(client.released, 2);
  EXPECT_TRUE(client.live.empty());
  EXPECT_EQ(alloc.TakenSoFar(), 0u);
}

TEST(ProcPtrAlloc, RequestOfBlockMinusOverheadFitsExactly) {
  Client client;
  const unsigned long blockSize = 2048;
  TProcPtrAlloc alloc(ClientAlloc, ClientRelease, &client, blockSize, 0, 2);
  EXPECT_NE(alloc.Alloc(TSimpleAllocator::MaxAllocBlockSize(blockSize)), nullptr);
  EXPECT_EQ(client.allocated, 1);
  TProcPtrAlloc other(ClientAlloc, ClientRelease, &client, blockSize, 0, 2);
  EXPECT_EQ(ExceptionType([&] { other.Alloc(TSimpleAllocator::MaxAllocBlockSize(blockSize) + 1); }), kSSOutOfMemory);
  alloc.ReturnMemToBase();
  other.ReturnMemToBase();
  EXPECT_TRUE(client.live.empty());
}

TEST(ProcPtrAlloc, LimitStopsAfterTheFirstBlock) {
  Client client;
  TProcPtrAlloc alloc(ClientAlloc, ClientRelease, &client, 1024, 1024, 2);
  int served = 0;
  EXPECT_EQ(ExceptionType([&] {
              for (;;) {
                alloc.Alloc(64);
                ++served;
              }
            }),
            kSSOutOfMemory);
  // With 8-byte pointers the header takes 24 bytes, so 1000 / 64 gives 15 requests. The sixteenth
  // would need a second block, which would bring the total to 2048 against a limit of 1024.
  EXPECT_EQ(served, int((1024 - TSimpleAllocator::BlockOverhead()) / 64));
  EXPECT_EQ(client.allocated, 1);
  alloc.ReturnMemToBase();
}

TEST(ProcPtrAlloc, CopyLivingInItsOwnBlockReleasesEverything) {
  Client client;
  TProcPtrAlloc temporary(ClientAlloc, ClientRelease, &client, 2048, 0, 2);
  void* storage = temporary.Alloc(sizeof(TProcPtrAlloc));
  // The storage is taken before the copy is made, so the state that moves over already counts
  // those bytes as used and later requests cannot land on the copy itself. From here on the copy
  // owns the blocks, and the temporary must no longer allocate or release.
  auto* copy = new (storage) TProcPtrAlloc(temporary);
  copy->Alloc(100);
  copy->Alloc(1900);  // needs a second block
  EXPECT_EQ(client.allocated, 2);
  copy->ReturnMemToBase();  // releases the block the copy lives in, too
  EXPECT_EQ(client.released, 2);
  EXPECT_TRUE(client.live.empty());
}

TEST(ProcPtrAlloc, ManyBlocksAreReusedInOrderAfterFreeAll) {
  Client client;
  TProcPtrAlloc alloc(ClientAlloc, ClientRelease, &client, 1024, 0, 2);
  // Requests of two sizes, so that some blocks end with room only for the small ones.
  const unsigned long sizes[] = {600, 40, 600, 300, 40, 40, 600, 900, 40, 600};
  std::vector<void*> first;
  for (int round = 0; round < 20; ++round)
    for (unsigned long size : sizes) first.push_back(alloc.Alloc(size));
  const int blocks = client.allocated;
  // With a 24-byte header a block serves at most 1000 bytes, so no two of the requests for 600 or
  // 900 can share one. A round has five of them, which makes at least 100 blocks over 20 rounds.
  EXPECT_GT(blocks, 20);
  EXPECT_EQ(std::set<void*>(first.begin(), first.end()).size(), first.size());
  alloc.FreeAll();
  EXPECT_EQ(alloc.GetMemUsed(), 0u);
  std::vector<void*> again;
  for (int round = 0; round < 20; ++round)
    for (unsigned long size : sizes) again.push_back(alloc.Alloc(size));
  // The same sizes in the same order must give the same addresses, which needs the rewound chain
  // to be searched from its first block in the order the blocks were taken.
  EXPECT_EQ(again, first);
  EXPECT_EQ(client.allocated, blocks);
  alloc.ReturnMemToBase();
  EXPECT_TRUE(client.live.empty());
}

TEST(SimpleAllocator, FreeAllRewindsAndEmbeddedAllocatorLivesInItsBlock) {
  alignas(16) static char block[4096];
  TSimpleAllocator* alloc = TSimpleAllocator::EmbeddedInBlock(block, sizeof block, 2);
  EXPECT_GE(reinterpret_cast<char*>(alloc), block);
  EXPECT_LT(reinterpret_cast<char*>(alloc), block + sizeof block);
  void* a = alloc->Alloc(100);
  const unsigned long used = alloc->GetMemUsed();
  alloc->Alloc(200);
  EXPECT_GT(alloc->GetMemUsed(), used);
  // The allocator manages one fixed block and has no source of another, so a request larger than
  // 4096 bytes fails.
  EXPECT_EQ(ExceptionType([&] { alloc->Alloc(8000); }), kSSOutOfMemory);
  EXPECT_EQ(ExceptionType([&] { alloc->Alloc(); }), kSSUnimplemented);
  EXPECT_EQ(alloc->GetParent(), nullptr);

  // This allocator uses the upper half of the same array, so the embedded one must not be used
  // from here on.
  TSimpleAllocator plain(block + 2048, 2048, 16);
  EXPECT_EQ(plain.GetAlignment(), 16u);
  void* first = plain.Alloc(5);
  plain.Alloc(5);
  plain.FreeAll();
  EXPECT_EQ(plain.GetMemUsed(), 0u);
  EXPECT_EQ(plain.Alloc(5), first);
  (void)a;
}

TEST(ZoneAllocator, FirstAllocationFetchesABlockAndFreeAllKeepsThem) {
  Client client;
  TProcPtrAlloc base(ClientAlloc, ClientRelease, &client, 4096, 0, 2);
  TPoolAllocator blocks(&base, 1024);
  {
    TZoneAllocator zone(&blocks, 1024, 2);
    EXPECT_EQ(zone.BlockSize(), 1024u);
    const unsigned long before = base.GetMemUsed();
    void* a = zone.Alloc(1);
    const unsigned long afterFirst = base.GetMemUsed();
    EXPECT_EQ(afterFirst - before, 1024u);  // one whole block even for a byte
    void* b = zone.Alloc(16);
    EXPECT_EQ(base.GetMemUsed(), afterFirst);  // the same block
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), long(kMinAllocAlignment));

    std::vector<void*> first;
    // At most five requests of 200 bytes fit 1024, so twenty need at least four blocks and the
    // zone has to chain them.
    for (int i = 0; i < 20; ++i) first.push_back(zone.Alloc(200));
    const unsigned long used = base.GetMemUsed();
    zone.FreeAll();
    std::vector<void*> second;
    for (int i = 0; i < 20; ++i) second.push_back(zone.Alloc(200));
    EXPECT_EQ(base.GetMemUsed(), used);  // the kept blocks served everything
    EXPECT_EQ(std::set<void*>(first.begin(), first.end()).size(), 20u);
    // A zone block also holds its header, so a request as large as the block can never fit and is
    // treated as a caller's mistake, not as lack of memory.
    EXPECT_EQ(ExceptionType([&] { zone.Alloc(1024); }), kSSAssertionFailure);
  }
  // The zone gave its blocks to the pool; a new zone reuses them without the base.
  const unsigned long used = base.GetMemUsed();
  TZoneAllocator again(&blocks, 1024, 2);
  for (int i = 0; i < 20; ++i) again.Alloc(200);
  EXPECT_EQ(base.GetMemUsed(), used);
  // The zone's blocks lie in memory of the base. They go back first, or the zone's destructor
  // would later work on blocks the client has already freed.
  again.ReturnMemToBase();
  base.ReturnMemToBase();
  EXPECT_TRUE(client.live.empty());
}

TEST(ZoneAllocator, BlockSizeRules) {
  Client client;
  TProcPtrAlloc base(ClientAlloc, ClientRelease, &client, 4096, 0, 2);
  TPoolAllocator blocks(&base, 512);
  EXPECT_EQ(TZoneAllocator::ComputeBlockSize(&blocks, 100, 8), 512u);  // the parent's fixed size wins
  EXPECT_EQ(TZoneAllocator::ComputeBlockSize(&base, 100, 8), 100u);
  EXPECT_EQ(TZoneAllocator::ComputeBlockSize(&base, 4, 64), 64u);       // raised to the alignment
  // 12 is not a power of two, and below, 4 bytes raised to 8 still leave a block smaller than a
  // header of three pointers.
  EXPECT_EQ(ExceptionType([&] { TZoneAllocator::ComputeBlockSize(&base, 100, 12); }), kSSAssertionFailure);
  EXPECT_EQ(ExceptionType([&] { TZoneAllocator::ComputeBlockSize(&base, 4, 8); }), kSSAssertionFailure);
  base.ReturnMemToBase();
}

TEST(PoolAllocator, RoundsAndReusesElements) {
  Client client;
  TProcPtrAlloc base(ClientAlloc, ClientRelease, &client, 4096, 0, 2);
  TPoolAllocator pool(&base, 5);
  EXPECT_EQ(pool.GetBlockSize(), 8u);
  void* a = pool.Alloc();
  void* b = pool.Alloc(123);  // the size is not looked at
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 8);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.GetParent(), &base);
  EXPECT_EQ(pool.GetAlignment(), base.GetAlignment());
  EXPECT_EQ(ExceptionType([&] { TPoolAllocator(&base, 0); }), kSSAssertionFailure);
  base.ReturnMemToBase();
}

TEST(AlignedAllocator, ObjectsAreAlignedAndBlocksAreReturned) {
  Client client;
  TProcPtrAlloc base(ClientAlloc, ClientRelease, &client, 1 << 15, 0, 128);
  // Count what the aligned allocator takes from and gives back to its parent.
  struct Counting : TAllocator {
    TAllocator* parent;
    int taken = 0, given = 0;
    explicit Counting(TAllocator* p) : parent(p) {}
    void* Alloc(unsigned long n) override { ++taken; return parent->Alloc(n); }
    using TAllocator::Alloc;
    // Only counts: the base frees nothing one by one and releases the memory in bulk at the end.
    int Free(void*) override { ++given; return 1; }
    unsigned long GetAlignment() override { return parent->GetAlignment(); }
    TAllocator* GetParent() override { return parent; }
  } counting(&base);
  std::set<void*> seen;
  {
    TAlignedAllocator aligned(&counting, 128);
    for (int i = 0; i < 200; ++i) {
      void* p = aligned.Alloc();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
      EXPECT_TRUE(seen.insert(p).second);
    }
    void* p = *seen.begin();
    aligned.Free(p);
    EXPECT_EQ(aligned.Alloc(128), p);
    EXPECT_EQ(ExceptionType([&] { aligned.Alloc(64); }), kSSAssertionFailure);
    EXPECT_GT(counting.taken, 100);
  }
  // The counts are compared after the scope has closed, because the destructor returns the blocks
  // still held.
  EXPECT_EQ(counting.given, counting.taken);
  EXPECT_EQ(ExceptionType([&] { TAlignedAllocator(&base, 1 << 14); }), kSSAssertionFailure);
  TZoneAllocator lowAligned(&base, 1024, 8);
  EXPECT_EQ(ExceptionType([&] { TAlignedAllocator(&lowAligned, 128); }), kSSAssertionFailure);
  base.ReturnMemToBase();
}

}  // namespace
