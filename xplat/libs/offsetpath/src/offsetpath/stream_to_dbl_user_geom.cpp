/*
 * Records a geometry stream in a path builder and gives it back as an object. The stream calls
 * pass straight to the builder, and both constructors open an object at once, so paths may arrive
 * without further setup.
 */
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_dbl_user_geom.h"

#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"

namespace offsetpath {

// Tiny segments are worth keeping only if a cap can make them visible: a line cap other than butt,
// or such a dash cap when there is a dash pattern. A flatness of 0.1 then gives 0.01; with butt
// caps throughout the result is 0 even when capDots is set.
float DegenerateLength(const OffsetParams& params) {
    const bool dashCapped = params.dash.count != 0 && params.dash.cap != kCapButt;
    if (params.capDots && (params.cap != kCapButt || dashCapped)) return params.flatness / 10;
    return 0;
}

namespace {

TPlnrGeometry* ReaderOf(TOffsetObjIntrnl* object) {
    if (TPlnrGeometry* adapter = object->Adapter()) return adapter;
    return object->Planarizer()->Geometry();
}

}  // namespace

TStrmToDblUserGeom::TStrmToDblUserGeom(TOffsetObjIntrnl* offsetObject, bool closeOpenPaths, bool markClosedEnds)
    : offsetObject_(offsetObject),
      builder_(std::make_unique<TUserGeometryD>(ReaderOf(offsetObject), DegenerateLength(offsetObject->Params()),
                                                closeOpenPaths, markClosedEnds)) {
    builder_->NewObject();
}

// For stores made without an offset object; OffsetObject() then returns null.
TStrmToDblUserGeom::TStrmToDblUserGeom(TPlnrGeometry* adapter, float degenerateLength, bool closeOpenPaths,
                                       bool markClosedEnds)
    : builder_(std::make_unique<TUserGeometryD>(adapter, degenerateLength, closeOpenPaths, markClosedEnds)) {
    builder_->NewObject();
}

void TStrmToDblUserGeom::EndFill() { builder_->EndFill(); }
void TStrmToDblUserGeom::BeginPath(double x, double y) { builder_->Moveto(x, y); }
// A closed path passes 0 in place of the caller's tag; only an open path's tag is kept.
void TStrmToDblUserGeom::EndPath(int closed, long tag) { builder_->WrapUpCurrPath(true, closed ? 0 : tag); }
void TStrmToDblUserGeom::Lineto(double x, double y, long tag) { builder_->Lineto(x, y, tag); }
void TStrmToDblUserGeom::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    builder_->Curveto(x1, y1, x2, y2, x3, y3, tag);
}

std::unique_ptr<TUserObjD> TStrmToDblUserGeom::GetObj(int fillRule, void* insideColor, void* outsideColor) {
    return builder_->GetObj(fillRule, insideColor, outsideColor);
}

}  // namespace offsetpath
