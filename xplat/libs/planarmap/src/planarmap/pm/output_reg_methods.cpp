#include "xplat/libs/planarmap/src/planarmap/pm/output_reg_methods.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"
#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

// The slots of a vertex in counter-clockwise order (y up): an edge leaving upward to the right,
// upward to the left, arriving from the lower left, arriving from the lower right.
namespace {
enum Slot { kTopRight = 0, kTopLeft = 1, kBotLeft = 2, kBotRight = 3 };

// In square grid units: the most a region bounded by curves may measure and still be taken for a
// speck between flattened tracks. Straight edges are exact; their regions only need some area.
constexpr double kCurvedSpeckArea = 1.0 / 32;
// In grid units: the mean width under which a long region bounded by curves is taken for a sliver. A curve
// piece cut at a crossing on the grid may lie along a line it only touches, off it by rounding alone.
constexpr double kCurvedSliverWidth = 1.0 / 1024;
// A share of a point's magnitude: a few times the rounding of a crossing to a double.
constexpr double kRoundingShare = 0x1p-48;
}

struct TOutputRegMethods::Vertex {
  TSweepEvent* event;
  Edge* slots[4];
};

// A stretch of a run between two vertices of the map, with the regions on its two sides looking up.
struct TOutputRegMethods::Edge {
  Edge* nextEdge;
  TYRun* run;
  Vertex* lower;
  Vertex* upper;
  uint8_t lowerSlot;
  uint8_t upperSlot;
  uint8_t walked;  // bit 0 upward, bit 1 downward
  TSortedRegData* left;
  TSortedRegData* right;
};

// The datum of an active edge: the region right of it and the stretch of the edge in progress.
struct TOutputRegMethods::Interval {
  TSortedRegData* region;
  Edge* edge;
};

void TOutputRegMethods::Init(TAllocator* blockPool, TPoolAllocator* zonePool, TMapGlobStrg*,
                             TSortedRegData* regions, TPlnrGeometry* geometry, unsigned enumerateEmpty,
                             TPlnrColorMethods* colors, TOutputRegMethods* extra) {
  if (fBlockPool) Reset();
  fBlockPool = blockPool;
  fZonePool = zonePool;
  if (extra && extra->fZone) {
    fZone = extra->fZone;
    fOwnsZone = false;
  } else {
    fZone = new (zonePool) TZoneAllocator(blockPool, blockPool->GetBlockSize(), 2);
    fOwnsZone = true;
  }
  fRegions = regions;
  fGeometry = geometry;
  fEnumerateEmpty = enumerateEmpty;
  fColors = colors;
  (void)fEnumerateEmpty;
  fCount = 0;
  for (TSortedRegData* r = regions; r; r = r->Next()) r->word = 0;
}

void TOutputRegMethods::Delete() { SSRaiseError(kSSUnimplemented, "unimplemented code reached"); }

void TOutputRegMethods::ReleaseSweepZone() {
  if (fSweepZone) fSweepZone->Delete(fZonePool);
  fSweepZone = nullptr;
  fEdges = nullptr;
  fEdgeCount = 0;
}

void TOutputRegMethods::Reset() {
  ReleaseSweepZone();
  if (fZone && fOwnsZone) fZone->Delete(fZonePool);
  fZone = nullptr;
  fOwnsZone = false;
  // The regions themselves may be gone by now; their owner forgets their loops.
  fRegions = nullptr;
  fCount = 0;
}

void TOutputRegMethods::PreProcess() {
  ReleaseSweepZone();
  fSweepZone = new (fZonePool) TZoneAllocator(fBlockPool, fBlockPool->GetBlockSize(), 2);
}

TOutputRegMethods::Interval* TOutputRegMethods::NewInterval(TSortedRegData* region, Edge* edge) {
  auto* interval = static_cast<Interval*>(fSweepZone->Alloc(sizeof(Interval)));
  interval->region = region;
  interval->edge = edge;
  return interval;
}

TOutputRegMethods::Edge* TOutputRegMethods::NewEdge(TYRun* run, Vertex* lower, int slot, TSortedRegData* left,
                                                    TSortedRegData* right) {
  auto* edge = static_cast<Edge*>(fSweepZone->Alloc(sizeof(Edge)));
  *edge = Edge{fEdges, run, lower, nullptr, uint8_t(slot), 0, 0, left, right};
  fEdges = edge;
  ++fEdgeCount;
  lower->slots[slot] = edge;
  return edge;
}

void TOutputRegMethods::FillInLeftMostItvl(void** datum) { *datum = NewInterval(fRegions, nullptr); }

