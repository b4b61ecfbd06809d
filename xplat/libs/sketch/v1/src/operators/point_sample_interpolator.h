#pragma once
// Turns the samples of a stroke into centre-line pieces as they arrive, so that the preview can grow
// sample by sample: straight segments, or smooth cubic segments that lag one sample behind.

#include "xplat/libs/sketch/v1/src/operators/point_sample.h"

namespace operators {

class PointSampleInterpolator {
public:
    enum Type { Linear = 0, Cubic = 1 };

    class OutputReceiver {
    public:
        virtual ~OutputReceiver() = default;
        virtual void moveTo(const PointSample& sample) = 0;
        virtual void lineTo(const PointSample& sample) = 0;
        // points: start, first control, second control, end (the end is the sample's point).
        virtual void curveTo(const PointSample& sample, const geom::Vector<2, float>* points) = 0;
    };

    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void begin(const PointSample& sample) = 0;
        virtual void addSample(const PointSample& sample) = 0;
        virtual void end() = 0;
        virtual void cancel() = 0;
        // The sample taken but not drawn yet, or null when everything taken has been drawn.
        virtual const PointSample* pending() const { return nullptr; }
    };

    // Any type other than Linear selects the cubic interpolator.
    PointSampleInterpolator(int type, OutputReceiver& receiver);
    ~PointSampleInterpolator();
    PointSampleInterpolator(const PointSampleInterpolator&) = delete;
    PointSampleInterpolator& operator=(const PointSampleInterpolator&) = delete;

    // Exchanges the implementations, so that the kind of an interpolator changes in place.
    void swap(PointSampleInterpolator& other) noexcept;

    void begin(const PointSample& sample) { impl_->begin(sample); }
    void addSample(const PointSample& sample) { impl_->addSample(sample); }
    void end() { impl_->end(); }
    void cancel() { impl_->cancel(); }
    const PointSample* pending() const { return impl_->pending(); }

private:
    Impl* impl_;
};

}  // namespace operators
