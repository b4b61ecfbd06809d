// 10,000 random closed outlines of cubic Bezier curves filled into a 3600 × 3600 bitmap, once through
// cg::BitmapContext and once with QPainter drawing into the same kind of image directly.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <random>
#include <vector>

#include "platform/graphics/context.h"

namespace {

// Draws one shared list of random outlines and times how long each renderer takes to fill all of
// it. Both benchmarks fetch the list before their timed loop, so generating it is never measured,
// and both create their bitmap once and keep it. One iteration is a full pass over the list,
// blended onto whatever the previous pass left, because nothing is cleared in between. Throughput
// is therefore reported in outlines, not passes.
constexpr int kSize = 3600;
constexpr int kOutlines = 10000;
constexpr int kSegments = 8;

struct Outline {
    double start[2];
    // A curve does not store where it begins: that is `start` for the first and the previous
    // curve's end for the others.
    double curves[kSegments][6];  // control, control, end
    double rgba[4];
};

// Star-like blobs: the ends sit on a wobbly circle, the control points off it, so outlines bulge and
// sometimes cross themselves.
const std::vector<Outline>& outlines() {
    // Built on the first call and kept; the fixed seed gives every run of the same build the same
    // shapes.
    static const std::vector<Outline> all = [] {
        std::mt19937 random(20261216);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<Outline> list(kOutlines);
        for (Outline& o : list) {
            double cx = unit(random) * kSize, cy = unit(random) * kSize;
            // The product of two draws favours small blobs: radii run from 10 to 260 but average
            // about 72.
            double radius = 10 + unit(random) * unit(random) * 250;
            auto pointAt = [&](double angle, double r, double* out) {
                out[0] = cx + r * std::cos(angle);
                out[1] = cy + r * std::sin(angle);
            };
            double step = 2 * M_PI / kSegments;
            pointAt(0, radius, o.start);
            for (int i = 0; i < kSegments; ++i) {
                double a = i * step;
                pointAt(a + step / 3, radius * (0.5 + unit(random)), &o.curves[i][0]);
                pointAt(a + 2 * step / 3, radius * (0.5 + unit(random)), &o.curves[i][2]);
                // The last curve ends at angle 0 and the full radius, the very arguments that made
                // `start`, so the outline closes exactly; `a + step` would be 2π and could miss by
                // rounding. The other ends vary from 0.7 to 1.3 radii.
                pointAt(i + 1 == kSegments ? 0 : a + step, i + 1 == kSegments ? radius : radius * (0.7 + 0.6 * unit(random)),
                        &o.curves[i][4]);
            }
            for (double& c : o.rgba) c = unit(random);
            // Moves alpha into 0.5 to 1 (0.2 becomes 0.6), so the fills have to blend with what
            // lies below.
            o.rgba[3] = 0.5 + 0.5 * o.rgba[3];
        }
        return list;
    }();
    return all;
}

void BM_FillOutlines_cg(benchmark::State& state) {
    const auto& list = outlines();
    auto context = cg::BitmapContext::create(kSize, kSize, cg::PixelFormat::RGBAPremultiplied);
    for (auto _ : state) {
        for (const Outline& o : list) {
            context->setRGBFillColor(o.rgba[0], o.rgba[1], o.rgba[2], o.rgba[3]);
            context->beginPath();
            context->moveToPoint(o.start[0], o.start[1]);
            for (const auto& c : o.curves) context->addCurveToPoint(c[0], c[1], c[2], c[3], c[4], c[5]);
            context->closePath();
            context->fillPath();
        }
        benchmark::DoNotOptimize(context->data());
    }
    state.SetItemsProcessed(state.iterations() * kOutlines);
}

void BM_FillOutlines_QPainter(benchmark::State& state) {
    const auto& list = outlines();
    QImage image(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised pixels, and translucent fills would blend with them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, kSize));  // the same y-up space as the context's
    for (auto _ : state) {
        for (const Outline& o : list) {
            QPainterPath path;
            // QPainterPath defaults to the odd-even rule, which would leave holes where an outline
            // crosses itself.
            path.setFillRule(Qt::WindingFill);
            path.moveTo(o.start[0], o.start[1]);
            for (const auto& c : o.curves) path.cubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
            path.closeSubpath();
            painter.fillPath(path, QColor::fromRgbF(float(o.rgba[0]), float(o.rgba[1]), float(o.rgba[2]),
                                                    float(o.rgba[3])));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kOutlines);
}

BENCHMARK(BM_FillOutlines_QPainter)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FillOutlines_cg)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
