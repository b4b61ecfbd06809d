#pragma once
// The area-offset entry stream: collects the client's closed outlines, merges them into regions, offsets them
// and cleans the raw offset through a planar map, which removes the loops and overlaps that offsetting makes.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/stream_to_dbl_user_geom.h"

namespace offsetpath {

class TOffsetObjIntrnl;
struct OffsetParams;

class TOffsetArea : public TStrmToDblUserGeom {
public:
    explicit TOffsetArea(TOffsetObjIntrnl* offsetObject);
    ~TOffsetArea() override;

    // Marks the end of the fill; with runOnEndFill, runs the job into the offset object's result stream.
    void EndFill() override;
    // Runs the job once: the input object is taken at the first run and kept for later runs.
    void Process(const OffsetParams* params, TGeometryStream* out);

    void SetRunOnEndFill(bool on) { runOnEndFill_ = on; }
    void SetMergeInput(bool on) { mergeInput_ = on; }

private:
    std::unique_ptr<TUserObjD> input_;
    bool runOnEndFill_ = false;
    bool mergeInput_ = false;
    TOffsetObjIntrnl* offsetObject_;
};

}  // namespace offsetpath
