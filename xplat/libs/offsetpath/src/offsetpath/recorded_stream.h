#pragma once
// A stream that keeps the calls it receives, in order, and can play them on into another stream: a stage
// run on a thread of its own hands its output over later exactly as it would have sent it.

#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

struct StreamCall {
    enum Kind { kBeginFill, kEndFill, kBeginPath, kEndPath, kLine, kCurve } kind;
    LongRealPoint p[3];  // BeginPath and Lineto: p[0]; Curveto: both controls and the end
    long tag = 0;
    int closed = 0;
};

class TRecordedStream : public TGeometryStream {
public:
    void BeginFill() override;
    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    void PlayTo(TGeometryStream* stream) const;

    std::vector<StreamCall> calls;
};

}  // namespace offsetpath
