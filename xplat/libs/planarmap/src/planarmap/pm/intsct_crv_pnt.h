#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/int_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/rational.h"

struct TYRun;
struct PlnrCurveStrg;

// Every run is displaced symbolically by ε^id vertically and ε^(id − kHorizontalShift)
// horizontally; ids stay below the shift, so every vertical term outweighs every horizontal one.
constexpr int64_t kHorizontalShift = 2000000000;

// An integer vertex with the id that breaks ties between vertices at one position.
struct CEndPointCrvPnt {
  IPoint point;
  int32_t tieId = 0;
};

// A run's top point on its glue leg: displaced by (ε^(runId − shift), ε^endId). The position is
// compared first, then the displacement.
struct CGlueLegPoint {
  int32_t runId = 0;
  int32_t endId = 0;
  IPoint top;

  int CompareY(const CEndPointCrvPnt& p) const;
  int CompareY(const class CIntsctCrvPnt& p) const;
};

// Orders integer points by y, then x.
int ComparePoint(const IPoint& a, const IPoint& b);

// The exact crossing of two integer segments: the segments themselves are kept, and the point's
// coordinates as integer part plus a 32-bit fraction (the floor) for fast comparisons.
class CIntsctCrvPnt {
 public:
  enum Flags : uint16_t {
    kShortForm = 0x1,
    kFirstGlued = 0x2,
    kSecondGlued = 0x4,
    kAlpha64 = 0x8,
    kXExact = 0x10,
    kYExact = 0x20,
    kSwapped = 0x40,
  };

  // The crossing of segment A (start, vector) and segment B, or null when they are parallel.
  // A null curve means the run's top curve. The record comes from the short or the long pool.
  static CIntsctCrvPnt* MakeIntsctPnt(TYRun* runA, PlnrCurveStrg* curveA, IPoint startA, IVector vectorA,
                                      unsigned glueA, TYRun* runB, PlnrCurveStrg* curveB, IPoint startB,
                                      IVector vectorB, unsigned glueB, unsigned force64, TAllocator* shortPool,
                                      TAllocator* longPool);

  CIntsctCrvPnt* Copy(TAllocator* shortPool, TAllocator* longPool) const;
  void Delete(TAllocator* shortPool, TAllocator* longPool);

  // α along the first segment, recomputed from the stored data.
  void GetAlpha(Rational64& alpha) const;
  void StoreTValue(int t, const TYRun* run);
  int MatchingTVal(const TYRun* run) const;
  PlnrCurveStrg* MatchingCurve(const TYRun* run) const;
  // The start of the given run's segment through the point, and whether that segment is the run's
  // glue leg.
  IPoint MatchingSegStart(const TYRun* run) const;
  bool MatchingSegGlued(const TYRun* run) const;

  TYRun* Run1() const { return fRun1; }
  TYRun* Run2() const { return fRun2; }
  uint16_t Flags() const { return fFlags; }
  int64_t X() const { return fX; }
  int64_t Y() const { return fY; }
  uint32_t XFraction() const { return fXFrac; }
  uint32_t YFraction() const { return fYFrac; }
  IPoint Origin() const { return fOrigin; }
  IVector GetSegVec1() const { return fVec1; }
  IVector GetSegVec2() const { return fVec2; }
  IPoint Start2() const { return IPoint{fOrigin.x + fOffset.x, fOrigin.y + fOffset.y}; }
  void GetXRange(IRange& range) const;
  // The sign of (exact x − x).
  int CompareXTo(int32_t x) const;
  double GetRealX() const { return fX + fXFrac / 4294967296.0; }
  double GetRealY() const { return fY + fYFrac / 4294967296.0; }

  // Exact position comparisons, without perturbation: -1, 0 or 1 as this point lies below, at or
  // above the other in sweep order.
  int RatCompareY(const IPoint& q) const;
  int RatCompareY(const CIntsctCrvPnt& other) const;
  // The heights alone, without the sweep's tie-break on x.
  int CompareHeight(const IPoint& q) const;
  int CompareHeight(const CIntsctCrvPnt& other) const;
  bool EqualXPoint(const CIntsctCrvPnt& other) const;

  // The full sweep order, ties broken by the symbolic perturbation.
  int CompareY(const CEndPointCrvPnt& p) const;
  int CompareY(const IPoint& q, int32_t tieId) const { return CompareY(CEndPointCrvPnt{q, tieId}); }
  int CompareY(const CIntsctCrvPnt& other) const;

  // The sign of cross(V, point − S) for the segment from S along V (pointing up) of the given run,
  // whose edge breaks ties with tieId: positive when the point lies left of the segment.
  int CompareX(IPoint segStart, IVector segVector, int32_t tieId, TYRun* run) const;

  // Symbolic displacement: terms coefficient / K of ε^exponent, largest exponent first.
  struct Term {
    int64_t exponent;
    __int128 coefficient;
  };
  struct Displacement {
    Term y[4];
    int ny = 0;
    Term x[4];
    int nx = 0;
    __int128 K = 1;
  };
  void GetInfVecs(Displacement& d) const;

 private:
  friend struct CGlueLegPoint;

  void InitCoordinates();
  int FineCompareX(IPoint segStart, IVector segVector, int32_t tieId, TYRun* run) const;
  // The exact coordinate as numerator over the positive denominator of α.
  __int128 ExactYNum() const;
  __int128 ExactXNum() const;

  TYRun* fRun1;
  TYRun* fRun2;
  PlnrCurveStrg* fCurve1;
  PlnrCurveStrg* fCurve2;
  int16_t fT1 = 0;
  int16_t fT2 = 0;
  uint16_t fFlags = 0;
  int64_t fX = 0, fY = 0;  // wide enough for crossings of extended lines
  uint32_t fXFrac = 0, fYFrac = 0;
  IPoint fOrigin;
  IVector fOffset;
  IVector fVec1;
  IVector fVec2;
  int64_t fAlphaNum = 0;  // α = num / den along the first segment, den > 0
  int64_t fAlphaDen = 1;
};

// Compares two displacements term by term from the largest exponent down (y terms, then x terms).
int CompareEpsVecs(const CIntsctCrvPnt::Term* a, int na, __int128 ka, const CIntsctCrvPnt::Term* b, int nb,
                   __int128 kb);

// Hands out one intersection record from a buffer inside itself and frees nothing: for points that
// live only during one comparison.
class TStackBasedAllocForCIntsctCrvPnt : public TAllocator {
 public:
  void* Alloc(unsigned long size) override;
  using TAllocator::Alloc;
  unsigned long GetAlignment() override { return alignof(CIntsctCrvPnt); }
  TAllocator* GetParent() override { return nullptr; }

 private:
  alignas(CIntsctCrvPnt) unsigned char fBuffer[sizeof(CIntsctCrvPnt)];
  bool fUsed = false;
};
