#pragma once
// The double-precision path store that the stages of an offset job keep geometry in between passes, and the
// reader through which the planar map walks it. An object is a list of paths; a path is a circular, doubly
// linked ring of line and curve records entered at its last segment. Every record is owned by its container.

#include <cstdint>
#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_progress.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace offsetpath {

class TGeometryStream;

// A straight segment; the base of every segment record. A segment starts where the previous one ends, or at
// the path's start point for the first segment.
template <typename T>
struct TPathSegTmplt : PlnrCurveStrg {
    enum Kind : uint16_t { kLine = 0, kCurve = 1 };

    TPathSegTmplt* next = nullptr;
    TPathSegTmplt* prev = nullptr;
    uint16_t kind = kLine;
    int16_t tag = 0;
    T x = 0, y = 0;  // a line's end point; a curve's first control point

    bool IsCurve() const { return kind == kCurve; }
    T EndX() const;
    T EndY() const;
};

// A cubic segment: control point 1 in the base's (x, y), then control point 2 and the end point.
template <typename T>
struct TUserCurveTmplt : TPathSegTmplt<T> {
    T x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

template <typename T>
struct TUserPathTmplt : PlnrPathStrg {
    using Seg = TPathSegTmplt<T>;
    using Curve = TUserCurveTmplt<T>;

    TUserPathTmplt(T x, T y) : startX(x), startY(y) {}
    ~TUserPathTmplt();
    TUserPathTmplt(const TUserPathTmplt&) = delete;
    TUserPathTmplt& operator=(const TUserPathTmplt&) = delete;

    T startX, startY;
    TUserPathTmplt* next = nullptr;  // next path of the object
    Seg* last = nullptr;             // the ring's entry; its next is the first segment
    bool closed = false;
    bool endsFill = false;

    Seg* First() const { return last ? last->next : nullptr; }
    bool Empty() const { return last == nullptr; }
    // The current point: the last segment's end, or the start while the path is empty.
    T EndX() const { return last ? last->EndX() : startX; }
    T EndY() const { return last ? last->EndY() : startY; }
    int CountSegs() const;

    // Append a record without any test.
    void Lineto(T x, T y, long tag);
    void Curveto(T x1, T y1, T x2, T y2, T x3, T y3, long tag);
    void AppendSeg(Seg* seg);
    // Both paths end at the same point; other's segments are relinked onto this path in reverse order, so
    // that this path goes on from the shared end back to other's start. Other is left without segments.
    void AppendInReverse(TUserPathTmplt& other);
    // The last segment with its start: 2 points for a line, 4 for a curve; returns the count.
    int GetFullSegment(LongRealPoint* points) const;
    // Chords of lines plus control-polygon lengths of curves.
    double EstimatePathLen() const;
};

template <typename T>
struct TUserObjTmplt : PlnrObjectStrg {
    ~TUserObjTmplt();
    TUserObjTmplt() = default;
    TUserObjTmplt(const TUserObjTmplt&) = delete;
    TUserObjTmplt& operator=(const TUserObjTmplt&) = delete;

    TUserPathTmplt<T>* firstPath = nullptr;
    int fillRule = 1;
    void* insideColor = nullptr;
    void* outsideColor = nullptr;
    unsigned zNum = 0;
    bool ownsPaths = true;  // false for a wrapper around paths held elsewhere
};

// The planar map's reader of the store. Every coordinate it hands over is rounded to the integer grid as
// floor(v + 0.5).
template <typename T>
class TUserObjTmpltPlnrGeomProcs : public TPlnrGeometry, public CQRBClientBase {
public:
    int GetObjFillType(PlnrObjectStrg* object) override;
    void GetObjColors(PlnrObjectStrg* object, void*& inside, void*& outside) override;
    PlnrPathStrg* GetNextPath(PlnrObjectStrg* object, PlnrPathStrg* path) override;
    PlnrCurveStrg* GetFirstCurve(PlnrPathStrg* path) override;
    PlnrCurveStrg* GetPrevCurve(PlnrCurveStrg* curve) override;
    PlnrCurveStrg* GetNextCurve(PlnrCurveStrg* curve) override;
    void GetStartPoint(PlnrPathStrg* path, int& x, int& y) override;
    void GetCurveStart(PlnrCurveStrg* curve, int& x, int& y) override;
    int GetCurvePoints(PlnrCurveStrg* curve, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3) override;
    unsigned GetObjZNum(PlnrObjectStrg* object) override;

