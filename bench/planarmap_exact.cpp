// How fast the planar map's exact predicates and allocators answer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/mpi.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

// Times four low-level operations of the planar map: two orderings of crossing points, a
// multi-word division, and a pool's allocation and release. Data is set up before each loop, and
// the allocators draw on malloc and free through the two callbacks here. The crossing points are
// made from a local pool and from runs in a local vector, so both must last until the final
// comparison.
void* BlockAlloc(unsigned long size, void*) { return std::malloc(size); }
void BlockRelease(void* block, void*) { std::free(block); }

// Crossings of random segments: most comparisons end at the integer parts and fractions.
void BM_IntersectionPointOrder(benchmark::State& state) {
  TProcPtrAlloc pool(BlockAlloc, BlockRelease, nullptr, 1 << 16, 0, 2);
  // Sized once up front, because the runs point at each other and the points are made from their
  // addresses; growing the vector later would leave those pointers dangling.
  std::vector<TYRun> runs(64);
  for (int i = 0; i < 64; ++i) {
    runs[i] = TYRun{};
    runs[i].fId = i + 1;
    // i ^ 1 pairs 0 with 1, 2 with 3 and so on, each pair a closed ring of two.
    runs[i].fNext = runs[i].fPrev = &runs[i ^ 1];
  }
  std::mt19937 rng(1);
  std::vector<CIntsctCrvPnt*> points;
  while (points.size() < 1024) {
    const int a = int(rng() % 64), b = int(rng() % 64);
    if (a == b) continue;
    auto coord = [&] { return int32_t(rng() % 100000) - 50000; };
    CIntsctCrvPnt* p = CIntsctCrvPnt::MakeIntsctPnt(&runs[a], nullptr, {coord(), coord()},
                                                    {int32_t(rng() % 30000) + 1, int32_t(rng() % 30000) + 1}, 0,
                                                    &runs[b], nullptr, {coord(), coord()},
                                                    {-int32_t(rng() % 30000) - 1, int32_t(rng() % 30000) + 1}, 0, 0,
                                                    &pool, &pool);
    // Two segments may yield no point; the loop draws again until exactly 1024 are held, which the
    // mask below needs.
    if (p) points.push_back(p);
  }
  size_t i = 0;
  for (auto _ : state) {
    // The indices differ by 6i + 3, which is odd, so they never agree modulo 1024 and no entry is
    // compared with itself.
    benchmark::DoNotOptimize(points[i & 1023]->CompareY(*points[(i * 7 + 3) & 1023]));
    ++i;
  }
  pool.ReturnMemToBase();
}
BENCHMARK(BM_IntersectionPointOrder);

// Crossings at one vertex: every comparison falls through to the perturbation.
void BM_CoincidentPointOrder(benchmark::State& state) {
  TProcPtrAlloc pool(BlockAlloc, BlockRelease, nullptr, 1 << 16, 0, 2);
  std::vector<TYRun> runs(16);
  for (int i = 0; i < 16; ++i) {
    runs[i] = TYRun{};
    runs[i].fId = i + 1;
    runs[i].fNext = runs[i].fPrev = &runs[i ^ 1];
  }
  std::vector<CIntsctCrvPnt*> points;
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b) {
      // With a = 0 and b = 1 the pairs are (-1, -1), (2, 2) on y = x and (2, -2), (-4, 4) on y =
      // -x, lines that meet at the origin.
      CIntsctCrvPnt* p = CIntsctCrvPnt::MakeIntsctPnt(&runs[a], nullptr, {-a - 1, -a - 1}, {2 * a + 2, 2 * a + 2}, 0,
                                                      &runs[b], nullptr, {b + 1, -b - 1}, {-2 * b - 2, 2 * b + 2}, 0,
                                                      0, &pool, &pool);
      if (p) points.push_back(p);
    }
  const size_t n = points.size();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(points[i % n]->CompareY(*points[(i * 7 + 3) % n]));
    ++i;
  }
  pool.ReturnMemToBase();
}
BENCHMARK(BM_CoincidentPointOrder);

void BM_MpiDivide(benchmark::State& state) {
  uint32_t a[4] = {0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321};
  uint32_t b[2] = {0x00001234, 0x56789ABC};
  uint32_t q[5], r[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(mpidiv(q, r, a, 4, b, 2));
    // Nothing here reads q and r, so the compiler is made to treat their contents as used.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MpiDivide);

// Pool allocation and release over a zone: a free-list pop and push.
void BM_PoolAllocFree(benchmark::State& state) {
  TProcPtrAlloc base(BlockAlloc, BlockRelease, nullptr, 1 << 16, 0, 2);
  TZoneAllocator zone(&base, 4096, 8);
  TPoolAllocator pool(&zone, 48);
  for (auto _ : state) {
    void* p = pool.Alloc();
    benchmark::DoNotOptimize(p);
    pool.Free(p);
  }
  // The zone draws on base, so it gives its memory back first.
  zone.ReturnMemToBase();
  base.ReturnMemToBase();
}
BENCHMARK(BM_PoolAllocFree);

}  // namespace

BENCHMARK_MAIN();
