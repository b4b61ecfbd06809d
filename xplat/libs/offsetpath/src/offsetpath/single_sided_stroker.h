#pragma once
// The stroke entry stream: turns paths into the outline of their stroke, where the stroke may reach a
// different distance on each side of the path (offset1 on the side positive radii move to, offset2 on the
// other). Equal distances reduce to an area offset of a there-and-back outline; otherwise each side is built
// as a band between the path and its offset and the bands are merged through the planar map.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/stream_to_dbl_user_geom.h"

class TPlnrMap;

namespace offsetpath {

class TOffsetFilter;
class TOffsetObjIntrnl;
struct TSplicedLoops;

class TSingleSidedStroker : public TStrmToDblUserGeom {
public:
    explicit TSingleSidedStroker(TOffsetObjIntrnl* offsetObject);
    ~TSingleSidedStroker() override;

    // Marks the end of the fill and runs the job into the offset object's result stream.
    void EndFill() override;
    void Process(const OffsetParams* params, TGeometryStream* out);

    // One side of one path: the band between the path and its offset by radius.
    void OffsetDashedSegs(TUserPathD* path, double radius, double otherWidth, TPlnrMap* map, TOffsetFilter* filter,
                          const OffsetParams* params, TGeometryStream* out, TSplicedLoops* keeper);

private:
    void StrokeEqualSides(TUserObjD* work, const OffsetParams* params, TGeometryStream* out);
    void StrokeClosedShapes(TUserObjD* work, const OffsetParams* params, TGeometryStream* out);
    void StrokeEachSide(TUserObjD* work, TUserObjD* clip, const OffsetParams* params, TGeometryStream* out);

    TOffsetObjIntrnl* offsetObject_;
    std::unique_ptr<TUserObjD> input_;
};

}  // namespace offsetpath
