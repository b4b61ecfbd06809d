#pragma once
// The open-path entry stream: instead of growing areas it moves each path sideways by the offset distance,
// one path at a time, and hands every moved path to the post-process, which removes the loops of the offset.
// The input is kept on the planar map's integer grid.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/stream_to_user_geom.h"

struct PlnrObjectStrg;

namespace offsetpath {

class TOffsetObjIntrnl;
struct OffsetParams;

class TOffsetOpenPath : public TStrmToUserGeom {
public:
    explicit TOffsetOpenPath(TOffsetObjIntrnl* offsetObject);
    ~TOffsetOpenPath() override;

    // Marks the end of the fill and, with runOnEndFill, runs the job into the offset object's result stream.
    void EndFill() override;
    void Process(const OffsetParams* params, TGeometryStream* out);

    void SetRunOnEndFill(bool on) { runOnEndFill_ = on; }

private:
    TOffsetObjIntrnl* offsetObject_;
    PlnrObjectStrg* input_ = nullptr;
    bool runOnEndFill_ = false;
};

}  // namespace offsetpath
