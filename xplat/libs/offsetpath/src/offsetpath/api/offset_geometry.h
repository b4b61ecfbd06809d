#pragma once
// The drawing core's door to the offset-path library: closed outlines go in as polylines and cubic
// poly-curves in drawing coordinates, and their offset comes back as move, line and curve calls in the same
// coordinates. One object serves one job: construct, enter all outlines, finish once, destroy.

#include "xplat/libs/offsetpath/src/offsetpath/job_runner.h"

namespace offsetpath {

class IOffsetGeometry {
public:
    // The receiver of the result. Every outline it receives is closed; a new moveto or the end of the job
    // ends it, and no close call is made.
    class OutputConsumer {
    public:
        virtual void moveto(float x, float y) = 0;
        virtual void lineto(float x, float y) = 0;
        virtual void curveto(float x1, float y1, float x2, float y2, float x3, float y3) = 0;

    protected:
        ~OutputConsumer() = default;
    };

    // (x0, x1, y0, y1) bounds everything that will be entered: min x, max x, min y, max y. The consumer must
    // outlive the facade. With a runner, the outlines may be offset on several threads (the result is the
    // same). Throws std::bad_alloc when the offset job cannot be set up.
    IOffsetGeometry(OutputConsumer& consumer, float offset1, float offset2, float x0, float x1, float y0, float y1,
                    JobRunner runner = {});
    ~IOffsetGeometry();
    IOffsetGeometry(const IOffsetGeometry&) = delete;
    IOffsetGeometry& operator=(const IOffsetGeometry&) = delete;

    // One outline as a polyline, x and y interleaved: the start, then one pair per straight segment.
    void enterCurve1(const float* begin, const float* end);
    // One outline as a cubic poly-curve: the start, then six floats per segment (control 1, control 2, end).
    void enterCurve3(const float* begin, const float* end);
    // Computes the offset and delivers the whole result before it returns. A second call runs nothing new.
    void finish();

    class Impl;

private:
    Impl* impl_;
};

}  // namespace offsetpath