TSweepEvent* TOutputRegMethods::OutputEvent(OutputEventArgs& args) {
  TSweepEvent* event = args.event;
  // Only vertices of the map itself may appear: the map is already planar.
  SSAssert((event->flags & (TSweepEvent::kFromFirstMap | TSweepEvent::kFromSecondMap)) != 0,
           "path generation met a vertex outside its map");
  const unsigned mask = event->flags & TSweepEvent::kEdgeMask;
  auto* vertex = static_cast<Vertex*>(fSweepZone->Alloc(sizeof(Vertex)));
  *vertex = Vertex{event, {nullptr, nullptr, nullptr, nullptr}};

  auto* leftItvl = static_cast<Interval*>(args.leftData);
  SSAssert(leftItvl != nullptr, "path generation: no interval left of a vertex");
  TSortedRegData* left = leftItvl->region;
  TSortedRegData* right = left;
  // E1 runs from the bottom left to the top right, E2 from the bottom right to the top left.
  if (mask & TSweepEvent::kBotLeft) {
    auto* below = static_cast<Interval*>(args.e1Data);
    SSAssert(below && below->edge, "path generation: bottom-left edge without its stretch");
    below->edge->upper = vertex;
    below->edge->upperSlot = kBotLeft;
    vertex->slots[kBotLeft] = below->edge;
    right = below->region;
  }
  if (mask & TSweepEvent::kBotRight) {
    auto* below = static_cast<Interval*>(args.e2Data);
    SSAssert(below && below->edge, "path generation: bottom-right edge without its stretch");
    below->edge->upper = vertex;
    below->edge->upperSlot = kBotRight;
    vertex->slots[kBotRight] = below->edge;
    right = below->region;
  }
  const bool topLeft = (mask & TSweepEvent::kTopLeft) != 0;
  const bool topRight = (mask & TSweepEvent::kTopRight) != 0;
  TSortedRegData* middle = nullptr;
  if (topLeft && topRight) {
    middle = static_cast<TSortedRegData*>(event->region);
    SSAssert(middle != nullptr, "path generation: vertex without the region above it");
  }
  if (topLeft) {
    SSAssert(args.e2 != nullptr, "path generation: top-left edge not active");
    TSortedRegData* rightOfEdge = topRight ? middle : right;
    Edge* edge = NewEdge(args.e2->run, vertex, kTopLeft, left, rightOfEdge);
    args.e2Data = NewInterval(rightOfEdge, edge);
  }
  if (topRight) {
    SSAssert(args.e1 != nullptr, "path generation: top-right edge not active");
    Edge* edge = NewEdge(args.e1->run, vertex, kTopRight, topLeft ? middle : left, right);
    args.e1Data = NewInterval(right, edge);
  }
  // Every edge of a finished map is a boundary.
  args.first = 1;
  args.second = 1;
  return nullptr;
}

void TOutputRegMethods::PostProcess(void*) {
  TraceLoops();
  SettleRegionsWithoutArea();
  ReleaseSweepZone();
}

// A region all of whose loops are spurs or specks has no area: it is a sliver between coinciding
// edges, which the degenerate check does not always see, or a speck the flattened tracks of curves
// bound and the curves themselves do not. The outside is never one.
void TOutputRegMethods::SettleRegionsWithoutArea() {
  if (!fColors || !fRegions) return;
  for (TSortedRegData* r = fRegions->Next(); r; r = r->Next()) {
    if (!Loops(r) || EnclosesArea(r)) continue;
    fColors->DeleteColor(r->color);
    r->color = fColors->Copy(fColors->fClearColor);
    DeleteRegionPaths(r);
  }
}

// Walks every edge once in each direction, always turning to the next edge clockwise at a vertex,
// so that each loop keeps one region on its left.
void TOutputRegMethods::TraceLoops() {
  const long limit = 2 * fEdgeCount + 1;
  for (Edge* start = fEdges; start; start = start->nextEdge) {
    for (int direction = 0; direction < 2; ++direction) {
      const uint8_t bit = direction == 0 ? 1 : 2;  // 0 upward, 1 downward
      if (start->walked & bit) continue;
      TSortedRegData* region = direction == 0 ? start->left : start->right;
      auto* loop = new (fZone) TCompleteRegionPath();
      TYRunPath* last = nullptr;
      Edge* edge = start;
      bool up = direction == 0;
      long steps = 0;
      do {
        SSAssert(edge->upper != nullptr, "path generation: edge without an upper end");
        SSAssert(++steps <= limit, "path generation: loop does not close");
        edge->walked |= up ? 1 : 2;
        auto* piece = new (fZone) TYRunPath();
        piece->run = edge->run;
        piece->start = up ? edge->lower->event : edge->upper->event;
        piece->up = up ? 1 : 0;
        if (last) last->next = piece;
        else loop->first = piece;
        last = piece;
        Vertex* at = up ? edge->upper : edge->lower;
        int slot = up ? edge->upperSlot : edge->lowerSlot;
        for (int turn = 0; turn < 4; ++turn) {
          slot = (slot + 3) % 4;
          if (at->slots[slot]) break;
        }
        edge = at->slots[slot];
        up = slot == kTopRight || slot == kTopLeft;
      } while (edge != start || up != (direction == 0));
      last->next = loop->first;
      if (!region) continue;
      auto* ring = reinterpret_cast<TCompleteRegionPath*>(region->word);
      if (ring) {
        loop->next = ring->next;
        ring->next = loop;
      } else {
        loop->next = loop;
        region->word = reinterpret_cast<intptr_t>(loop);
        ++fCount;
      }
    }
  }
}

