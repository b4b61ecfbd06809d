#pragma once
// Smooths the pen's path and width by simulating a pen with mass and drag that is pulled towards each
// raw sample. The four channels are x, y, width and a spare value.

#include <cstdint>

#include "xplat/libs/sketch/v1/src/operators/inputfilters/filtered_point_stream.h"

namespace operators::inputfilters {

class DynaDrawPointStream : public FilteredPointStream {
public:
    using Vec4 = geom::Vector<4, float>;

    enum Algorithm : std::uint8_t {
        Plain = 100,            // mass and drag
        CriticallyDamped = 120  // a critically damped spring towards each target
    };

    DynaDrawPointStream();

    void setParameters(Algorithm algorithm, float mass, float massFactor, float lowSpeed, float highSpeed,
                       float drag);
    void setParameters(Algorithm algorithm, const Vec4& mass, float massFactor, float lowSpeed, float highSpeed,
                       const Vec4& drag);

    geom::Vector<2, float> value() const override { return {value_[0], value_[1]}; }
    float r() const override { return value_[2]; }
    float s() const override { return value_[3]; }

    void begin(const geom::Vector<2, float>& point, float r, float s) override;
    bool addPoint(const geom::Vector<2, float>& point, float r, float s) override;
    bool end(const geom::Vector<2, float>& point, float r, float s) override;

    const Vec4& velocity() const { return velocity_; }
    const Vec4& acceleration() const { return acceleration_; }
    Algorithm algorithm() const { return algorithm_; }
    const Vec4& mass() const { return mass_; }
    const Vec4& drag() const { return drag_; }
    float massFactor() const { return massFactor_; }
    float lowSpeed() const { return lowSpeed_; }
    float highSpeed() const { return highSpeed_; }

    // The mass used for a step of length d: lighter (or heavier) at low speed when a mass factor is set.
    Vec4 massForStep(float d) const;

private:
    bool plainStep(const Vec4& target);
    bool criticallyDampedStep(const Vec4& target);

    Vec4 mass_;
    Vec4 drag_;
    float massFactor_ = 0;
    float lowSpeed_ = 0;
    float highSpeed_ = 0;
    Vec4 start_;
    Vec4 value_;
    Vec4 acceleration_;
    Vec4 velocity_;
    Algorithm algorithm_ = Plain;
};

}  // namespace operators::inputfilters
