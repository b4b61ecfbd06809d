/*
 * Keeps the edges cut by the sweep in left to right order and turns each event into tree changes,
 * a call to the region pass and new neighbour checks. PreProcess must run first, as it creates the
 * sentinel that stands left of all edges. InputEvent sends an event to IntersectionEvent or
 * EndPointEvent, which attach, swap or remove edges around OutputEvent and then call
 * IntersectionCheck for pairs that have become neighbours. Crossings found there enter the queue,
 * from which the caller fetches them as later events. The tree order, the left and right links and
 * each run's fActiveEdge must always agree.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/flattened_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intersection_check.h"
#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

constexpr uint16_t kEdgeBL = TSweepEvent::kBotLeft;
constexpr uint16_t kEdgeBR = TSweepEvent::kBotRight;
constexpr uint16_t kEdgeTR = TSweepEvent::kTopRight;
constexpr uint16_t kEdgeTL = TSweepEvent::kTopLeft;
constexpr uint16_t kMapBits = TSweepEvent::kFromFirstMap | TSweepEvent::kFromSecondMap;

// Gives 1 for an event of the first map, 2 for the second, 3 for both, and 0 for a crossing found
// during this sweep.
unsigned MapBitsToSource(uint16_t flags) { return (flags & kMapBits) >> 5; }

int CompareEdges(BTreeElement* element, BTreeElement* other, void* context) {
  auto* event = static_cast<TSweepEvent*>(context);
  return CompareX(event, static_cast<TActiveEdge*>(element)->curve, static_cast<TActiveEdge*>(other)->curve);
}

TAllocator* MakeQueuePool(TAllocator* sweepAllocator) {
  return new (sweepAllocator) TPoolAllocator(sweepAllocator, TInsertBTree::NodeSize());
}

}  // namespace

// The sign is turned round so that the lowest event sorts last, which is where GetIntersectEvent
// and RemoveIntersectEvent take it from.
int TDynmEvQueueProcs::Compare(void* a, void* b) {
  return -TSweepEvent::CompareY(static_cast<TSweepEvent*>(a), static_cast<TSweepEvent*>(b), fFactory);
}

TEdgeDict::TEdgeDict(TYRunFactory* factory, TAllocator* treeAllocator, TAllocator* sweepAllocator,
                     TRegionMethods* passes, TPlanarMap* first, TPlanarMap* second, unsigned degenerateCheck)
    : fFactory(factory),
      fSweepAllocator(sweepAllocator),
      fPasses(passes),
      fQueue(MakeQueuePool(sweepAllocator)),
      fQueueProcs(factory),
      fDegenerateCheck(degenerateCheck) {
  fQueueProcs.fTree = &fQueue;
  fEdgePool = new (sweepAllocator) TPoolAllocator(sweepAllocator, sizeof(TActiveEdge));
  fTree.Init(treeAllocator);
  fStorage = passes ? passes->MapStrg() : nullptr;
  // Without storage from a pass the events go into the first map's storage, so `first` must not be
  // null in that case.
  fEventStorage = fStorage ? fStorage : first->Storage();
  fGlobals = new (sweepAllocator) TFCGlobals(factory, fEventStorage, sweepAllocator);
  // Index 3 follows the first map because an event shared by both maps is the first map's object,
  // with the second map's event behind it in Next().
  if (first && first->fSuccessor) fConsumed[1] = fConsumed[3] = 1;
  if (second && second->fSuccessor) fConsumed[2] = 1;
  // Edges of a map that a sweep has written already meet at its events, so pairs from the same map
  // need no new check. A degenerate check needs the separation state of those pairs as well and
  // leaves the skips off.
  if (!degenerateCheck) {
    if (first && (first->fFlags & TPlanarMap::kWrittenBySweep)) fSkipCheck[1] = fSkipCheck[3] = 1;
    if (second && (second->fFlags & TPlanarMap::kWrittenBySweep)) fSkipCheck[2] = 1;
  }
}

// The sentinel never enters the tree. It gives the leftmost edge a left neighbour, and its data
// holds the region of the leftmost interval.
void TEdgeDict::PreProcess() {
  SSAssert(!fPasses || !fPasses->fNextPass, "one pass per sweep");
  fSentinel = new (fEdgePool) TActiveEdge();
  fSentinel->SetSepState(1);
  if (fPasses) fPasses->FillInLeftMostItvl(&fSentinel->data);
}

void TEdgeDict::PostProcess() {
  SSAssert(!fPasses || !fPasses->fNextPass, "one pass per sweep");
  if (fPasses) fPasses->PostProcess(fSentinel->data);
}

TSweepEvent* TEdgeDict::GetIntersectEvent() { return static_cast<TSweepEvent*>(fQueue.GetLast(&fQueueProcs)); }
TSweepEvent* TEdgeDict::RemoveIntersectEvent() {
  return static_cast<TSweepEvent*>(fQueue.RemoveLast(&fQueueProcs));
}

// The queue gives up its last element whatever `event` is, so the argument must be the one
// GetIntersectEvent currently returns.
void TEdgeDict::DropIntersectEvent(TSweepEvent* event) {
  RemoveIntersectEvent();
  // The crossing was pushed on its first run's edge; that edge must not keep it as its bound.
  if (TActiveEdge* edge = EdgeOf(event->Point()->Run1())) {
    if (edge->nextEvent == event) edge->nextEvent = event->Next();
  }
  event->next = nullptr;
}

TActiveEdge* TEdgeDict::EdgeOf(TYRun* run) const { return run ? static_cast<TActiveEdge*>(run->fActiveEdge) : nullptr; }

// A run can be active once at a time, hence the error. The new edge is not in the tree yet: the
// caller has to place it with Insert or InsertBefore.
TActiveEdge* TEdgeDict::AttachEdge(TYRun* run, TSweepEvent* event, TSweepEvent* next) {
  if (run->fActiveEdge) SSRaiseError(kSSUnimplemented);
  auto* edge = new (fEdgePool) TActiveEdge();
  edge->run = run;
  edge->SetSource(MapBitsToSource(event->flags));
  edge->SetSepState(1);
  edge->nextEvent = next;
  edge->curve = new (fGlobals->cursorPool) TFlattenedCrv(fGlobals, event, run);
  run->fActiveEdge = edge;
  return edge;
}

// The position is found by comparing the curves at the event. `right` is null for the rightmost
// edge, whereas `left` falls back to the sentinel and is never null.
void TEdgeDict::Insert(TActiveEdge* edge, TSweepEvent* event) {
  auto* right = static_cast<TActiveEdge*>(fTree.InsertElement(edge, CompareEdges, event));
  auto* left = static_cast<TActiveEdge*>(fTree.GetPrevElement(edge));
  edge->left = left ? left : fSentinel;
  edge->right = right;
  edge->left->right = edge;
  if (right) right->left = edge;
}

// Compares no curves: the caller already knows the place from an edge that passes through or ends
// at the same event.
void TEdgeDict::InsertBefore(TActiveEdge* edge, TActiveEdge* right) {
  fTree.InsertBefore(edge, right);
  auto* left = static_cast<TActiveEdge*>(fTree.GetPrevElement(edge));
  edge->left = left ? left : fSentinel;
  edge->right = right;
  edge->left->right = edge;
  if (right) right->left = edge;
}

// Frees the edge, so callers read its neighbours beforehand. Clearing fActiveEdge makes EdgeOf
// return null for the run from here on.
void TEdgeDict::Remove(TActiveEdge* edge) {
  fTree.RemoveElement(edge);
  if (edge->left) edge->left->right = edge->right;
  if (edge->right) edge->right->left = edge->left;
  edge->run->fActiveEdge = nullptr;
  edge->curve->Delete();
  edge->~TActiveEdge();
  fEdgePool->Free(edge);
}

// Turns S, left, right, N into S, right, left, N. Even the leftmost edge has the sentinel before
// it, so `outerLeft` needs no null test, while `outerRight` may be null.
void TEdgeDict::Swap(TActiveEdge* left, TActiveEdge* right) {
  SSAssert(left->right == right, "swap of edges that are not neighbours");
  fTree.SwapAdjElements(right);
  TActiveEdge* outerLeft = left->left;
  TActiveEdge* outerRight = right->right;
  outerLeft->right = right;
  right->left = outerLeft;
  right->right = left;
  left->left = right;
  left->right = outerRight;
  if (outerRight) outerRight->left = left;
}

void* TEdgeDict::GetAdjItvl(TActiveEdge* edge, bool right) const {
  TActiveEdge* neighbour = right ? edge->right : edge->left;
  return neighbour ? neighbour->data : nullptr;
}

// Adjusts an event of one map where its edges coincide with edges of the other. A shared bottom
// edge goes on for the other map: for source 1 and mask 3 with a shared bottom left edge, that
// edge becomes source 2 and the mask 7, so it is kept. A top edge whose run is already active
// becomes shared instead: mask 12 with an active top left run gives 14, which avoids attaching
// that run twice.
uint16_t TEdgeDict::ClipFixUp(TSweepEvent* event) {
  const uint16_t mask = event->flags & TSweepEvent::kEdgeMask;
  const unsigned source = MapBitsToSource(event->flags);
  if (source != 1 && source != 2) return mask;
  if (mask != 3 && mask != 5 && mask != 6 && mask != 9 && mask != 12) return mask;
  uint16_t result = mask;
  if (TActiveEdge* e = EdgeOf(event->BotLeftEdge()); e && e->Source() == 3) {
    e->SetSource(3 & ~source);
    result |= kEdgeTR;
  }
  if (TActiveEdge* e = EdgeOf(event->BotRghtEdge()); e && e->Source() == 3) {
    e->SetSource(3 & ~source);
    result |= kEdgeTL;
  }
  if (TActiveEdge* e = EdgeOf(event->TopLeftEdge()); e && (mask & kEdgeTL)) {
    e->SetSource(3);
    result |= kEdgeBR;
  }
  if (TActiveEdge* e = EdgeOf(event->TopRghtEdge()); e && (mask & kEdgeTR)) {
    e->SetSource(3);
    result |= kEdgeBL;
  }
  return result;
}

void TEdgeDict::InputEvent(TSweepEvent* event) {
  fDeleteInputEvent = 0;
  if (event->IsIntersection()) IntersectionEvent(event);
  else EndPointEvent(event);
  // Deletion waits until the event is fully handled, because IntersectionCheck still uses it after
  // OutputEvent.
  if (fDeleteInputEvent && fStorage) event->Delete(fStorage);
}

void TEdgeDict::IntersectionEvent(TSweepEvent* event) {
  const bool fromInput = (event->flags & kMapBits) != 0;
  // An edge that passes through must stop naming this event as its next one. For an input event
  // the next one is its upper link; for a crossing found here it is the earlier bound, which
  // IntersectionCheck saved in `next`.
  if ((event->flags & kEdgeTL) && (event->flags & kEdgeBR)) {
    TActiveEdge* e = EdgeOf(event->Point()->Run2());
    if (e && e->nextEvent == event) {
      if (fromInput) {
        e->nextEvent = event->upLeft;
      } else {
        e->nextEvent = event->Next();
        event->next = nullptr;
      }
    }
  }
  if ((event->flags & kEdgeTR) && (event->flags & kEdgeBL)) {
    TActiveEdge* e = EdgeOf(event->Point()->Run1());
    if (e && e->nextEvent == event) {
      if (fromInput) {
        e->nextEvent = event->upRight;
      } else {
        e->nextEvent = event->Next();
        event->next = nullptr;
      }
    }
  }
  if (fromInput) {
    const uint16_t fixed = ClipFixUp(event);
    event->flags = uint16_t((event->flags & ~TSweepEvent::kEdgeMask) | fixed);
  }
  // Run1 goes from bottom left to top right and Run2 from bottom right to top left; the mask tells
  // which of these halves exist.
  TYRun* runA = event->Point()->Run1();
  TYRun* runB = event->Point()->Run2();
  const uint16_t mask = event->flags & TSweepEvent::kEdgeMask;
  TActiveEdge* a = (mask & kEdgeBL) ? EdgeOf(runA) : nullptr;
  TActiveEdge* b = (mask & kEdgeBR) ? EdgeOf(runB) : nullptr;
  switch (mask) {
    case 1: {
      TActiveEdge* L = a->left;
      // The pass needs the data of the ending edge, so it is called before Remove. Afterwards L
      // and R are neighbours for the first time and have to be checked.
      OutputEvent(event, L, a, nullptr, true, false);
      TActiveEdge* R = a->right;
      Remove(a);
      IntersectionCheck(event, L, R, 0);
      break;
    }
    case 2: {
      TActiveEdge* L = b->left;
      OutputEvent(event, L, nullptr, b, false, true);
      TActiveEdge* R = b->right;
      Remove(b);
      IntersectionCheck(event, L, R, 0);
      break;
    }
    case 3: {
      TActiveEdge* L = a->left;
      TActiveEdge* R = b->right;
      // Edges out of their geometric order would leave the outer neighbours pointing at freed edges.
      SSAssert(L != b && R != a, "ending edges are out of order");
      OutputEvent(event, L, a, b, true, true);
      Remove(a);
      Remove(b);
      IntersectionCheck(event, L, R, 0);
      break;
    }
    case 6: {
      TActiveEdge* L = b->left;
      TActiveEdge* na = AttachEdge(runA, event, event->upRight);
      // The new edge goes in beside the ending one, so it holds the right place once `b` is
      // removed and no search is needed.
      InsertBefore(na, b);
      OutputEvent(event, L, na, b, false, true);
      Remove(b);
      IntersectionCheck(event, L, na, 0);
      IntersectionCheck(event, na, na->right, 0);
      break;
    }
    case 7: {
      TActiveEdge* L = a->left;
      OutputEvent(event, L, a, b, true, true);
      Remove(b);
      IntersectionCheck(event, L, a, 0);
      IntersectionCheck(event, a, a->right, 0);
      break;
    }
    case 9: {
      TActiveEdge* L = a->left;
      TActiveEdge* nb = AttachEdge(runB, event, event->upLeft);
      InsertBefore(nb, a);
      OutputEvent(event, L, a, nb, true, false);
      Remove(a);
      IntersectionCheck(event, L, nb, 0);
      IntersectionCheck(event, nb, nb->right, 0);
      break;
    }
    case 11: {
      b = EdgeOf(runB);
      TActiveEdge* L = a->left;
      OutputEvent(event, L, a, b, true, true);
      Remove(a);
      IntersectionCheck(event, L, b, 0);
      IntersectionCheck(event, b, b->right, 0);
      break;
    }
    case 12: {
      TActiveEdge* nb = AttachEdge(runB, event, event->upLeft);
      Insert(nb, event);
      TActiveEdge* na = AttachEdge(runA, event, event->upRight);
      // InsertBefore gives na, nb; the swap then puts the top left edge nb to the left of na.
      InsertBefore(na, nb);
      Swap(na, nb);
      TActiveEdge* L = nb->left;
      OutputEvent(event, L, na, nb, false, false);
      IntersectionCheck(event, L, nb, 0);
      IntersectionCheck(event, nb, na, 1);
      IntersectionCheck(event, na, na->right, 0);
      break;
    }
    case 13: {
      TActiveEdge* L = a->left;
      TActiveEdge* nb = AttachEdge(runB, event, event->upLeft);
      InsertBefore(nb, a);
      OutputEvent(event, L, a, nb, true, false);
      IntersectionCheck(event, L, nb, 0);
      IntersectionCheck(event, nb, a, 1);
      IntersectionCheck(event, a, a->right, 0);
      break;
    }
    case 14: {
      TActiveEdge* L = b->left;
      TActiveEdge* na = AttachEdge(runA, event, event->upRight);
      InsertBefore(na, b);
      Swap(na, b);
      OutputEvent(event, L, na, b, false, true);
      IntersectionCheck(event, L, b, 0);
      IntersectionCheck(event, b, na, 1);
      IntersectionCheck(event, na, na->right, 0);
      break;
    }
    case 15: {
      // `L` is read before the swap, which changes a->left. From L, a, b, N the order becomes L,
      // b, a, N, and the three pairs L-b, b-a and a-N are checked.
      TActiveEdge* L = a->left;
      SSAssert(a->right == b, "crossing edges are not neighbours");
      Swap(a, b);
      OutputEvent(event, L, a, b, true, true);
      IntersectionCheck(event, L, b, 0);
      IntersectionCheck(event, b, a, 1);
      IntersectionCheck(event, a, a->right, 0);
      break;
    }
    case 4:
    case 8:
      SSRaiseError(kSSUnimplemented, "Single edge event");
    default:
      SSRaiseError(kSSAssertionFailure);
  }
}

void TEdgeDict::EndPointEvent(TSweepEvent* event) {
  TYRun* r = event->Run();
  TYRun* n = r->fNext;
  const uint16_t mask = event->flags & TSweepEvent::kEdgeMask;
  if (mask == 3) {
    TActiveEdge* er = EdgeOf(r);
    TActiveEdge* en = EdgeOf(n);
    SSAssert(er && en, "maximum of runs that are not active");
    bool rLeft;
    if (event->flags & TSweepEvent::kSidesDecided) {
      rLeft = !(event->flags & TSweepEvent::kSubjectOnRight);
    } else {
      // The order in the tree decides which run is on the left, and the flags keep the answer with
      // the event. At a maximum kSubjectOnRight means that `r` is the right edge.
      rLeft = er->right == en;
      event->flags |= TSweepEvent::kSidesDecided;
      if (!rLeft) event->flags |= TSweepEvent::kSubjectOnRight;
    }
    TActiveEdge* left = rLeft ? er : en;
    TActiveEdge* right = rLeft ? en : er;
    TActiveEdge* L = left->left;
    TActiveEdge* R = right->right;
    // With the two runs the other way round, removing them would leave the outer neighbours
    // pointing at freed edges.
    SSAssert(L != right && R != left, "ending edges are out of order");
    OutputEvent(event, L, left, right, true, true);
    Remove(left);
    Remove(right);
    IntersectionCheck(event, L, R, 0);
    return;
  }
  if (mask == 12) {
    // The bounds stay null until the sides are known; they are set from upLeft and upRight below.
    TActiveEdge* er = AttachEdge(r, event, nullptr);
    TActiveEdge* en = AttachEdge(n, event, nullptr);
    bool rLeft;
    if (event->flags & TSweepEvent::kSidesDecided) {
      // The flag reads the other way round than at a maximum: here kSubjectOnRight set means that
      // `r` becomes the left edge.
      rLeft = (event->flags & TSweepEvent::kSubjectOnRight) != 0;
    } else {
      rLeft = InitialSlopeSign(er->curve, event) < 1;
      event->flags |= TSweepEvent::kSidesDecided;
      if (rLeft) event->flags |= TSweepEvent::kSubjectOnRight;
    }
    TActiveEdge* left = rLeft ? er : en;
    TActiveEdge* right = rLeft ? en : er;
    (n->fId > r->fId ? en : er)->curve->SetToPreSeg();
    Insert(left, event);
    InsertBefore(right, left);
    Swap(right, left);
    left->nextEvent = event->upLeft;
    right->nextEvent = event->upRight;
    TActiveEdge* L = left->left;
    OutputEvent(event, L, right, left, false, false);
    IntersectionCheck(event, L, left, 0);
    IntersectionCheck(event, left, right, fDegenerateCheck);
    IntersectionCheck(event, right, right->right, 0);
    return;
  }
  if (mask == 1 || mask == 8) SSRaiseError(kSSUnimplemented);
}

// `e1Ended` and `e2Ended` say that the edge reaches the event from below. It may still go on
// above, as both do in a full crossing.
void TEdgeDict::OutputEvent(TSweepEvent* event, TActiveEdge* left, TActiveEdge* e1, TActiveEdge* e2, bool e1Ended,
                            bool e2Ended) {
  if (!fPasses) return;
  TRegionMethods* pass = fPasses;
  OutputEventArgs args;
  args.event = event;
  const uint16_t mapBits = event->flags & kMapBits;
  if (!mapBits) {
    args.takeOver = 0;
  } else {
    args.takeOver = fConsumed[MapBitsToSource(event->flags)] ? 0 : 1;
  }
  TSweepEvent* chained = (mapBits == kMapBits) ? event->Next() : nullptr;
  // Edges that are no boundary of the output are passed over, so the pass gets the region recorded
  // at the nearest boundary to the left, or at the sentinel if there is none.
  TActiveEdge* boundaryLeft = left;
  while (boundaryLeft != fSentinel && !(boundaryLeft->boundary & 1)) boundaryLeft = boundaryLeft->left;
  args.boundaryLeft = boundaryLeft;
  args.e1 = e1;
  args.e2 = e2;
  args.e1Source = e1 ? uint16_t(e1->Source()) : 0;
  args.e2Source = e2 ? uint16_t(e2->Source()) : 0;
  args.boundaryLeftData = boundaryLeft->data;
  args.leftData = left->data;
  args.e1Data = e1 ? e1->data : nullptr;
  args.e2Data = e2 ? e2->data : nullptr;
  const bool e1Boundary = e1 && e1Ended && (e1->boundary & 1);
  const bool e2Boundary = e2 && e2Ended && (e2->boundary & 1);
  // The two fields change meaning across the call. Going in, `first` is for e1 and `second` for e2
  // below the event; coming back, `first` is for e2 and `second` for e1 above it.
  args.first = e1Boundary;
  args.second = e2Boundary;
  TSweepEvent* out = pass->OutputEvent(args);
  // If both names stand for the same edge, leftData is written last and is the value that stays.
  boundaryLeft->data = args.boundaryLeftData;
  left->data = args.leftData;
  if (e1) e1->data = args.e1Data;
  if (e2) e2->data = args.e2Data;
  if (out) {
    auto linkUp = [out](TActiveEdge* e) {
      if (!e->lastOutput) return;
      if (e->topLeftBits & 1) e->lastOutput->upLeft = out;
      else e->lastOutput->upRight = out;
    };
    // The lower output events are linked up to `out` first, because the lines after this overwrite
    // lastOutput and the side bit that the links depend on.
    if (e2Boundary) linkUp(e2);
    if (e1Boundary) linkUp(e1);
    if (e2) {
      if (args.first) {
        e2->lastOutput = out;
        e2->topLeftBits |= 1;
      } else {
        e2->lastOutput = nullptr;
      }
    }
    if (e1) {
      if (args.second) {
        e1->lastOutput = out;
        e1->topLeftBits &= uint8_t(~1u);
      } else {
        e1->lastOutput = nullptr;
      }
    }
  }
  if (e2) e2->boundary = uint8_t((e2->boundary & ~1u) | (args.first ? 1u : 0u));
  if (e1) e1->boundary = uint8_t((e1->boundary & ~1u) | (args.second ? 1u : 0u));
  // The pass may change takeOver. If it is 0 on return, InputEvent deletes the event, which is the
  // starting value for new crossings and for events of consumed maps.
  fDeleteInputEvent = args.takeOver == 0;
  if (chained && fConsumed[2] && fStorage) chained->Delete(fStorage);
}

void TEdgeDict::IntersectionCheck(TSweepEvent* event, TActiveEdge* left, TActiveEdge* right, unsigned pairFlag) {
  if (!right) {
    if (left) left->SetSepState(3);
    return;
  }
  if (!left || left == fSentinel) return;
  // Returning here leaves the separation state and checkEvent of `left` as they were.
  if (left->Source() == right->Source() && fSkipCheck[left->Source()]) return;
  CIntsctCrvPnt* point = nullptr;
  int separation = fDegenerateCheck ? kSepUndecided : kSepNone;
  IPoint touching{0, 0};
  unsigned pair = pairFlag;
  if (::IntersectionCheck(event, left->curve, right->curve, left->nextEvent, right->nextEvent, pair, &point,
                          separation, &touching)) {
    // All four edge bits and no map bits are set, so IntersectionEvent later treats it as a full
    // crossing, mask 15.
    auto* crossing = new (fEventStorage->Events()) TSweepEvent(point, TSweepEvent::kEdgeMask);
    fQueue.InsertElement(crossing, &fQueueProcs);
    // The earlier bound is kept behind the crossing. If `left` was bounded by X, it now names the
    // crossing, whose next is X; handling or dropping the crossing puts X back.
    crossing->next = left->nextEvent;
    left->nextEvent = crossing;
  }
  left->SetSepState(separation == kSepUndecided ? 5u : unsigned(separation));
  // A touching point may lie below the event at which the edges became neighbours: both bound
  // where they are known to be apart.
  if (separation == kSepTouch) left->sepPoint = touching;
  // Remembers where this pair was last checked, so that a region pass can tell whether a later
  // event lies above that place.
  left->checkEvent = event;
}
