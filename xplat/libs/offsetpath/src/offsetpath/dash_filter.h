#pragma once
// A stage that cuts the paths passing through it into dashes. It measures arc length along lines and cubics
// and forwards only the pieces that fall on the dash elements of the pattern, each dash as a path of its own.
// The pattern runs on across paths: it is positioned once, before the first path.

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

class CurveDasher;
class TOffsetProgressTask;

class TDashFilter : public TGeometryStream {
public:
    // lengths alternate dash and gap, starting with a dash; elements shorter than minLength are raised to it
    // in place.
    TDashFilter(TGeometryStream* next, unsigned count, float minLength, float* lengths, double tolerance);

    void SetDashState(double phase);
    void SetProgress(TOffsetProgressTask* progress) { progress_ = progress; }

    void BeginPath(double x, double y) override;
    // Nothing is dashed for a closing segment and nothing is forwarded.
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    void EmitCurvedDash(CurveDasher& dasher, double d0, double d1, bool begin, long tag);

    bool on() const { return on_; }
    double remaining() const { return remaining_; }
    unsigned element() const { return element_; }

private:
    void NextElement();
    void Tick();

    TGeometryStream* next_;
    unsigned count_;
    float minLength_;
    float* lengths_;
    double tolerance_;
    float total_ = 0;
    TOffsetProgressTask* progress_ = nullptr;
    long progressCount_ = 0;
    bool on_ = true;
    double remaining_ = 0;
    unsigned element_ = 0;
    double x_ = 0, y_ = 0;
};

}  // namespace offsetpath
