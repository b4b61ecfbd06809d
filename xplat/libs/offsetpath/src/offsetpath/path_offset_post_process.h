#pragma once
// The last stage of an open-path offset: it receives the raw offset outline path by path, keeps each path in
// an anchor store, lets the planar map find where the path crosses itself when (and only when) it holds
// pieces on the reversed side, removes the offsetting loops and sends the cleaned path on.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

class TOffsetObjIntrnl;
class TOffsetToSegments;
class TStrmToUserGeom;

class TPathOffsetPostProcess : public TGeometryStream {
public:
    TPathOffsetPostProcess(TOffsetObjIntrnl* offsetObject, TGeometryStream* next);
    ~TPathOffsetPostProcess() override;
    TPathOffsetPostProcess(const TPathOffsetPostProcess&) = delete;
    TPathOffsetPostProcess& operator=(const TPathOffsetPostProcess&) = delete;

    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    // One source path's outline is complete: clean it and send it on.
    void FlushCurrentPath();

private:
    void SetUpForNewPath();
    void ReturnStrg();
    int RemoveLoops();

    TOffsetObjIntrnl* offsetObject_;
    TGeometryStream* next_;
    std::unique_ptr<TOffsetToSegments> segments_;
    std::unique_ptr<TStrmToUserGeom> geometry_;
    bool reversedSeen_ = false;
    bool closed_ = false;
    int segmentCount_ = 0;
};

}  // namespace offsetpath
