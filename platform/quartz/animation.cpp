#include "platform/quartz/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"

namespace ca {

double mediaTime() { return ns::RunLoop::main().now(); }

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

cg::Point lerp(cg::Point a, cg::Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

}  // namespace

AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t) {
    if (std::holds_alternative<std::monostate>(a)) return b;
    if (std::holds_alternative<std::monostate>(b) || a.index() != b.index()) return a;
    if (auto x = std::get_if<double>(&a)) return lerp(*x, std::get<double>(b), t);
    if (auto p = std::get_if<cg::Point>(&a)) return lerp(*p, std::get<cg::Point>(b), t);
    if (auto r = std::get_if<cg::Rect>(&a)) {
        const auto& s = std::get<cg::Rect>(b);
        return cg::Rect(lerp(r->origin, s.origin, t),
                        cg::Size{lerp(r->size.width, s.size.width, t), lerp(r->size.height, s.size.height, t)});
    }
    const auto& m = std::get<cg::AffineTransform>(a);
    const auto& n = std::get<cg::AffineTransform>(b);
    return cg::AffineTransform{lerp(m.a, n.a, t), lerp(m.b, n.b, t),   lerp(m.c, n.c, t),
                               lerp(m.d, n.d, t), lerp(m.tx, n.tx, t), lerp(m.ty, n.ty, t)};
}

double MediaTimingFunction::evaluate(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Solve x(u) = t for the curve parameter u by bisection (x is monotonic for control x in 0..1).
    auto bez = [](double p1, double p2, double u) {
        double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double lo = 0, hi = 1, u = t;
    for (int i = 0; i < 40; ++i) {
        u = (lo + hi) / 2;
        if (bez(x1_, x2_, u) < t) lo = u; else hi = u;
    }
    return bez(y1_, y2_, u);
}

std::shared_ptr<Animation> Animation::animationWithKeyPath(const std::string& keyPath) {
    return std::make_shared<Animation>(keyPath);
}

double Animation::activeDuration() const {
    const double cycle = std::max(0.0, duration) * (autoreverses ? 2 : 1);
    if (cycle <= 0) return 0;
    return cycle * std::max(1.0, repeatCount);
}

AnimationValue Animation::valueAt(double time) const {
    double local = time - startTime_ - delay;
    double t = 0;
    if (duration <= 0) {
        t = autoreverses ? 0 : 1;
    } else if (local > 0) {
        const double cycle = duration * (autoreverses ? 2 : 1);
        double within;
        if (local < activeDuration()) {
            within = std::fmod(local, cycle);
        } else {
            // Held where the last (perhaps partial) cycle ends, not where a next one would begin.
            const double cycles = std::max(1.0, repeatCount);
            const double part = cycles - std::floor(cycles);
            within = part > 0 ? part * cycle : cycle;
        }
        t = within <= duration ? within / duration : (cycle - within) / duration;
        t = std::clamp(t, 0.0, 1.0);
    }
    return interpolate(fromValue, toValue, timingFunction.evaluate(t));
}

}  // namespace ca
