/*
 * Stores the paths a caller draws as linked records and lets the planar map read them back through
 * TUserGeomProcs. Moveto, Lineto and Curveto build one object at a time, with fState going from
 * kNoObject through kObjectOpen and kPathStarted to kPathWithSegments. WrapUpCurrPath closes a
 * path and links it to its object, and GetObj completes the object and hands it out. A path keeps
 * its segments in a ring reached through the last one. A segment stores no start point, since that
 * is the end of the one before it.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

// Goes once round the ring, starting and stopping at last, so a lone segment that links to itself
// counts as 1. The closing line that WrapUpCurrPath adds is counted as well.
int TUserPath::CountSegs() const {
  if (!last) return 0;
  int count = 0;
  const TUserSeg* seg = last;
  do {
    ++count;
    seg = seg->next;
  } while (seg != last);
  return count;
}

// Counts how often the heights along the ring change between rising and falling. Cubics are judged
// by their control points, since a Bezier curve turns no more often than its control polygon.
int TUserPath::EstimatePMEvents() const {
  if (!last) return 0;
  int x, y;
  // The walk begins with last, so the height to compare with first is the end of the segment
  // before it. In a ring of one, that is the segment itself.
  last->prev->EndPoint(x, y);
  int previous = y;
  int direction = 0;
  int reversals = 0;
  auto visit = [&](int value) {
    const int d = value > previous ? 1 : value < previous ? -1 : 0;
    // A level step keeps the remembered direction, so going up, along and down still counts as one
    // reversal.
    if (d != 0) {
      if (direction != 0 && d != direction) ++reversals;
      direction = d;
    }
    previous = value;
  };
  const TUserSeg* seg = last;
  do {
    if (seg->kind == TUserSeg::kCubic) {
      const auto* cubic = static_cast<const TUserCubicSeg*>(seg);
      visit(cubic->y1);
      visit(cubic->y2);
      visit(cubic->y3);
    } else {
      visit(static_cast<const TUserLineSeg*>(seg)->y);
    }
    seg = seg->next;
  } while (seg != last);
  // The product is cut down to a whole number: 3 reversals give 4.
  return reversals == 0 ? 3 : int(reversals * 1.5);
}

int TUserObj::CountSegs() const {
  int count = 0;
  for (const TUserPath* path = firstPath; path; path = path->next) count += path->CountSegs();
  return count;
}

// VerifyPlnrObject has to come first, because the static_cast checks nothing itself.
TUserObj* TUserGeomProcs::Obj(PlnrObjectStrg* object) {
  VerifyPlnrObject(object);
  return static_cast<TUserObj*>(object);
}

int TUserGeomProcs::GetObjFillType(PlnrObjectStrg* object) { return Obj(object)->fillType; }

void TUserGeomProcs::GetObjColors(PlnrObjectStrg* object, void*& inside, void*& outside) {
  TUserObj* obj = Obj(object);
  inside = obj->insideColor;
  outside = obj->outsideColor;
}

// A null path asks for the object's first one. A null result ends the walk, and an object without
// paths gives it at once.
PlnrPathStrg* TUserGeomProcs::GetNextPath(PlnrObjectStrg* object, PlnrPathStrg* path) {
  TUserObj* obj = Obj(object);
  return path ? static_cast<TUserPath*>(path)->next : obj->firstPath;
}

// Hands out the ring's last segment, not the first one drawn. WrapUpCurrPath sees to it that this
// segment ends on the path's start point, which GetStartPoint reports.
PlnrCurveStrg* TUserGeomProcs::GetFirstCurve(PlnrPathStrg* path) { return static_cast<TUserPath*>(path)->last; }

void TUserGeomProcs::GetStartPoint(PlnrPathStrg* path, int& x, int& y) {
  const auto* p = static_cast<TUserPath*>(path);
  x = p->startX;
  y = p->startY;
}

unsigned TUserGeomProcs::GetObjZNum(PlnrObjectStrg* object) { return Obj(object)->zNum; }

TUserGeometry::TUserGeometry(TAllocator* allocator, TPlnrGeometry* reader)
    : fAllocator(allocator),
      fLineAlloc(allocator),
      fCubicAlloc(allocator),
      fPathAlloc(allocator),
      fObjAlloc(allocator) {
  if (reader) {
    // The cast gives null for a reader of another class, and the assertion then refuses it. The
    // reader must know the records laid out here.
    fReader = dynamic_cast<TUserGeomProcs*>(reader);
    SSAssert(fReader != nullptr, "reader of another kind");
  } else {
    fReader = new (allocator) TUserGeomProcs();
  }
  // NewObject increments before use, so the first object gets number 1.
  PMGlobals::Record().zNumCounter = 0;
}

void TUserGeometry::Delete(TAllocator* parent) {
  if (parent) fAllocator->Delete(parent);
  else fAllocator->ReturnMemToBase();
}

PlnrObjectStrg* TUserGeometry::NewObject() {
  auto* obj = static_cast<TUserObj*>(fObjAlloc->Alloc(sizeof(TUserObj)));
  new (obj) TUserObj();
  obj->fReader = fReader;
  obj->firstPath = nullptr;
  obj->insideColor = nullptr;
  obj->outsideColor = nullptr;
  obj->fillType = 0;
  // Later objects get higher numbers.
  obj->zNum = ++PMGlobals::Record().zNumCounter;
  fOpenObj = obj;
  fOpenPath = nullptr;
  fLastPath = nullptr;
  fJustClosed = 0;
  fState = kObjectOpen;
  return obj;
}

// The point is the end of the last segment, the start of a path without segments or, right after a
// path was closed, the last point drawn. Otherwise the result is false and x and y are left as
// they were.
bool TUserGeometry::CurrentPoint(int& x, int& y) const {
  if (fOpenPath) {
    if (fOpenPath->last) {
      fOpenPath->last->EndPoint(x, y);
    } else {
      x = fOpenPath->startX;
      y = fOpenPath->startY;
    }
    return true;
  }
  if (fState == kObjectOpen && fJustClosed) {
    x = fLastEndX;
    y = fLastEndY;
    return true;
  }
  return false;
}

void TUserGeometry::Moveto(int x, int y) {
  if (fState == kPathWithSegments) WrapUpCurrPath(0, 0);
  if (fState == kNoObject) NewObject();
  // This has to follow WrapUpCurrPath, which sets the flag.
  fJustClosed = 0;
  // A second Moveto in a row only shifts the start of the path that is still empty.
  if (fState == kPathStarted) {
    fOpenPath->startX = x;
    fOpenPath->startY = y;
    return;
  }
  auto* path = static_cast<TUserPath*>(fPathAlloc->Alloc(sizeof(TUserPath)));
  new (path) TUserPath();
  path->startX = x;
  path->startY = y;
  path->next = nullptr;
  path->last = nullptr;
  path->closed = 0;
  path->reserved = 0;
  fOpenPath = path;
  fState = kPathStarted;
}

// Inserts the segment between the last and the first and makes it the new last. With A and B in
// the ring, C gets B before it and A after it. The link last->next must be read before it is
// overwritten, since it is the only way to the first segment.
void TUserGeometry::AddSegment(TUserSeg* seg) {
  TUserSeg* last = fOpenPath->last;
  if (!last) {
    seg->next = seg;
    seg->prev = seg;
  } else {
    seg->prev = last;
    seg->next = last->next;
    last->next->prev = seg;
    last->next = seg;
  }
  fOpenPath->last = seg;
  fState = kPathWithSegments;
}

void TUserGeometry::AddLine(int x, int y, int edgeInfo) {
  auto* line = static_cast<TUserLineSeg*>(fLineAlloc->Alloc(sizeof(TUserLineSeg)));
  new (line) TUserLineSeg();
  line->kind = TUserSeg::kLine;
  // Only the low 16 bits of edgeInfo are kept.
  line->edgeInfo = uint16_t(edgeInfo);
  line->x = x;
  line->y = y;
  AddSegment(line);
}

void TUserGeometry::Lineto(int x, int y, int edgeInfo) {
  if (fState == kObjectOpen && fJustClosed) Moveto(fLastEndX, fLastEndY);
  int cx, cy;
  // A segment needs a point to start from.
  if (!CurrentPoint(cx, cy)) SSRaiseError(kSSUserError, nullptr);
  // A line of no length is dropped. A path made of nothing else stays in kPathStarted and is freed
  // when it is wrapped up.
  if (cx == x && cy == y) return;
  AddLine(x, y, edgeInfo);
}

void TUserGeometry::Curveto(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo) {
  int cx, cy;
  if (!CurrentPoint(cx, cy)) SSRaiseError(kSSUserError, nullptr);
  // With each control point on its own end of the curve, the cubic is a straight line. Lineto
  // stores it as one, or drops it if it has no length.
  if (x2 == x3 && y2 == y3 && x1 == cx && y1 == cy) {
    Lineto(x3, y3, edgeInfo);
    return;
  }
  // AddSegment needs an open path. The new one starts at the current point, so cx and cy still
  // hold.
  if (fState == kObjectOpen && fJustClosed) Moveto(fLastEndX, fLastEndY);
  const int y0 = cy;
  // Only control heights that zigzag can make the curve turn twice in y. Heights 0, 30, -10, 20
  // do: they rise, fall and rise again.
  const bool loopy = (y0 < y1 && y1 > y2 && y2 < y3) || (y0 > y1 && y1 < y2 && y2 > y3);
  if (loopy) FeedSplitLoopyCurve(x1, y1, x2, y2, x3, y3, edgeInfo);
  else CurvetoInternal(x1, y1, x2, y2, x3, y3, edgeInfo);
}

void TUserGeometry::CurvetoInternal(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo) {
  auto* cubic = static_cast<TUserCubicSeg*>(fCubicAlloc->Alloc(sizeof(TUserCubicSeg)));
  new (cubic) TUserCubicSeg();
  cubic->kind = TUserSeg::kCubic;
  cubic->edgeInfo = uint16_t(edgeInfo);
  cubic->x1 = x1, cubic->y1 = y1, cubic->x2 = x2, cubic->y2 = y2, cubic->x3 = x3, cubic->y3 = y3;
  AddSegment(cubic);
}

void TUserGeometry::FeedSplitLoopyCurve(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo) {
  int x0, y0;
  CurrentPoint(x0, y0);
  // The curve is split with three extra bits of precision. Coordinates that do not allow them are
  // far outside the planar map's grid and are refused when the paths become events, so such a
  // curve is stored whole.
  constexpr int kLimit = 1 << 27;
  for (int v : {x0, y0, x1, y1, x2, y2, x3, y3}) {
    if (v >= kLimit || v <= -kLimit) {
      CurvetoInternal(x1, y1, x2, y2, x3, y3, edgeInfo);
      return;
    }
  }
  const CBezCubicCrv curve{x0 * 8, y0 * 8, x1 * 8, y1 * 8, x2 * 8, y2 * 8, x3 * 8, y3 * 8};
  CDiff3Context dy;
  dy.Init(curve, 1);
  double t[2];
  // The zigzag is needed for two turning points but does not ensure them. With fewer there is
  // nothing to separate, and t[1] may not be used.
  if (dy.ExtremalT(t) <= 1) {
    CurvetoInternal(x1, y1, x2, y2, x3, y3, edgeInfo);
    return;
  }
  // Splitting halfway between the two turning points leaves one in each part. Heights 0, 30, -10,
  // 20 turn at about t = 0.31 and 0.69 and are split at 0.5.
  const double mid = (t[0] + t[1]) / 2;
  IPoint pt;
  curve.EvalAt(mid, pt);
  CBezCubicCrv head, tail;
  curve.HeadCurve(head, mid, pt, 0, 0);
  curve.TailCurve(tail, mid, pt, 0, 0);
  // The shift takes the factor 8 out again and rounds down. The tail's start is not stored, since
  // in the ring it is the head's rounded end, so the two parts meet without a gap.
  CurvetoInternal(head.x1 >> 3, head.y1 >> 3, head.x2 >> 3, head.y2 >> 3, head.x3 >> 3, head.y3 >> 3, edgeInfo);
  CurvetoInternal(tail.x1 >> 3, tail.y1 >> 3, tail.x2 >> 3, tail.y2 >> 3, tail.x3 >> 3, tail.y3 >> 3, edgeInfo);
}

void TUserGeometry::WrapUpCurrPath(int closed, int edgeInfo) {
  if (fState == kNoObject) return;
  if (fState == kPathWithSegments) {
    fJustClosed = 1;
    // Taken before the closing line is added, so drawing that goes on after a close starts at the
    // last point drawn and not at the path's start.
    fOpenPath->last->EndPoint(fLastEndX, fLastEndY);
    // A path left open gets its closing line too, because readers rely on a full ring. After (0,
    // 0), (10, 0), (10, 10) a line back to (0, 0) is added. It carries edgeInfo only if the caller
    // closed the path.
    if (fLastEndX != fOpenPath->startX || fLastEndY != fOpenPath->startY)
      AddLine(fOpenPath->startX, fOpenPath->startY, closed ? edgeInfo : 0);
    fOpenPath->closed = closed;
    // A path joins its object only here, so the object's list holds finished paths in the order
    // they were drawn.
    if (fLastPath) fLastPath->next = fOpenPath;
    else fOpenObj->firstPath = fOpenPath;
    fLastPath = fOpenPath;
  } else if (fState == kPathStarted) {
    // A path with nothing but its start point makes no shape.
    fPathAlloc->Free(fOpenPath);
  }
  fOpenPath = nullptr;
  fState = kObjectOpen;
}

// Changes the segment that ends on the start point of the path finished last. It must be called
// before GetObj, which forgets that path, and it does nothing if no path is finished.
void TUserGeometry::OverrideStartEdgeInfo(int edgeInfo) {
  if (fLastPath && fLastPath->last) fLastPath->last->edgeInfo = uint16_t(edgeInfo);
}

// Finishes a path still being drawn, then resets the state so that the next Moveto begins a new
// object. Without an open object it returns null. The colours are kept as bare pointers.
PlnrObjectStrg* TUserGeometry::GetObj(int fillType, void* insideColor, void* outsideColor) {
  if (fState == kNoObject) return nullptr;
  WrapUpCurrPath(0, 0);
  TUserObj* obj = fOpenObj;
  obj->fillType = fillType;
  obj->insideColor = insideColor;
  obj->outsideColor = outsideColor;
  fOpenObj = nullptr;
  fLastPath = nullptr;
  fJustClosed = 0;
  fState = kNoObject;
  return obj;
}

void TUserGeometry::DeleteObj(PlnrObjectStrg* object) {
  fReader->VerifyPlnrObject(object);
  auto* obj = static_cast<TUserObj*>(object);
  TUserPath* path = obj->firstPath;
  while (path) {
    TUserPath* nextPath = path->next;
    if (TUserSeg* last = path->last) {
      // Starts at the first segment so that last is freed at the end and the ring stays walkable
      // until then. The next link is read before each segment is freed, and each kind goes back to
      // its own allocator.
      TUserSeg* seg = last->next;
      for (;;) {
        TUserSeg* nextSeg = seg->next;
        const bool wasLast = seg == last;
        if (seg->kind == TUserSeg::kLine) fLineAlloc->Free(seg);
        else fCubicAlloc->Free(seg);
        if (wasLast) break;
        seg = nextSeg;
      }
    }
    fPathAlloc->Free(path);
    path = nextPath;
  }
  fObjAlloc->Free(obj);
}

// Here p holds x, y pairs and kind is the number of points. The result is the length of (dx, dy),
// which is not scaled to 1. Control points that lie on the start are passed over: (0, 0), (0, 0),
// (3, 4), (9, 9) gives (3, 4) and 5. If all points coincide, everything is 0.
double GetStartTan(const float* p, int kind, double& dx, double& dy) {
  if (kind == 2) {
    dx = double(p[2]) - p[0];
    dy = double(p[3]) - p[1];
    return std::hypot(dx, dy);
  }
  SSAssert(kind == 4, "unknown segment kind");
  double length = 0;
  for (int i = 1; i <= 3; ++i) {
    dx = double(p[2 * i]) - p[0];
    dy = double(p[2 * i + 1]) - p[1];
    length = std::hypot(dx, dy);
    if (length != 0) break;
  }
  return length;
}

// Works back from the end point, and the vector still points forward along the curve. For (0, 0),
// (6, 8), (9, 12), (9, 12) the third point lies on the end, so the second gives (3, 4) and length
// 5. Any kind but 2 reads eight values from p.
double GetEndTan(const double* p, int kind, double& dx, double& dy) {
  if (kind == 2) {
    dx = p[2] - p[0];
    dy = p[3] - p[1];
    return std::hypot(dx, dy);
  }
  double length = 0;
  for (int i = 2; i >= 0; --i) {
    dx = p[6] - p[2 * i];
    dy = p[7] - p[2 * i + 1];
    length = std::hypot(dx, dy);
    if (length != 0) break;
  }
  return length;
}