    static int Round(T v);

private:
    TUserObjTmplt<T>* Obj(PlnrObjectStrg* object);
};

// The builder of objects in the store. State: 0 no object, 1 object open between paths, 2 path started
// without segments, 3 path with segments.
template <typename T>
class TUserGeometryTmplt {
public:
    using Path = TUserPathTmplt<T>;
    using Obj = TUserObjTmplt<T>;
    enum State { kNoObject = 0, kObjectOpen = 1, kPathStarted = 2, kPathWithSegments = 3 };

    // The adapter must be a TUserObjTmpltPlnrGeomProcs<T>; anything else fails an assertion.
    TUserGeometryTmplt(TPlnrGeometry* adapter, float degenerateLength, bool closeOpenPaths, bool markClosedEnds);
    ~TUserGeometryTmplt();
    TUserGeometryTmplt(const TUserGeometryTmplt&) = delete;
    TUserGeometryTmplt& operator=(const TUserGeometryTmplt&) = delete;

    void NewObject();
    void Moveto(T x, T y);
    void Lineto(T x, T y, long tag);
    void Curveto(T x1, T y1, T x2, T y2, T x3, T y3, long tag);
    void WrapUpCurrPath(bool explicitEnd, long tag);
    void EndFill();
    // Hands over the open object with its fill rule and colours; null when none is open.
    std::unique_ptr<Obj> GetObj(int fillRule, void* insideColor, void* outsideColor);
    unsigned NextZNum() { return ++objectCounter_; }

    int State() const { return state_; }
    TPlnrGeometry* Adapter() const { return adapter_; }

private:
    bool HasCurrentPoint() const;
    void ImplicitMoveto();

    TPlnrGeometry* adapter_;
    float degenerateLength_;
    std::unique_ptr<TPathSegTmplt<T>> pending_;
    int state_ = kNoObject;
    T lastEndX_ = 0, lastEndY_ = 0;
    bool hasLastEnd_ = false;
    unsigned objectCounter_ = 0;
    Path* lastPath_ = nullptr;
    std::unique_ptr<Path> currPath_;
    std::unique_ptr<Obj> currObj_;
    bool closeOpenPaths_;
    bool markClosedEnds_;
};

// Replay of stored geometry into a stream.
template <typename T>
void PlayPathToStream(const TUserPathTmplt<T>* path, TGeometryStream* stream, bool skipUntagged);
template <typename T>
void PlayObjToStream(const TUserObjTmplt<T>* object, TGeometryStream* stream);
template <typename T>
void PlayPathInReverseToStream(const TUserPathTmplt<T>* path, TGeometryStream* stream);
template <typename T>
void PlayObjToStreamInReverse(const TUserObjTmplt<T>* object, TGeometryStream* stream);

extern template struct TPathSegTmplt<double>;
extern template struct TUserPathTmplt<double>;
extern template struct TUserObjTmplt<double>;
extern template class TUserObjTmpltPlnrGeomProcs<double>;
extern template class TUserGeometryTmplt<double>;

using TUserPathD = TUserPathTmplt<double>;
using TUserObjD = TUserObjTmplt<double>;
using TUserGeometryD = TUserGeometryTmplt<double>;
using TDblGeomProcs = TUserObjTmpltPlnrGeomProcs<double>;

}  // namespace offsetpath
