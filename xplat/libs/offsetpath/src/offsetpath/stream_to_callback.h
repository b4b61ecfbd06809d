#pragma once
// The result stream: maps offset-space geometry back to the client's coordinates and hands it to the
// client's callbacks as move, line, curve and close calls.

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath {

class TStreamToCallBack : public TGeometryStream {
public:
    TStreamToCallBack(double inverseScale, double xOffset, double yOffset, OffsetSegmentCallback segment,
                      OffsetEndCompoundPathCallback endCompoundPath, void* data);

    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

private:
    double MapX(double x) const { return x * inverseScale_ + xOffset_; }
    double MapY(double y) const { return y * inverseScale_ + yOffset_; }
    void Send(double x1, double y1, double x2, double y2, double x3, double y3, VNMPointType type);
    void SendStart();

    double inverseScale_, xOffset_, yOffset_;
    OffsetSegmentCallback segment_;
    OffsetEndCompoundPathCallback endCompoundPath_;
    void* data_;
    // A path's start goes out only with its first segment, so that a path that is only a point sends nothing.
    bool pending_ = true;
    double startX_ = 0, startY_ = 0;
};

}  // namespace offsetpath
