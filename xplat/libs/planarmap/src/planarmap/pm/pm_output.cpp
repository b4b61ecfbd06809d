/*
 * Builds a graph of paired half-edges and groups their cycles into the boundary paths of atomic
 * regions. Pairs come from an aligned pool, MakeVertex, Join and MergeWith set the next links, and
 * constructing a PMRegionPath walks a finished cycle and claims its half-edges. Paths are
 * reference counted by their half-edges and by the region's list. The regions wait in a tree that
 * clients enumerate, take from and refill. SetUpAllocators must run before the first path is made,
 * since the path pool does not exist until then.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"

#include <initializer_list>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

// Twin() flips the address bit worth one PMEdge, so a pair must start on a multiple of its own
// size. With 32-byte half-edges, a pair at 0x1000 has its second half at 0x1020, and flipping 0x20
// leads from either one to the other.
constexpr unsigned long kPairSize = 2 * sizeof(PMEdge);

}  // namespace

// ---- Half-edges ----

PMEdge* PMEdge::MakeEdgePair(TSweepEvent* event, TPMOutputInternal* graph) {
  auto* pair = static_cast<PMEdge*>(graph->EdgePairs()->Alloc());
  SSAssert((reinterpret_cast<uintptr_t>(pair) & (kPairSize - 1)) == 0, "edge pair alignment");
  for (PMEdge* half : {pair, pair + 1}) {
    half->next = half->Twin();
    half->owner = nullptr;
    half->vertex = event;
    half->flags = event ? uint32_t(kHasVertex) : 0u;
  }
  return pair;
}

// Overwrites the owner without giving up a path reference, so the half-edge must not belong to a
// path at this point.
void PMEdge::SetItvl(TWOInterval* interval) {
  owner = interval;
  if (interval) flags |= kOwnerIsItvl;
  else flags &= ~uint32_t(kOwnerIsItvl);
}

// Moves the half-edge's one reference from its old path to the new one. The early return keeps a
// repeated call from counting twice, and an interval owner is simply replaced, as intervals are
// not counted.
void PMEdge::UpdatePath(PMRegionPath* path, TPMOutputInternal* graph) {
  if (owner == path && !(flags & kOwnerIsItvl)) return;
  if (PMRegionPath* old = Path()) {
    // Done before the reference is dropped, because that may free the old path.
    if (old->edge == this) old->edge = nullptr;
    PMRegionPath* ref = old;
    owner = nullptr;
    RemovePathRef(ref, graph);
  }
  owner = path;
  flags &= ~uint32_t(kOwnerIsItvl);
  if (path) ++path->refs;
}

// This edge must run into other at their shared vertex. Afterwards it continues where other went,
// and its twin starts at other's far vertex. The owners of the absorbed halves are not released,
// so those halves must not hold path references.
void PMEdge::MergeWith(PMEdge* other, TPMOutputInternal* graph) {
  PMEdge* twin = Twin();
  PMEdge* otherTwin = other->Twin();
  // Here other ends in a dead end where the cycle turns straight back, so this edge turns back
  // into its own twin.
  if (other->next == otherTwin) {
    next = twin;
  } else {
    next = other->next;
    // Turn round other's far vertex to the half-edge that arrives there and went on along other's
    // twin: it goes on along this edge's twin instead.
    PMEdge* arriving = other->next->Twin();
    while (arriving->next != otherTwin) arriving = arriving->next->Twin();
    arriving->next = twin;
  }
  // The twin now leaves from the far vertex, so it needs that end's quadrant and direction bits
  // for GetYRun to find the right run.
  twin->vertex = otherTwin->vertex;
  twin->flags = (twin->flags & ~uint32_t(kQuadrantMask | kAgainstRun)) |
                (otherTwin->flags & (kQuadrantMask | kAgainstRun));
  const uint32_t added = kMerged | (other->flags & kHasVertex);
  flags |= added;
  twin->flags |= added;
  // The pool handed out the address of the first half, so the lower of the two is the block to
  // return.
  PMEdge* pair = other < otherTwin ? other : otherTwin;
  graph->EdgePairs()->Free(pair);
}

// Bottom and top quadrants answer oppositely for the same run, because the half-edge leaves its
// vertex along them in opposite vertical directions. More than one quadrant bit raises an error.
TYRun* PMEdge::GetYRun(int& reversed) const {
  SSAssert(vertex != nullptr, "half-edge without a vertex event");
  TYRun* run = nullptr;
  switch (Quadrant()) {
    case kQuadBotLeft:
      run = vertex->BotLeftEdge();
      reversed = run->IsUp() ? 0 : 1;
      return run;
    case kQuadBotRight:
      run = vertex->BotRghtEdge();
      reversed = run->IsUp() ? 0 : 1;
      return run;
    case kQuadTopRight:
      run = vertex->TopRghtEdge();
      reversed = run->IsUp() ? 1 : 0;
      return run;
    case kQuadTopLeft:
      run = vertex->TopLeftEdge();
      reversed = run->IsUp() ? 1 : 0;
      return run;
    case 0:
      // The vertex is the local minimum where the edge pair was made; both halves name the run of
      // its top-left edge and tell their way along it by the direction bit.
      run = vertex->TopLeftEdge();
      reversed = (run->IsUp() ? 1 : 0) ^ ((flags & kAgainstRun) ? 1 : 0);
      return run;
    default:
      SSRaiseError(kSSAssertionFailure);
  }
}

PlnrCurveStrg* PMEdge::GetStartCrv() const {
  int reversed = 0;
  TYRun* run = GetYRun(reversed);
  return vertex->MatchingCurve(run);
}

PlnrCurveStrg* PMEdge::GetStartInfo(PMOutput* graph, double& x, double& y, float& t) const {
  auto* internal = static_cast<TPMOutputInternal*>(graph);
  int reversed = 0;
  TYRun* run = GetYRun(reversed);
  PlnrCurveStrg* curve = vertex->MatchingCurve(run);
  if (Quadrant() != 0) {
    RealPoint p;
    vertex->GetRealPoint(p, internal->Factory());
    x = p.x;
    y = p.y;
    // Parameters are stored in units of 1/16384, so 8192 gives 0.5.
    t = float(vertex->GetTVal(run)) * (1.0f / 16384.0f);
    return curve;
  }
  TPlnrGeometry* geometry = internal->Factory()->Geometry();
  PlnrCurveStrg* startCurve = curve;
  t = 0.0f;
  // The half-edge starts at one end of a whole curve. The far end is read as the start point of
  // the next curve, with t = 1, while the curve returned is still the matched one.
  if ((run->IsUp() ? 1u : 0u) == ((flags & kAgainstRun) ? 1u : 0u)) {
    startCurve = geometry->GetNextCurve(curve);
    t = 1.0f;
  }
  int ix = 0, iy = 0;
  geometry->GetCurveStart(startCurve, ix, iy);
  x = ix;
  y = iy;
  return curve;
}

void Join(PMEdge* a, PMEdge* b) { a->next = b->Twin(); }

// The edges arrive, so it is their twins that leave the vertex and receive its event and quadrant.
// Nulls are squeezed out before linking: with only e0 and e2, e0 goes on along e2's twin and e2
// along e0's. A single edge turns back into its own twin.
void MakeVertex(PMEdge* e0, PMEdge* e1, PMEdge* e2, PMEdge* e3, TSweepEvent* event) {
  PMEdge* given[4] = {e0, e1, e2, e3};
  static constexpr uint32_t kQuadrants[4] = {PMEdge::kQuadBotRight, PMEdge::kQuadBotLeft, PMEdge::kQuadTopLeft,
                                             PMEdge::kQuadTopRight};
  PMEdge* linked[4];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (!given[i]) continue;
    PMEdge* leaving = given[i]->Twin();
    leaving->vertex = event;
    leaving->flags = (leaving->flags & ~uint32_t(PMEdge::kQuadrantMask)) | kQuadrants[i] |
                     (event ? uint32_t(PMEdge::kHasVertex) : 0u);
    linked[n++] = given[i];
  }
  for (int i = 0; i < n; ++i) linked[i]->next = linked[(i + 1) % n]->Twin();
}

// ---- Region paths ----

void* PMRegionPath::operator new(std::size_t size, TPMOutputInternal* graph) {
  SSAssert(size <= graph->RegionPaths()->GetBlockSize(), "region path size");
  return graph->RegionPaths()->Alloc();
}

void PMRegionPath::operator delete(void* p, TPMOutputInternal* graph) { graph->RegionPaths()->Free(p); }

// Each half-edge of the cycle adds one reference and the region's list adds one more, so a cycle
// of three ends with refs at 4. The next links must already form a closed cycle, or the walk would
// not get back to first.
PMRegionPath::PMRegionPath(PMEdge* first, PMAtomicRegion* owner, TPMOutputInternal* graph)
    : region(owner), edge(first) {
  PMEdge* e = first;
  do {
    e->UpdatePath(this, graph);
    e = e->next;
  } while (e != first);
  edge = first;
  // The list's reference to the former newest path passes to this link, so that path's count does
  // not change.
  next = owner->paths;
  owner->paths = this;
  ++refs;
}

// Clears the caller's pointer, then frees paths until one is still in use. If the newest has one
// reference and the next older has two, the newest is freed and the older stays with one. A null
// ref is accepted.
void RemovePathRef(PMRegionPath*& ref, TPMOutputInternal* graph) {
  PMRegionPath* path = ref;
  ref = nullptr;
  // A freed path lets go of the older path it links, so a whole tail of the list may go.
  while (path && --path->refs == 0) {
    PMRegionPath* older = path->next;
    path->next = nullptr;
    path->~PMRegionPath();
    graph->RegionPaths()->Free(path);
    path = older;
  }
}

// ---- The queue of atomic regions ----

int TARComp::Compare(void* a, void* b) {
  // Reads the colour methods that QueueAR stores, so no comparison may happen before the first
  // QueueAR.
  return fColors->Compare(static_cast<PMAtomicRegion*>(a)->color, static_cast<PMAtomicRegion*>(b)->color);
}

int TARComp::IsValidEle(void* element) { return static_cast<PMAtomicRegion*>(element)->paths != nullptr; }

int TARComp::EnumProc(void* element) { return fProc(static_cast<PMAtomicRegion*>(element), fUser); }

// ---- The graph ----

TPMOutputInternal::TPMOutputInternal(TMapGlobStrg* store, TYRunFactory* factory, TAllocator* base,
                                     TAllocator* objects, double inverseScale)
    : fBase(base), fObjects(objects), fStore(store), fFactory(factory), fInverseScale(inverseScale) {
  // The queue and the pool objects are placed in fZone, so it has to be made first; they are not
  // deleted singly but go with it. Edge pairs get a zone of their own for the sake of their
  // alignment.
  fZone = new (objects) TZoneAllocator(base, 256, 2);
  fPairZone = new (objects) TZoneAllocator(base, base->GetBlockSize(), kPairSize);
  fQueue = new (fZone) TInsertBTree(new (fZone) TPoolAllocator(fZone, TInsertBTree::NodeSize()));
  fEdgePairs = new (fZone) TPoolAllocator(fPairZone, kPairSize);
  fRegions = new (fZone) TPoolAllocator(fZone, sizeof(PMAtomicRegion));
}

TPMOutputInternal::~TPMOutputInternal() {
  fPairZone->Delete(fObjects);
  fZone->Delete(fObjects);
}

void TPMOutputInternal::SetUpAllocators() {
  // The paths live with the graph's own zone, so that dropping the graph frees them too.
  if (!fRegionPaths) fRegionPaths = new (fZone) TPoolAllocator(fZone, sizeof(PMRegionPath));
}

// Appending compares no colours, so regions stand in the order of these calls. A new region has no
// paths and fails IsValidEle until a PMRegionPath is made for it.
PMAtomicRegion* TPMOutputInternal::NewRegion(TSortedRegData* region) {
  auto* atomic = new (fRegions->Alloc()) PMAtomicRegion();
  atomic->color = region->color;
  region->word = reinterpret_cast<intptr_t>(atomic);
  fQueue->AppendElement(atomic);
  return atomic;
}

int TPMOutputInternal::EnumerateFwd(int (*proc)(PMAtomicRegion*, void*), void* user) {
  // The procedure and its argument are parked in the shared fProcs for EnumProc, so proc must not
  // start another enumeration on the same graph.
  fProcs.fProc = proc;
  fProcs.fUser = user;
  return fQueue->EnumerateFwd(&fProcs) ? 1 : 0;
}

PMAtomicRegion* TPMOutputInternal::RemoveTopAR() { return static_cast<PMAtomicRegion*>(fQueue->RemoveLast(&fProcs)); }

void TPMOutputInternal::QueueAR(PMAtomicRegion* region, TPlnrColorMethods* methods) {
  // Set before the insertion, which needs the methods to compare colours.
  fProcs.fColors = methods;
  fQueue->InsertElement(region, &fProcs);
}

long TPMOutputInternal::NRegions() { return fQueue->Count(); }
