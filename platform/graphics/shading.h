#pragma once
// Shadings: colour that varies along an axis, given by a function of the axis parameter t (0 at the start
// point, 1 at the end point) rather than by a few stops. The function is the drawing model's callback form:
// an evaluator with an opaque context pointer that writes the colour's components and alpha.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace cg {

struct FunctionCallbacks {
    unsigned version = 0;
    // Reads domainDimension inputs, writes rangeDimension outputs.
    void (*evaluate)(void* info, const Float* in, Float* out) = nullptr;
    // Called with the context when the function goes; none leaves the context alone.
    void (*releaseInfo)(void* info) = nullptr;
};

class Function;
using FunctionPtr = std::shared_ptr<const Function>;

class Function {
public:
    // `domain` holds 2 × domainDimension bounds and `range` 2 × rangeDimension bounds; inputs and outputs
    // are clamped into them. Null without an evaluator or with a dimension of 0.
    static FunctionPtr create(void* info, std::size_t domainDimension, const Float* domain,
                              std::size_t rangeDimension, const Float* range, const FunctionCallbacks& callbacks);
    ~Function();
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    std::size_t domainDimension() const { return domain_.size() / 2; }
    std::size_t rangeDimension() const { return range_.size() / 2; }
    // The outputs for one input (the first domain dimension; further ones get their lower bound).
    std::vector<Float> evaluate(Float t) const;

private:
    Function() = default;
    void* info_ = nullptr;
    std::vector<Float> domain_;
    std::vector<Float> range_;
    FunctionCallbacks callbacks_;
};

class Shading;
using ShadingPtr = std::shared_ptr<const Shading>;

class Shading {
public:
    // An axial shading in device RGB (the function writes red, green, blue, alpha) or device grey (white,
    // alpha). Null without a function.
    static ShadingPtr createAxial(ColorSpace space, Point start, Point end, FunctionPtr function, bool extendStart,
                                  bool extendEnd);

    Point start() const { return start_; }
    Point end() const { return end_; }
    bool extendsStart() const { return extendStart_; }
    bool extendsEnd() const { return extendEnd_; }
    // The colour at t, t being clamped into the function's domain.
    Color colorAt(Float t) const;

private:
    Shading() = default;
    ColorSpace space_ = ColorSpace::DeviceRGB;
    Point start_;
    Point end_;
    FunctionPtr function_;
    bool extendStart_ = false;
    bool extendEnd_ = false;
};

}  // namespace cg
