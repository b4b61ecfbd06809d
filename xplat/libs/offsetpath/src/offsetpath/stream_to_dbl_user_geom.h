#pragma once
// The stream that writes into the double-precision path store, so that a stage can hold a pass's geometry
// and replay it or enter it into a planar map.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"

namespace offsetpath {

class TOffsetObjIntrnl;

class TStrmToDblUserGeom : public TGeometryStream {
public:
    // The degenerate length comes from the job's parameters: a tenth of the flatness when dots keep a tiny
    // segment for their caps, otherwise 0. The reader is the offset object's adapter, or else the planarizer's.
    TStrmToDblUserGeom(TOffsetObjIntrnl* offsetObject, bool closeOpenPaths, bool markClosedEnds);
    TStrmToDblUserGeom(TPlnrGeometry* adapter, float degenerateLength, bool closeOpenPaths, bool markClosedEnds);

    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    // Ends the current path as BeginPath would and hands over the object (the caller owns it); a new empty
    // object is opened. Null when no object was open.
    std::unique_ptr<TUserObjD> GetObj(int fillRule, void* insideColor, void* outsideColor);

    TUserGeometryD& Builder() { return *builder_; }
    TOffsetObjIntrnl* OffsetObject() const { return offsetObject_; }

private:
    TOffsetObjIntrnl* offsetObject_ = nullptr;
    std::unique_ptr<TUserGeometryD> builder_;
};

// The degenerate length a job's parameters ask for.
float DegenerateLength(const OffsetParams& params);

}  // namespace offsetpath
