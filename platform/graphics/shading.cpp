/*
 * Wraps a caller's callback as a function with a bounded domain and range, and uses it to colour
 * an axial shading. A colour lookup evaluates the function at t and reads the results as gray or
 * RGB components followed by alpha.
 */
#include "platform/graphics/shading.h"

#include <algorithm>

namespace cg {

FunctionPtr Function::create(void* info, std::size_t domainDimension, const Float* domain,
                             std::size_t rangeDimension, const Float* range, const FunctionCallbacks& callbacks) {
    // A null return leaves info with the caller, since releaseInfo runs only when a created
    // Function is destroyed.
    if (!callbacks.evaluate || domainDimension == 0 || rangeDimension == 0 || !domain || !range) return nullptr;
    std::shared_ptr<Function> f(new Function());
    f->info_ = info;
    f->domain_.assign(domain, domain + 2 * domainDimension);
    f->range_.assign(range, range + 2 * rangeDimension);
    f->callbacks_ = callbacks;
    return f;
}

Function::~Function() {
    if (callbacks_.releaseInfo) callbacks_.releaseInfo(info_);
}

std::vector<Float> Function::evaluate(Float t) const {
    std::vector<Float> in(domainDimension());
    // Inputs after the first stay at the first bound of their domain pair; only the first follows
    // t.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = domain_[2 * i];
    in[0] = std::clamp(t, std::min(domain_[0], domain_[1]), std::max(domain_[0], domain_[1]));
    std::vector<Float> out(rangeDimension(), 0.0);
    callbacks_.evaluate(info_, in.data(), out.data());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::clamp(out[i], std::min(range_[2 * i], range_[2 * i + 1]),
                            std::max(range_[2 * i], range_[2 * i + 1]));
    return out;
}

ShadingPtr Shading::createAxial(ColorSpace space, Point start, Point end, FunctionPtr function, bool extendStart,
                                bool extendEnd) {
    if (!function) return nullptr;
    std::shared_ptr<Shading> s(new Shading());
    s->space_ = space;
    s->start_ = start;
    s->end_ = end;
    s->function_ = std::move(function);
    s->extendStart_ = extendStart;
    s->extendEnd_ = extendEnd;
    return s;
}

Color Shading::colorAt(Float t) const {
    const std::vector<Float> v = function_->evaluate(t);
    // Components the function does not supply fall back to 0, or to 1 for alpha, so three RGB
    // outputs give an opaque colour.
    auto at = [&v](std::size_t i, Float fallback) { return i < v.size() ? v[i] : fallback; };
    if (space_ == ColorSpace::DeviceGray) return Color::gray(at(0, 0), at(1, 1));
    return Color::rgb(at(0, 0), at(1, 0), at(2, 0), at(3, 1));
}

}  // namespace cg