void TOutputRegMethods::EnumPaths(TSortedRegData* region, PlnrPathProc callback, void* user, int buffered) {
  const TCompleteRegionPath* ring = Loops(region);
  if (!ring) return;
  const TCompleteRegionPath* loop = ring;
  do {
    if (buffered) loop->EnumPaths2(fGeometry, callback, user);
    else loop->EnumPaths(fGeometry, callback, user);
    loop = loop->next;
  } while (loop != ring);
}

bool TOutputRegMethods::EnclosesArea(TSortedRegData* region) {
  TCompleteRegionPath* ring = Loops(region);
  if (!ring) return false;
  // Every loop's joined form is kept: counting and output read it again. The area is measured on
  // the pieces the region is given, relative to the first point, which keeps it exact far out.
  double area = 0, manhattan = 0, magnitude = 1;
  bool curved = false, anchored = false;
  double ox = 0, oy = 0;
  TCompleteRegionPath* loop = ring;
  do {
    loop->KeepJoined(fGeometry, fZone);
    const TLoopPiece* piece = loop->joined;
    for (long i = 0; i < loop->joinedCount; ++i, piece = piece->next) {
      CBezCubicCrvR c = piece->points;
      magnitude = std::max({magnitude, std::fabs(c.x0), std::fabs(c.y0), std::fabs(c.x3), std::fabs(c.y3)});
      if (!anchored) ox = c.x0, oy = c.y0, anchored = true;
      c.x0 -= ox, c.x1 -= ox, c.x2 -= ox, c.x3 -= ox;
      c.y0 -= oy, c.y1 -= oy, c.y2 -= oy, c.y3 -= oy;
      area += LoopAreaTerm(c);
      manhattan += std::fabs(c.x1 - c.x0) + std::fabs(c.y1 - c.y0) + std::fabs(c.x2 - c.x1) + std::fabs(c.y2 - c.y1) +
                   std::fabs(c.x3 - c.x2) + std::fabs(c.y3 - c.y2);
      curved = curved || !piece->line;
    }
    loop = loop->next;
  } while (loop != ring);
  // Loops keep their region on their left, so a real region measures more than nothing. Where
  // curves cross at a shallow angle their flattened tracks may bound a speck that the true
  // curves, which the pieces follow, do not: such a speck measures next to nothing, or less.
  // The control polygons' length bounds the boundary's, so a sliver of the width rounding leaves measures
  // less than that width times it.
  // Straight edges are exact up to the rounding of crossings to doubles: loops that cancel out (a
  // region between coinciding edges the sweep coloured) may leave that much.
  auto threshold = [&](double length) {
    return curved ? std::max(kCurvedSpeckArea, length * kCurvedSliverWidth) : length * magnitude * kRoundingShare;
  };
  // The threshold grows with the length, and the sum of |dx| + |dy| is never less than the Euclidean
  // one: an area above the threshold at that sum needs no square roots. Margins of a few rounding steps
  // keep the shortcut on the side the exact length would take.
  if (area > threshold(manhattan * (1 + 1e-12))) return true;
  if (area <= 0) return false;
  double length = 0;
  loop = ring;
  anchored = false;
  do {
    const TLoopPiece* piece = loop->joined;
    for (long i = 0; i < loop->joinedCount; ++i, piece = piece->next) {
      CBezCubicCrvR c = piece->points;
      if (!anchored) ox = c.x0, oy = c.y0, anchored = true;
      c.x0 -= ox, c.x1 -= ox, c.x2 -= ox, c.x3 -= ox;
      c.y0 -= oy, c.y1 -= oy, c.y2 -= oy, c.y3 -= oy;
      length += std::hypot(c.x1 - c.x0, c.y1 - c.y0) + std::hypot(c.x2 - c.x1, c.y2 - c.y1) +
                std::hypot(c.x3 - c.x2, c.y3 - c.y2);
    }
    loop = loop->next;
  } while (loop != ring);
  return area > threshold(length);
}

long TOutputRegMethods::CountPathCntrlPnts(TSortedRegData* region) {
  const TCompleteRegionPath* ring = Loops(region);
  if (!ring) return 0;
  long count = 0;
  const TCompleteRegionPath* loop = ring;
  do {
    count += loop->CountOutputPnts2(fGeometry);
    loop = loop->next;
  } while (loop != ring);
  return count;
}
