/*
 * Builds, orders and releases the exact crossing points of two segments for the plane sweep.
 * MakeIntsctPnt orients the two sides so that their cross product is positive, stores the position
 * as a fraction along the first side, and has InitCoordinates split x and y into a floor and a
 * 32-bit fraction. Comparisons look at those cached parts first, go to exact wide integers when
 * they tie, and then to the symbolic displacement from GetInfVecs, which depends on the run ids.
 * CompareX answers on which side of a segment a point lies and, for a point on the segment's line,
 * builds a temporary second point to decide.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/mpi.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

int Sign128(__int128 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Signed 256-bit values for the few products that outgrow 128 bits.
struct Wide {
  // Words run from the most significant at index 0 to the least significant at index 7.
  static constexpr int kWords = 8;
  uint32_t w[kWords];

  static Wide From(__int128 v) {
    Wide r;
    // Filled from the low end. The right shift keeps the sign, so after four words the upper four
    // become all zeros or all ones, which is the two's complement extension of v.
    for (int i = kWords - 1; i >= 0; --i) {
      r.w[i] = uint32_t(uint64_t(v));
      v >>= 32;
    }
    return r;
  }
  friend Wide operator*(Wide a, Wide b) {
    uint32_t out[2 * kWords];
    mpimul(out, a.w, kWords, b.w, kWords);
    Wide r;
    // The full product has 512 bits. Narrowing it back to 256 must lose nothing, or the sign taken
    // from it later would be wrong.
    SSAssert(mpiset(r.w, kWords, out, 2 * kWords) == 0, "product beyond 256 bits");
    return r;
  }
  friend Wide operator-(Wide a, const Wide& b) {
    mpisub(a.w, kWords, b.w, kWords);
    return a;
  }
  friend int Compare(const Wide& a, const Wide& b) { return mpicmp(a.w, kWords, b.w, kWords); }
  int Sign() const { return Compare(*this, From(0)); }
};

// Floored division with the fraction as 32-bit fixed point: value = q + (frac + ε) / 2^32.
void FloorParts(__int128 num, int64_t den, int64_t& whole, uint32_t& frac, bool& exact) {
  // Division truncates toward zero, so a negative remainder is moved up by one den; den must be
  // positive. For -7 / 2 this turns q = -3, r = -1 into q = -4, r = 1, giving -4 plus a fraction
  // of 2^31.
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) {
    r += den;
    q -= 1;
  }
  whole = int64_t(q);
  const __int128 scaled = r << 32;
  frac = uint32_t(scaled / den);
  // Exact means that the 32 fraction bits hold the whole remainder, not that the value is an
  // integer: 5 / 2 is exact, 10 / 3 is not.
  exact = (scaled % den) == 0;
}

// Normalises a segment vector; true when it changed.
bool Normalise(IVector& v) {
  // An axis-parallel vector shrinks to unit length and keeps its direction. The line stays the
  // same, but positions along it are then counted in whole coordinate units.
  if (v.x == 0 && v.y != 0) {
    const bool changed = v.y != 1;
    v.y = v.y > 0 ? 1 : -1;
    return changed;
  }
  if (v.y == 0 && v.x != 0) {
    const bool changed = v.x != 1 && v.x != -1;
    v.x = v.x > 0 ? 1 : -1;
    return changed;
  }
  bool changed = false;
  auto fits16 = [](int32_t c) { return c >= -32768 && c <= 32767; };
  // Halving stops as soon as both parts fit 16 bits or one is odd, so the direction stays exact.
  // (100000, 40000) becomes (25000, 10000) after two rounds, while (100001, 40000) stays as it is.
  while ((v.x % 2 == 0) && (v.y % 2 == 0) && !(fits16(v.x) && fits16(v.y)) && (v.x != 0 || v.y != 0)) {
    v.x /= 2;
    v.y /= 2;
    changed = true;
  }
  return changed;
}

bool Fits31(int64_t v) { return v >= -(int64_t(1) << 30) && v < (int64_t(1) << 30); }

}  // namespace

int ComparePoint(const IPoint& a, const IPoint& b) { return PntCompare(a, b); }

int CompareEpsVecs(const CIntsctCrvPnt::Term* a, int na, __int128 ka, const CIntsctCrvPnt::Term* b, int nb,
                   __int128 kb) {
  // Merges two term lists that must be sorted by falling exponent; the largest exponent with a
  // difference decides. A term found in one list counts as zero in the other. With a = {5: 2} over
  // 1 and b = {5: 4, 3: 1} over 2, exponent 5 ties at 4 against 4, then exponent 3 gives 0 against
  // 1, so a is smaller.
  int i = 0, j = 0;
  for (;;) {
    while (i < na && a[i].coefficient == 0) ++i;
    while (j < nb && b[j].coefficient == 0) ++j;
    if (i >= na && j >= nb) return 0;
    int64_t exponent;
    if (i >= na) exponent = b[j].exponent;
    else if (j >= nb) exponent = a[i].exponent;
    else exponent = a[i].exponent > b[j].exponent ? a[i].exponent : b[j].exponent;
    const __int128 ca = (i < na && a[i].exponent == exponent) ? a[i++].coefficient : 0;
    const __int128 cb = (j < nb && b[j].exponent == exponent) ? b[j++].coefficient : 0;
    // ca / ka against cb / kb with both K positive; each product fits in 127 bits.
    const int s = Sign128(ca * kb - cb * ka);
    if (s != 0) return s;
  }
}

CIntsctCrvPnt* CIntsctCrvPnt::MakeIntsctPnt(TYRun* runA, PlnrCurveStrg* curveA, IPoint startA, IVector vectorA,
                                            unsigned glueA, TYRun* runB, PlnrCurveStrg* curveB, IPoint startB,
                                            IVector vectorB, unsigned glueB, unsigned force64,
                                            TAllocator* shortPool, TAllocator* longPool) {
  uint16_t flags = 0;
  if (Normalise(vectorA)) flags |= kAlpha64;
  if (Normalise(vectorB)) flags |= kAlpha64;
  if (force64) flags |= kAlpha64;
  auto fits16 = [](IVector v) { return v.x >= -32768 && v.x <= 32767 && v.y >= -32768 && v.y <= 32767; };
  // The form is chosen after normalising and also selects the pool. Copy and Delete read the same
  // flag again, so it must not change during the point's life.
  const bool shortForm = fits16(vectorA) && fits16(vectorB);
  if (shortForm) flags |= kShortForm;

  const int64_t den = (vectorA % vectorB).v;
  // Parallel segments have no single crossing. Returning before the allocation leaves nothing for
  // the caller to free.
  if (den == 0) return nullptr;
  // Exchanging the sides makes the denominator positive, which the floor division and the
  // cross-multiplied comparisons rely on. The glue flags move with their sides, and kSwapped lets
  // FineCompareX recover the order of the arguments.
  const bool swapped = den < 0;
  if (swapped) flags |= kSwapped;

  void* storage = (shortForm ? shortPool : longPool)->Alloc(sizeof(CIntsctCrvPnt));
  auto* p = new (storage) CIntsctCrvPnt();
  if (!swapped) {
    p->fRun1 = runA, p->fCurve1 = curveA, p->fOrigin = startA, p->fVec1 = vectorA;
    p->fRun2 = runB, p->fCurve2 = curveB, p->fVec2 = vectorB;
    p->fOffset = IVector{startB.x - startA.x, startB.y - startA.y};
    if (glueA) flags |= kFirstGlued;
    if (glueB) flags |= kSecondGlued;
  } else {
    p->fRun1 = runB, p->fCurve1 = curveB, p->fOrigin = startB, p->fVec1 = vectorB;
    p->fRun2 = runA, p->fCurve2 = curveA, p->fVec2 = vectorA;
    p->fOffset = IVector{startA.x - startB.x, startA.y - startB.y};
    if (glueB) flags |= kFirstGlued;
    if (glueA) flags |= kSecondGlued;
  }
  p->fAlphaDen = (p->fVec1 % p->fVec2).v;  // positive
  // Solves origin + alpha * fVec1 on the second line. With sides (0,0) + (1,0) and (3,-2) + (0,1),
  // the offset is (3,-2), the numerator 3 and the denominator 1, so the point is (3,0). Alpha
  // counts normalised vectors and can therefore exceed 1.
  p->fAlphaNum = (p->fOffset % p->fVec2).v;
  // The 32-bit form overflows when the values need more than 31 bits.
  if (!Fits31(p->fAlphaNum) || !Fits31(p->fAlphaDen)) flags |= kAlpha64;
  p->fFlags = flags;
  p->InitCoordinates();
  return p;
}

__int128 CIntsctCrvPnt::ExactYNum() const {
  // Numerator of y over fAlphaDen. The products are formed in 128 bits because a 64-bit alpha
  // times a 32-bit vector part can outgrow 64 bits.
  return __int128(fOrigin.y) * fAlphaDen + __int128(fAlphaNum) * fVec1.y;
}

__int128 CIntsctCrvPnt::ExactXNum() const {
  return __int128(fOrigin.x) * fAlphaDen + __int128(fAlphaNum) * fVec1.x;
}

void CIntsctCrvPnt::InitCoordinates() {
  // Both exact flags are cleared first, since the code below only sets them.
  fFlags &= uint16_t(~(kXExact | kYExact));
  if (fAlphaNum == 0 || fAlphaNum == fAlphaDen) {
    // At an end of the first segment: exact.
    const int k = fAlphaNum == 0 ? 0 : 1;
    fX = int64_t(fOrigin.x) + k * int64_t(fVec1.x);
    fY = int64_t(fOrigin.y) + k * int64_t(fVec1.y);
    fXFrac = fYFrac = 0;
    fFlags |= kXExact | kYExact;
    return;
  }
  bool exact = false;
  FloorParts(ExactYNum(), fAlphaDen, fY, fYFrac, exact);
  if (exact) fFlags |= kYExact;
  FloorParts(ExactXNum(), fAlphaDen, fX, fXFrac, exact);
  if (exact) fFlags |= kXExact;
}

CIntsctCrvPnt* CIntsctCrvPnt::Copy(TAllocator* shortPool, TAllocator* longPool) const {
  // The copy keeps the source's flags, so it has to come from the pool that those flags name.
  void* storage = ((fFlags & kShortForm) ? shortPool : longPool)->Alloc(sizeof(CIntsctCrvPnt));
  return new (storage) CIntsctCrvPnt(*this);
}

void CIntsctCrvPnt::Delete(TAllocator* shortPool, TAllocator* longPool) {
  // The pool is picked before the destructor runs, as the flags belong to the object being
  // destroyed.
  TAllocator* pool = (fFlags & kShortForm) ? shortPool : longPool;
  this->~CIntsctCrvPnt();
  pool->Free(this);
}

void CIntsctCrvPnt::GetAlpha(Rational64& alpha) const {
  alpha.Init(Int64((fOffset % fVec2).v), Int64((fVec1 % fVec2).v));
}

void CIntsctCrvPnt::StoreTValue(int t, const TYRun* run) {
  // Two separate tests, so a point whose sides are both on one run gets t on both. A run that is
  // on neither side is ignored here, whereas MatchingTVal asserts.
  if (run == fRun1) fT1 = int16_t(t);
  if (run == fRun2) fT2 = int16_t(t);
}

int CIntsctCrvPnt::MatchingTVal(const TYRun* run) const {
  SSAssert(run == fRun1 || run == fRun2, "run not at this point");
  return run == fRun1 ? fT1 : fT2;
}

PlnrCurveStrg* CIntsctCrvPnt::MatchingCurve(const TYRun* run) const {
  SSAssert(run == fRun1 || run == fRun2, "run not at this point");
  PlnrCurveStrg* curve = run == fRun1 ? fCurve1 : fCurve2;
  // A side made without a curve, such as a glue leg, reports the curve at its run's top.
  return curve ? curve : run->TopCurve();
}

IPoint CIntsctCrvPnt::MatchingSegStart(const TYRun* run) const {
  SSAssert(run == fRun1 || run == fRun2, "run not at this point");
  return run == fRun1 ? fOrigin : Start2();
}

bool CIntsctCrvPnt::MatchingSegGlued(const TYRun* run) const {
  SSAssert(run == fRun1 || run == fRun2, "run not at this point");
  return (fFlags & (run == fRun1 ? kFirstGlued : kSecondGlued)) != 0;
}

void CIntsctCrvPnt::GetXRange(IRange& range) const {
  range.low = int32_t(fX);
  // The exact flag alone is not enough: 2.5 is exact with a nonzero fraction and needs the range 2
  // to 3, while exactly 2 gives 2 to 2.
  range.high = int32_t(((fFlags & kXExact) && fXFrac == 0) ? fX : fX + 1);
}

int CIntsctCrvPnt::CompareXTo(int32_t x) const {
  if (fX != x) return fX < x ? -1 : 1;
  return ((fFlags & kXExact) && fXFrac == 0) ? 0 : 1;
}

int CIntsctCrvPnt::RatCompareY(const IPoint& q) const {
  if (fY != q.y) return fY < q.y ? -1 : 1;
  // A zero fraction without the exact flag still hides a remainder below 2^-32, so the point lies
  // strictly above q.
  if (fYFrac != 0 || !(fFlags & kYExact)) return 1;
  if (fX != q.x) return fX < q.x ? -1 : 1;
  return ((fFlags & kXExact) && fXFrac == 0) ? 0 : 1;
}

bool CIntsctCrvPnt::EqualXPoint(const CIntsctCrvPnt& o) const {
  // A cheap test for the same construction, which spares the wide arithmetic. Curves and
  // parameters are not compared, and two different constructions that meet at one place are not
  // equal here.
  return fRun1 == o.fRun1 && fRun2 == o.fRun2 && fOrigin == o.fOrigin && fOffset.x == o.fOffset.x &&
         fOffset.y == o.fOffset.y && fVec1.x == o.fVec1.x && fVec1.y == o.fVec1.y && fVec2.x == o.fVec2.x &&
         fVec2.y == o.fVec2.y && (fFlags & kShortForm) == (o.fFlags & kShortForm);
}

namespace {

// One coordinate of two points: integer parts, then fractions, then the exact values.
int CompareCoordinate(int64_t i1, uint32_t f1, bool exact1, __int128 num1, int64_t den1, int64_t i2, uint32_t f2,
                      bool exact2, __int128 num2, int64_t den2) {
  if (i1 != i2) return i1 < i2 ? -1 : 1;
  if (f1 != f2) return f1 < f2 ? -1 : 1;
  if (exact1 && exact2) return 0;
  // Floors and fractions agree, so the inexact value has an extra remainder and is the larger one.
  if (exact1) return -1;
  if (exact2) return 1;
  // Cross-multiplying keeps the order because both denominators are positive; the products can
  // exceed 128 bits.
  return Compare(Wide::From(num1) * Wide::From(den2), Wide::From(num2) * Wide::From(den1));
}

}  // namespace

int CIntsctCrvPnt::CompareHeight(const IPoint& q) const {
  if (fY != q.y) return fY < q.y ? -1 : 1;
  return (fYFrac != 0 || !(fFlags & kYExact)) ? 1 : 0;
}

int CIntsctCrvPnt::CompareHeight(const CIntsctCrvPnt& o) const {
  if (EqualXPoint(o)) return 0;
  return CompareCoordinate(fY, fYFrac, fFlags & kYExact, ExactYNum(), fAlphaDen, o.fY, o.fYFrac, o.fFlags & kYExact,
                           o.ExactYNum(), o.fAlphaDen);
}

int CIntsctCrvPnt::RatCompareY(const CIntsctCrvPnt& o) const {
  if (EqualXPoint(o)) return 0;
  const int y = CompareCoordinate(fY, fYFrac, fFlags & kYExact, ExactYNum(), fAlphaDen, o.fY, o.fYFrac,
                                  o.fFlags & kYExact, o.ExactYNum(), o.fAlphaDen);
  if (y != 0) return y;
  return CompareCoordinate(fX, fXFrac, fFlags & kXExact, ExactXNum(), fAlphaDen, o.fX, o.fXFrac, o.fFlags & kXExact,
                           o.ExactXNum(), o.fAlphaDen);
}

void CIntsctCrvPnt::GetInfVecs(Displacement& out) const {
  // A glued side is displaced with the id of its run's partner at the maximum instead of the run's
  // own.
  const int64_t id1 = (fFlags & kFirstGlued) ? fRun1->OtherMax()->fId : fRun1->fId;
  const int64_t id2 = (fFlags & kSecondGlued) ? fRun2->OtherMax()->fId : fRun2->fId;
  if (id1 == id2) {
    // Both sides are the same run: the point moves like an end point of it.
    out.K = 1;
    out.y[0] = {id1, 1};
    out.ny = 1;
    out.x[0] = {id1 - kHorizontalShift, 1};
    out.nx = 1;
    return;
  }
  const __int128 d = fVec1.x, b = fVec1.y, a = fVec2.x, c = fVec2.y;
  // Solves for the crossing of the two displaced lines; every coefficient is over K, the positive
  // cross product. For fVec1 = (1,0) and fVec2 = (0,1), only y1 and xh2 are nonzero: the
  // horizontal side sets the height and the vertical side sets x.
  out.K = d * c - a * b;
  const int64_t hi = id1 > id2 ? id1 : id2;
  const int64_t lo = id1 > id2 ? id2 : id1;
  const bool firstHigh = id1 > id2;
  // Vertical terms outweigh horizontal ones; within each kind the larger id comes first.
  const __int128 y1 = d * c, y2 = -a * b, yh1 = -b * c, yh2 = b * c;
  const __int128 x1 = d * a, x2 = -a * d, xh1 = -b * a, xh2 = d * c;
  // CompareEpsVecs needs falling exponents, so kHorizontalShift has to be larger than the gap
  // between the two ids.
  out.y[0] = {hi, firstHigh ? y1 : y2};
  out.y[1] = {lo, firstHigh ? y2 : y1};
  out.y[2] = {hi - kHorizontalShift, firstHigh ? yh1 : yh2};
  out.y[3] = {lo - kHorizontalShift, firstHigh ? yh2 : yh1};
  out.ny = 4;
  out.x[0] = {hi, firstHigh ? x1 : x2};
  out.x[1] = {lo, firstHigh ? x2 : x1};
  out.x[2] = {hi - kHorizontalShift, firstHigh ? xh1 : xh2};
  out.x[3] = {lo - kHorizontalShift, firstHigh ? xh2 : xh1};
  out.nx = 4;
}

int CIntsctCrvPnt::CompareY(const CEndPointCrvPnt& p) const {
  const int r = RatCompareY(p.point);
  if (r != 0) return r;
  Displacement d;
  GetInfVecs(d);
  // A vertex moves by a single unit term in each direction, so it is compared as a one-term list
  // over 1.
  const Term endY{p.tieId, 1};
  const int y = CompareEpsVecs(d.y, d.ny, d.K, &endY, 1, 1);
  if (y != 0) return y;
  const Term endX{int64_t(p.tieId) - kHorizontalShift, 1};
  const int x = CompareEpsVecs(d.x, d.nx, d.K, &endX, 1, 1);
  SSAssert(x != 0, "intersection point and vertex cannot be ordered");
  return x;
}

int CIntsctCrvPnt::CompareY(const CIntsctCrvPnt& o) const {
  const int r = RatCompareY(o);
  if (r != 0) return r;
  if (this == &o) return 0;
  Displacement a, b;
  GetInfVecs(a);
  o.GetInfVecs(b);
  const int y = CompareEpsVecs(a.y, a.ny, a.K, b.y, b.ny, b.K);
  if (y != 0) return y;
  const int x = CompareEpsVecs(a.x, a.nx, a.K, b.x, b.nx, b.K);
  if (x != 0) return x;
  const bool gluedA = (fFlags & (kFirstGlued | kSecondGlued)) != 0;
  const bool gluedB = (o.fFlags & (kFirstGlued | kSecondGlued)) != 0;
  // With position and displacement equal, a point with a glued side sorts below one without.
  if (gluedA != gluedB) return gluedA ? -1 : 1;
  return 0;
}

int CGlueLegPoint::CompareY(const CEndPointCrvPnt& p) const {
  const int position = PntCompare(top, p.point);
  if (position != 0) return position;
  // The leg's point has the height of its end id and the x of its run id, so the end id is
  // compared first.
  if (endId != p.tieId) return endId < p.tieId ? -1 : 1;
  SSAssert(runId != p.tieId, "glue leg and vertex cannot be ordered");
  return runId < p.tieId ? -1 : 1;
}

int CGlueLegPoint::CompareY(const CIntsctCrvPnt& p) const {
  // The call compares p with top, so its sign is turned round to speak for this point.
  const int position = -p.RatCompareY(top);
  if (position != 0) return position;
  CIntsctCrvPnt::Displacement d;
  p.GetInfVecs(d);
  const CIntsctCrvPnt::Term glueY{endId, 1};
  const int y = CompareEpsVecs(&glueY, 1, 1, d.y, d.ny, d.K);
  if (y != 0) return y;
  const CIntsctCrvPnt::Term glueX{int64_t(runId) - kHorizontalShift, 1};
  const int x = CompareEpsVecs(&glueX, 1, 1, d.x, d.nx, d.K);
  if (x != 0) return x;
  // A glue-leg point lies below a point that was not made from a glue leg.
  return (p.Flags() & (CIntsctCrvPnt::kFirstGlued | CIntsctCrvPnt::kSecondGlued)) ? 0 : -1;
}

int CIntsctCrvPnt::CompareX(IPoint s, IVector v, int32_t tieId, TYRun* run) const {
  const __int128 den = fAlphaDen;
  if (v.y == 0) {
    // A horizontal segment: the point is above or below its line.
    const int side = Sign128(ExactYNum() - __int128(s.y) * den);
    // The result is the sign of cross(V, P - S): 1 for left of the segment, -1 for right. For a
    // horizontal V that is the height difference times V's direction, so a point above a segment
    // heading right is on its left.
    const int vx = v.x > 0 ? 1 : v.x < 0 ? -1 : 0;
    if (side != 0) return side * vx;
    Displacement d;
    GetInfVecs(d);
    const Term lineY{tieId, 1};
    const int y = CompareEpsVecs(d.y, d.ny, d.K, &lineY, 1, 1);
    if (y != 0) return y * vx;
    // Displaced to the line's own height: the point is a crossing of a side that runs along the
    // line there (a glue leg at the line's run's top, a vertex on the path's own side), and only
    // its other side tells where it lies.
    return FineCompareX(s, v, tieId, run);
  }
  // cross(V, P − S) · den, exactly.
  const Wide dy = Wide::From(ExactYNum() - __int128(s.y) * den);
  const Wide dx = Wide::From(ExactXNum() - __int128(s.x) * den);
  const Wide cross = Wide::From(v.x) * dy - Wide::From(v.y) * dx;
  const int sign = cross.Sign();
  if (sign != 0) return sign;
  return FineCompareX(s, v, tieId, run);
}

int CIntsctCrvPnt::FineCompareX(IPoint s, IVector v, int32_t tieId, TYRun* run) const {
  // The point lies on the segment's line: cross the segment with one of the point's own segments
  // and let the perturbation order the two coinciding points.
  TStackBasedAllocForCIntsctCrvPnt stack;
  // A tie id other than the run's own marks the segment as part of a glue leg.
  const unsigned glue = run->fId != tieId ? 1 : 0;
  // The point's own two sides are never parallel to each other, so at least one of them crosses V.
  const bool parallelToFirst = (v % fVec1).v == 0;
  TYRun* otherRun = parallelToFirst ? fRun2 : fRun1;
  const IPoint otherStart = parallelToFirst ? Start2() : fOrigin;
  const IVector otherVector = parallelToFirst ? fVec2 : fVec1;
  const unsigned otherGlue = (fFlags & (parallelToFirst ? kSecondGlued : kFirstGlued)) ? 1 : 0;
  // The curves may be null because q is used for ordering alone. The stack object serves as both
  // pools, since the form is not known beforehand, and q needs no Delete.
  CIntsctCrvPnt* q = MakeIntsctPnt(run, nullptr, s, v, glue, otherRun, nullptr, otherStart, otherVector, otherGlue,
                                   1, &stack, &stack);
  SSAssert(q != nullptr, "segment parallel to both segments of the point");
  // Along the other segment the point lies past the crossing with the segment's line exactly when
  // it lies on the side that segment heads to: left when it turns left of the segment (the new
  // point keeps the order segment, other), right when the two were swapped.
  const int order = CompareY(*q);
  return (q->fFlags & kSwapped) ? -order : order;
}

void* TStackBasedAllocForCIntsctCrvPnt::Alloc(unsigned long size) {
  // There is one buffer, so a second request would overwrite a point still in use.
  SSAssert(!fUsed && size <= sizeof(fBuffer), "one temporary point at a time");
  fUsed = true;
  return fBuffer;
}
