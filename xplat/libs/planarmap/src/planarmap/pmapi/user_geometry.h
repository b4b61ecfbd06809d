#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

class TAllocator;

// A segment of a path's ring: a line or a cubic, with the points after its header.
struct TUserSeg : PlnrCurveStrg {
  enum Kind : uint16_t { kLine = 0, kCubic = 1 };

  TUserSeg* next;
  TUserSeg* prev;
  uint16_t kind;
  uint16_t edgeInfo;

  inline void EndPoint(int& x, int& y) const;
};

struct TUserLineSeg : TUserSeg {
  int32_t x, y;
};

struct TUserCubicSeg : TUserSeg {
  int32_t x1, y1, x2, y2, x3, y3;
};

inline void TUserSeg::EndPoint(int& x, int& y) const {
  if (kind == kLine) {
    const auto* line = static_cast<const TUserLineSeg*>(this);
    x = line->x;
    y = line->y;
  } else {
    const auto* cubic = static_cast<const TUserCubicSeg*>(this);
    x = cubic->x3;
    y = cubic->y3;
  }
}

struct TUserPath : PlnrPathStrg {
  int32_t startX;
  int32_t startY;
  TUserPath* next;
  TUserSeg* last;    // the ring's closing segment; null while empty
  int32_t closed;    // 1 when ended by ClosePath, 0 when ended implicitly
  int32_t reserved;

  int CountSegs() const;
  // A rough count of the sweep events the path will make, from its reversals in y.
  int EstimatePMEvents() const;
};

struct TUserObj : PlnrObjectStrg {
  TUserPath* firstPath;
  void* insideColor;
  void* outsideColor;
  int fillType;
  unsigned zNum;

  int CountSegs() const;
};

// The reader over a TUserGeometry's objects. Its curve walk is final and inline, so that the
// sweep, which walks curves all the time, can call it directly when it knows the reader.
class TUserGeomProcs : public TPlnrGeometry {
 public:
  int GetObjFillType(PlnrObjectStrg* object) override;
  void GetObjColors(PlnrObjectStrg* object, void*& inside, void*& outside) override;
  PlnrPathStrg* GetNextPath(PlnrObjectStrg* object, PlnrPathStrg* path) override;
  PlnrCurveStrg* GetFirstCurve(PlnrPathStrg* path) override;
  PlnrCurveStrg* GetPrevCurve(PlnrCurveStrg* curve) final { return static_cast<TUserSeg*>(curve)->prev; }
  PlnrCurveStrg* GetNextCurve(PlnrCurveStrg* curve) final { return static_cast<TUserSeg*>(curve)->next; }
  void GetStartPoint(PlnrPathStrg* path, int& x, int& y) override;
  void GetCurveStart(PlnrCurveStrg* curve, int& x, int& y) final {
    static_cast<TUserSeg*>(curve)->prev->EndPoint(x, y);
  }
  // Where the curve ends: the start of the next curve, read without going round the ring.
  void GetCurveEnd(PlnrCurveStrg* curve, int& x, int& y) const { static_cast<TUserSeg*>(curve)->EndPoint(x, y); }
  int GetCurvePoints(PlnrCurveStrg* curve, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3) final {
    const auto* seg = static_cast<TUserSeg*>(curve);
    if (seg->kind == TUserSeg::kLine) {
      const auto* line = static_cast<const TUserLineSeg*>(seg);
      x3 = line->x;
      y3 = line->y;
      return 1;
    }
    const auto* cubic = static_cast<const TUserCubicSeg*>(seg);
    x1 = cubic->x1, y1 = cubic->y1, x2 = cubic->x2, y2 = cubic->y2, x3 = cubic->x3, y3 = cubic->y3;
    return 0;
  }
  unsigned GetObjZNum(PlnrObjectStrg* object) override;

 private:
  TUserObj* Obj(PlnrObjectStrg* object);
};

// The planarizer's store of entered objects on the integer grid: an object is a list of closed
// paths, a path a ring of line and cubic segments.
class TUserGeometry {
 public:
  enum State { kNoObject = 0, kObjectOpen = 1, kPathStarted = 2, kPathWithSegments = 3 };

  // With a reader, it must be a TUserGeomProcs; without, one is made from the allocator.
  TUserGeometry(TAllocator* allocator, TPlnrGeometry* reader);

  // Deletes the geometry's allocator into parent, or returns its memory to its base.
  void Delete(TAllocator* parent);

  PlnrObjectStrg* NewObject();
  void Moveto(int x, int y);
  void Lineto(int x, int y, int edgeInfo);
  void Curveto(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo);
  void ClosePath(int edgeInfo) { WrapUpCurrPath(1, edgeInfo); }
  void WrapUpCurrPath(int closed, int edgeInfo);
  void OverrideStartEdgeInfo(int edgeInfo);
  // Hands over the open object with its fill type and colours; null when there is none.
  PlnrObjectStrg* GetObj(int fillType, void* insideColor, void* outsideColor);
  void DeleteObj(PlnrObjectStrg* object);

  TPlnrGeometry* Reader() const { return fReader; }
  int State() const { return fState; }
  int fRefCount = 0;

 private:
  void FeedSplitLoopyCurve(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo);
  void CurvetoInternal(int x1, int y1, int x2, int y2, int x3, int y3, int edgeInfo);
  void AddLine(int x, int y, int edgeInfo);
  void AddSegment(TUserSeg* seg);
  // The point the next segment starts from; false when there is none.
  bool CurrentPoint(int& x, int& y) const;

  TUserGeomProcs* fReader;
  TAllocator* fAllocator;
  TAllocator* fLineAlloc;
  TAllocator* fCubicAlloc;
  TAllocator* fPathAlloc;
  TAllocator* fObjAlloc;
  int fState = kNoObject;
  int fJustClosed = 0;
  int32_t fLastEndX = 0;
  int32_t fLastEndY = 0;
  TUserPath* fLastPath = nullptr;
  TUserPath* fOpenPath = nullptr;
  TUserObj* fOpenObj = nullptr;
};

// Tangents of the offset-path library: kind 2 is a line (two points), kind 4 a cubic (four points);
// points are x, y pairs. Both return the tangent's length and give its components.
double GetStartTan(const float* points, int kind, double& dx, double& dy);
double GetEndTan(const double* points, int kind, double& dx, double& dy);
