/*
 * Merges two planar maps in one sweep, laying the second map's colours over the first's. Each
 * interval between edges carries the pair of input regions it lies in; OutputEvent works out the
 * pairs above an event and drops edges whose two sides need no boundary. Trackers gather the
 * events of one output region, and RegionComplete files the finished region under its second-map
 * region. PostProcess then turns those lists into one z-ordered list and mixes the colours, so it
 * has to run after the last event.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/sorted_region_methods.h"

#include <initializer_list>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

// Belongs to the edge on its left. The tracker slot is filled only when that edge is a boundary of
// the output; otherwise it stays null.
struct TSortedRegionMethods::Interval {
  TSortedRegData* second;
  TSortedRegData* first;
  TRegionTrkr* tracker;
};

struct TSortedRegionMethods::Accumulator {
  TSweepEvent* ring;  // events linked through their region field
  void* colour;
};

namespace {

constexpr unsigned kRegionBL = TSweepEvent::kBotLeft;
constexpr unsigned kRegionBR = TSweepEvent::kBotRight;
constexpr unsigned kRegionTR = TSweepEvent::kTopRight;
constexpr unsigned kRegionTL = TSweepEvent::kTopLeft;

TCommRegMethods* CommOf(TPlanarMap* map) {
  auto* methods = dynamic_cast<TCommRegMethods*>(map->RegionMethods());
  SSAssert(methods != nullptr, "merged maps need region lists");
  return methods;
}

// Until PostProcess writes the z-number, the word of an output region points to its region in the
// first map.
TSortedRegData* FirstRegionOf(TSortedRegData* result) { return reinterpret_cast<TSortedRegData*>(result->word); }

int CompareByFirstZ(TLinkedList* a, TLinkedList* b, void*) {
  const int32_t za = FirstRegionOf(static_cast<TSortedRegData*>(a))->ZNum();
  const int32_t zb = FirstRegionOf(static_cast<TSortedRegData*>(b))->ZNum();
  return za < zb ? -1 : za > zb ? 1 : 0;
}

}  // namespace

unsigned TSortedRegionMethods::ClassID() {
  static const unsigned id = NewClassID(1);
  return id;
}

TSortedRegionMethods::TSortedRegionMethods(TAllocator* owner, TMapGlobStrg* storage, TAllocator* sweepAllocator,
                                           TPlanarMap* first, TPlanarMap* second, TPlnrColorMethods* colors,
                                           int mode)
    : TCommRegMethods(ClassID(), owner, storage, colors),
      fFirst(CommOf(first)),
      fSecond(CommOf(second)),
      fSweepAllocator(sweepAllocator),
      fClear(colors ? colors->fClearColor : nullptr),
      fMode(mode) {}

void TSortedRegionMethods::PreProcess() {
  // During the sweep the word of each second-map region heads the list of output regions completed
  // over it, so it has to start as null.
  fSecond->ZeroZNums();
  fIntervals = new (fSweepAllocator) TPoolAllocator(fSweepAllocator, sizeof(Interval));
  fAccumulators = new (fSweepAllocator) TPoolAllocator(fSweepAllocator, sizeof(Accumulator));
  auto* trackerPool = new (fSweepAllocator) TPoolAllocator(fSweepAllocator, sizeof(TRegionTrkr));
  fTrackers = new (fSweepAllocator) TRegTrkrMethods(trackerPool);
  TRegionMethods::PreProcess();
}

TSortedRegionMethods::Interval* TSortedRegionMethods::NewInterval(TSortedRegData* second, TSortedRegData* first) {
  auto* interval = static_cast<Interval*>(fIntervals->Alloc());
  interval->second = second;
  interval->first = first;
  interval->tracker = nullptr;
  return interval;
}

void TSortedRegionMethods::FreeInterval(Interval* interval) {
  if (interval) fIntervals->Free(interval);
}

void TSortedRegionMethods::FillInLeftMostItvl(void** datum) {
  // Without a recorded outside region, the head of the map's list stands in for it.
  TSortedRegData* second = fSecond->OutsideRegion() ? fSecond->OutsideRegion() : fSecond->Regions();
  TSortedRegData* first = fFirst->OutsideRegion() ? fFirst->OutsideRegion() : fFirst->Regions();
  Interval* interval = NewInterval(second, first);
  auto* accumulator = static_cast<Accumulator*>(fAccumulators->Alloc());
  accumulator->ring = nullptr;
  accumulator->colour = fClear;
  fTrackers->New(&interval->tracker, accumulator);
  *datum = interval;
}

// Returns a colour of its own for the region to keep. A clear side leaves the other colour as it
// is, and only two real colours are composited.
void* TSortedRegionMethods::CompositeColor(void* first, void* second) {
  if (second == fClear) return fColors->Copy(first);
  if (first == fClear) return fColors->Copy(second);
  return fColors->Composite(second, first);
}

bool TSortedRegionMethods::NewEdgeQ(const Interval* a, const Interval* b) {
  void* a2 = a->second->color;
  void* b2 = b->second->color;
  void* a1 = a->first->color;
  void* b1 = b->first->color;
  // The second map shows nothing on either side and the first map's region is the same, so nothing
  // changes across the edge.
  if (a2 == fClear && b2 == fClear && a->first == b->first) return false;
  if (a2 != b2) return true;
  // The second map's colour hides the first map's colours on both sides, so an edge between those
  // does not show.
  if (fColors->KnocksOut(a2, a1) && fColors->KnocksOut(a2, b1)) return false;
  // Regions of the first map that share a z-number count as one: 3 against 3 gives no edge, 3
  // against 4 gives one.
  return a->first->ZNum() != b->first->ZNum();
}

bool TSortedRegionMethods::ColorsAreEqual(void* s1, void* s2, void* f1, void* f2) {
  const bool special1 = s1 == fClear || f1 == fClear;
  const bool special2 = s2 == fClear || f2 == fClear;
  // When each pair has a clear side, only the colours left over matter: clear over red and red
  // over clear both compare as red.
  if (special1 && special2) {
    void* o1 = s1 == fClear ? f1 : s1;
    void* o2 = s2 == fClear ? f2 : s2;
    return fColors->CompEqual(fClear, fClear, o1, o2);
  }
  return fColors->CompEqual(s1, s2, f1, f2);
}

TSweepEvent* TSortedRegionMethods::OutputEvent(OutputEventArgs& args) {
  TSweepEvent* event = args.event;
  const unsigned mask = event->flags & TSweepEvent::kEdgeMask;
  SSAssert(mask != 5 && mask != 10, "merge pass: edge passing straight through");
  auto* L = static_cast<Interval*>(args.leftData);
  auto* oldE1 = static_cast<Interval*>(args.e1Data);
  auto* oldE2 = static_cast<Interval*>(args.e2Data);
  // An edge's datum is the interval to its right, so the last bottom edge gives the interval right
  // of the event. Without bottom edges the left interval lies on both sides.
  Interval* R = oldE2 ? oldE2 : oldE1 ? oldE1 : L;
  TSweepEvent* chained = ((event->flags & 0x60) == 0x60) ? event->Next() : nullptr;

  Interval* M = nullptr;
  Interval* rightOfTR = nullptr;
  bool tlBoundary = false;
  bool trBoundary = false;
  // With at most a top-right edge, no new middle interval is needed: the edge separates the left
  // interval from the right one.
  if (!(mask & kRegionTL)) {
    if (mask & kRegionTR) trBoundary = NewEdgeQ(L, R);
    rightOfTR = R;
  } else if (mask & kRegionTR) {
    // The middle interval's pair of regions comes from where the event comes from.
    TSortedRegData* second = nullptr;
    TSortedRegData* first = nullptr;
    const unsigned tlSource = args.e2Source;
    Interval* right = (mask & (kRegionBL | kRegionBR)) ? R : L;
    // The flag bits tell which map the event's own region belongs to: 0x20 the first, 0x40 the
    // second, and both bits mean that the chained event supplies the second map's region. A region
    // that is not supplied is taken from across an edge that does not belong to that map, since
    // crossing such an edge cannot change it.
    switch (event->flags & 0x60) {
      case 0x20:
        first = static_cast<TSortedRegData*>(event->region);
        second = (tlSource & 1) ? L->second : right->second;
        break;
      case 0x40:
        second = static_cast<TSortedRegData*>(event->region);
        first = (tlSource & 2) ? L->first : right->first;
        break;
      case 0x60:
        first = static_cast<TSortedRegData*>(event->region);
        second = static_cast<TSortedRegData*>(chained->region);
        break;
      default:
        // The top-left edge belongs to the first map alone, so the second map's region carries
        // over from the left, and the first map's from the right.
        if (tlSource == 1) {
          second = L->second;
          first = right->first;
        } else if (tlSource == 2) {
          second = right->second;
          first = L->first;
        } else {
          SSRaiseError(kSSAssertionFailure);
        }
    }
    M = NewInterval(second, first);
    // Without bottom edges the left interval continues on the right, but the new edge needs an
    // interval with its own tracker slot, hence the copy.
    rightOfTR = (mask & (kRegionBL | kRegionBR)) ? R : NewInterval(L->second, L->first);
    tlBoundary = NewEdgeQ(L, M);
    trBoundary = NewEdgeQ(rightOfTR, M);
  } else {
    tlBoundary = NewEdgeQ(L, R);
    M = R;
  }

  // Keeps only edges that bound output regions: bottom edges by the flags passed in, top edges by
  // the tests above. A mask of 15 whose bottom-right and top-left edges are dropped leaves 5.
  unsigned out = mask;
  if (!args.first) out &= ~kRegionBL;
  if (!args.second) out &= ~kRegionBR;
  if (!tlBoundary) out &= ~kRegionTL;
  if (!trBoundary) out &= ~kRegionTR;

  TSweepEvent* output = nullptr;
  Accumulator* accumulator = nullptr;
  // With 5 or 10 left, one boundary runs straight on and needs no output event, but its tracker
  // still has to move to the upper interval below.
  if (out != 0 && out != 5 && out != 10) {
    output = fOutputMap->MakeOuptutEv(event, uint16_t(out), args.takeOver);
    output->region = nullptr;
    if ((out & kRegionTL) && (out & kRegionTR)) {
      // A region starts between the two top edges. The event's region field links it to itself, a
      // ring of one, and later merges join such rings.
      output->region = output;
      accumulator = static_cast<Accumulator*>(fAccumulators->Alloc());
      accumulator->ring = output;
      accumulator->colour = fClear;
    }
  }
  if (out != 0) {
    auto* boundaryLeft = static_cast<Interval*>(args.boundaryLeftData);
    TRegionTrkr* botMid = nullptr;
    TRegionTrkr* right = nullptr;
    // The old slots are emptied before the update because Store insists on an empty slot, and the
    // same interval may be reused above the event.
    if (oldE1) fTrackers->Remove2(&oldE1->tracker, botMid);
    if (oldE2) fTrackers->Remove2(&oldE2->tracker, right);
    TRegionTrkr* unusedMid = nullptr;
    TRegionTrkr* unusedRight = nullptr;
    // The left tracker comes from the nearest boundary on the left, as the left interval itself
    // may follow a dropped edge and have an empty slot.
    void* completed = fTrackers->RegionTrckrUpdate(
        this, out, boundaryLeft ? boundaryLeft->tracker : nullptr, botMid, right, M ? &M->tracker : &unusedMid,
        rightOfTR ? &rightOfTR->tracker : &unusedRight, accumulator);
    // Has to happen before the old intervals are freed, since the finished region is filed by the
    // pair of regions stored in one of them.
    if (completed) RegionComplete(oldE1 ? oldE1 : L, static_cast<Accumulator*>(completed));
  }

  // These two flags held the state of the bottom edges until now, so they may be overwritten only
  // after the output mask is built.
  args.first = tlBoundary;
  args.second = trBoundary;
  args.e2Data = (mask & kRegionTL) ? M : nullptr;
  args.e1Data = (mask & kRegionTR) ? rightOfTR : nullptr;
  for (Interval* old : {oldE1, oldE2}) {
    // An old interval is freed only if neither the left side, the boundary on the left nor an edge
    // above still uses it.
    if (old && old != L && old != args.boundaryLeftData && old != args.e1Data && old != args.e2Data) {
      FreeInterval(old);
    }
    // Both edges may carry the same interval, which must not be freed twice.
    if (oldE1 == oldE2) break;
  }
  return output;
}

void* TSortedRegionMethods::MergeRegionData(void* kept, void* absorbed) {
  auto* a = static_cast<Accumulator*>(kept);
  auto* b = static_cast<Accumulator*>(absorbed);
  if (!a) return b;
  if (!b) return a;
  if (!a->ring) {
    a->ring = b->ring;
  } else if (b->ring) {
    // Splice two circular rings by exchanging the successors of their heads.
    void* t = a->ring->region;
    // Rings a1, a2 and b1, b2 become a1, b2, b1, a2. The rings must be separate, since the same
    // exchange within one ring would split it; Merge does not call this for equal data.
    a->ring->region = b->ring->region;
    b->ring->region = t;
  }
  fAccumulators->Free(b);
  return a;
}

void TSortedRegionMethods::RegionComplete(Interval* interval, Accumulator* accumulator) {
  TSortedRegData* region = NewRegion(fClear);
  region->word = reinterpret_cast<intptr_t>(interval->first);
  // Pushes the region onto the front of the list headed by the second-map region's word.
  region->next = reinterpret_cast<TLinkedList*>(interval->second->word);
  interval->second->word = reinterpret_cast<intptr_t>(region);
  if (accumulator) {
    if (TSweepEvent* start = accumulator->ring) {
      TSweepEvent* e = start;
      do {
        // The successor is read first because the same field now receives the finished region.
        auto* next = static_cast<TSweepEvent*>(e->region);
        e->region = region;
        e = next;
      } while (e && e != start);
    }
    fAccumulators->Free(accumulator);
  }
}

void TSortedRegionMethods::PostProcess(void* leftmost) {
  auto* interval = static_cast<Interval*>(leftmost);
  TRegionTrkr* tracker = interval->tracker;
  void* datum = tracker ? tracker->GetRegionRep()->value : nullptr;
  // No event closes the interval at the far left, so its region is completed here, before the
  // lists are read.
  RegionComplete(interval, static_cast<Accumulator*>(datum));
  TSortedRegData* outsideFirst = interval->first;
  (void)outsideFirst;
  // The sorts below compare these numbers. The call does nothing if they are already computed.
  fFirst->ComputeZNums();

  TSortedRegData* head = nullptr;
  TSortedRegData* tail = nullptr;
  long count = 0;
  int32_t z = -1;
  void* prevS = nullptr;
  void* prevF = nullptr;
  TSortedRegData* previous = nullptr;
  // The second map's list order ranks first, and the first map's z-number orders the regions
  // within each group.
  TSortedRegData* second = fSecond->Regions();
  while (second) {
    // A run of clear regions of the second map is one group.
    void* s = second->color;
    TLinkedList* group = nullptr;
    if (IsClear(s)) {
      // One sort of all the lists, later lists first so that equal z-numbers keep that order:
      // merging each list into the group in turn made a big map's merge quadratic in its clear
      // regions.
      while (second && IsClear(second->color)) {
        if (auto* list = reinterpret_cast<TLinkedList*>(second->word)) {
          TLinkedList* last = list;
          while (last->next) last = last->next;
          last->next = group;
          group = list;
        }
        // The list has been taken over, so the word must not keep a pointer that ZNum() would read
        // as a number.
        second->word = 0;
        second = second->Next();
      }
      if (group) group = group->SortList(CompareByFirstZ, nullptr);
    } else {
      auto* list = reinterpret_cast<TLinkedList*>(second->word);
      // A region of the second map may have no completed output region, and then there is no list
      // to sort.
      group = list ? list->SortList(CompareByFirstZ, nullptr) : nullptr;
      second->word = 0;
      second = second->Next();
    }
    while (group) {
      auto* region = static_cast<TSortedRegData*>(group);
      group = group->next;
      region->next = nullptr;
      // Read before SetZNum below, which overwrites the pointer to the first map's region.
      void* f = FirstRegionOf(region)->color;
      // Consecutive regions of equal colours share a number and a colour: clear, red, red, blue
      // gets 0, 1, 1, 2. The first region gets 0 whatever its colour, as z starts at -1.
      if (previous && ColorsAreEqual(s, prevS, f, prevF)) {
        fColors->DeleteColor(region->color);
        region->color = fColors->Copy(previous->color);
        region->SetZNum(z);
        ++fEqualCount;
      } else {
        fColors->DeleteColor(region->color);
        region->color = CompositeColor(f, s);
        region->SetZNum(++z);
      }
      prevS = s;
      prevF = f;
      previous = region;
      if (tail) tail->next = region;
      else head = region;
      tail = region;
      ++count;
    }
  }
  fRegions = head;
  fCount = count;
  fOutside = head;
  // Marks the numbers as final, so that ComputeZNums does not replace them.
  fZNumsComputed = true;
}

int TSortedRegionMethods::GetSILabel(TSortedRegData* region, char* buffer, std::size_t length) {
  // A null buffer yields 0 and no label; otherwise the label is the text for the region's colour.
  if (!buffer) return 0;
  fColors->DbgStr(region->color, buffer, length);
  return 1;
}
