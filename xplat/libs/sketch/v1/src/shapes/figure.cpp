#include "xplat/libs/sketch/v1/src/shapes/figure.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/outline_generator.h"

namespace shapes {

namespace {

// Filling a cache is rare and short; a small set of locks picked by record address keeps the
// records themselves small.
std::mutex& boundsLock(const void* record) {
    static std::mutex locks[32];
    return locks[(reinterpret_cast<std::uintptr_t>(record) >> 4) % 32];
}

}  // namespace

Figure::Figure() : impl_(std::make_shared<Impl>()) {}

const Paint& Figure::paint() const { return impl_->paint; }

const Path& Figure::path() const { return impl_->path; }

void Figure::makeUnique() {
    if (impl_.use_count() != 1) impl_ = std::make_shared<Impl>(*impl_);
}

Paint& Figure::mutablePaint() {
    makeUnique();
    impl_->flags.store(0, std::memory_order_relaxed);
    return impl_->paint;
}

Path& Figure::mutablePath() {
    makeUnique();
    impl_->flags.store(0, std::memory_order_relaxed);
    return impl_->path;
}

void Figure::append(const Curve& curve) {
    makeUnique();
    Impl& record = *impl_;
    record.path.push_back(curve);
    if (record.flags.load(std::memory_order_relaxed) & Impl::kTightValid) {
        Figure alone;
        alone.impl_->path.push_back(curve);
        // The curve's own bounds, as for a fill: the stroke width is already in the cached box.
        TightBounds::add(alone, record.tight);
        record.loose = record.tight;
        record.flags.store(Impl::kTightValid | Impl::kLooseValid, std::memory_order_relaxed);
    } else {
        record.flags.store(0, std::memory_order_relaxed);
    }
}

geom::Box<float> Figure::fillTightBounds() const {
    Impl& record = *impl_;
    std::lock_guard<std::mutex> lock(boundsLock(&record));
    const std::uint8_t valid = record.flags.load(std::memory_order_acquire);
    if (valid & Impl::kTightValid) return record.tight;
    geom::Box<float> box;
    TightBounds::add(*this, box);
    record.tight = box;
    std::uint8_t published = Impl::kTightValid;
    // The exact box serves as the loose one too, unless a loose box is already published: a
    // published box is never rewritten while other threads may read it.
    if (!(valid & Impl::kLooseValid)) {
        record.loose = box;
        published |= Impl::kLooseValid;
    }
    record.flags.fetch_or(published, std::memory_order_release);
    return box;
}

geom::Box<float> Figure::fillLooseBounds() const {
    Impl& record = *impl_;
    std::lock_guard<std::mutex> lock(boundsLock(&record));
    if (record.flags.load(std::memory_order_acquire) & Impl::kLooseValid) return record.loose;
    geom::Box<float> box;
    LooseBounds::add(*this, box);
    record.loose = box;
    record.flags.fetch_or(Impl::kLooseValid, std::memory_order_release);
    return box;
}

float Figure::signedArea() const {
    // Each curve is closed by its chord, so its area does not change when it is moved: it is summed in
    // double relative to its first point. In float, products of coordinates near 30,000 lose the unit
    // squares they should add up to.
    double area = 0;
    for (const Curve& curve : impl_->path) {
        const auto& p = curve.points;
        const std::size_t n = p.size();
        if (curve.degree < 0 || n <= std::size_t(curve.degree)) continue;
        const double ox = p.front()[0], oy = p.front()[1];
        struct Point { double x, y; };
        auto at = [&](std::size_t i) { return Point{double(p[i][0]) - ox, double(p[i][1]) - oy}; };
        auto cross = [](Point u, Point v) { return u.x * v.y - u.y * v.x; };
        auto minus = [](Point u, Point v) { return Point{u.x - v.x, u.y - v.y}; };
        // The chord from the last point back to the first, which is the origin here, adds nothing.
        if (curve.degree == 1) {
            for (std::size_t i = 0; i + 1 < n; ++i) area += cross(at(i), at(i + 1)) / 2;
        } else if (curve.degree == 3) {
            for (std::size_t j = 0; 3 * j + 3 < n; ++j) {
                const Point p0 = at(3 * j);
                const Point p3 = at(3 * j + 3);
                const Point u1 = minus(at(3 * j + 1), p0);
                const Point u2 = minus(at(3 * j + 2), p0);
                const Point u3 = minus(p3, p0);
                area += cross(p0, p3) / 2 + 0.15 * cross(u1, u2) + 0.15 * cross(u1, u3) + 0.3 * cross(u2, u3);
            }
        }
    }
    return static_cast<float>(area);
}

void Figure::expand() {
    if (impl_->paint.fill) return;
    makeUnique();
    Impl& record = *impl_;
    const float width = record.paint.width;
    const Paint::Brush& brush = *record.paint.brush;
    const float scale = width / brush.diameter();
    for (Curve& curve : record.path) {
        const int degree = curve.degree;
        OutlineGenerator::sampleCurve(curve, 0.5f, width);
        const std::vector<float> scales(curve.points.size(), scale);
        OutlineGenerator::sweepOutline(curve, brush.shape(), scales, degree, 0.5f, curve);
    }
    record.paint.fill = true;
    record.flags.store(0, std::memory_order_relaxed);
}

}  // namespace shapes
