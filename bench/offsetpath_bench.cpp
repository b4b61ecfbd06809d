// The raw offset filter over a closed outline of cubics, as the paint bucket's offset sends it.

#include <benchmark/benchmark.h>

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"

namespace {

// Measures the offset filter alone by feeding it a generated outline and ending the chain in a
// stream that only counts. SendOutline writes to the abstract stream type, so the filter takes its
// calls as input and passes its result on to the counter. The tally includes the begin and end
// calls as well as lines and curves.
class CountingStream : public offsetpath::TGeometryStream {
public:
    void BeginPath(double, double) override { ++calls; }
    void EndPath(int, long) override { ++calls; }
    void Lineto(double, double, long) override { ++calls; }
    void Curveto(double, double, double, double, double, double, long) override { ++calls; }
    long calls = 0;
};

// A wavy closed outline of 64 cubics around a circle of radius 200.
void SendOutline(offsetpath::TGeometryStream& stream) {
    const int n = 64;
    auto point = [](double a) {
        // Seven whole waves fit the circle, so the radius swings between 185 and 215 and the
        // outline meets itself again at 2π.
        double r = 200 + 15 * std::sin(7 * a);
        return std::pair<double, double>(r * std::cos(a), r * std::sin(a));
    };
    const double step = 2 * 3.14159265358979323846 / n;
    auto [x0, y0] = point(0);
    stream.BeginPath(x0, y0);
    for (int i = 0; i < n; ++i) {
        double a0 = i * step, a1 = (i + 1) * step;
        auto [sx, sy] = point(a0);
        auto [ex, ey] = point(a1);
        auto [m1x, m1y] = point(a0 + step / 3);
        // Solves the cubic for passing through m1 at t = 1/3 and m2 at t = 2/3. With s = 0, m1 =
        // 1, m2 = 2, e = 3 the controls come out as 1 and 2, a straight line.
        auto [m2x, m2y] = point(a0 + 2 * step / 3);
        // Control points through the thirds (close enough for a benchmark input).
        double c1x = (18 * m1x - 9 * m2x - 5 * sx + 2 * ex) / 6, c1y = (18 * m1y - 9 * m2y - 5 * sy + 2 * ey) / 6;
        double c2x = (18 * m2x - 9 * m1x + 2 * sx - 5 * ex) / 6, c2y = (18 * m2y - 9 * m1y + 2 * sy - 5 * ey) / 6;
        stream.Curveto(c1x, c1y, c2x, c2y, ex, ey, 16);
    }
    stream.EndPath(1, 16);
}

void BM_OffsetOutline(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0));
    long calls = 0;
    for (auto _ : state) {
        CountingStream out;
        // Made anew in each iteration, so construction is timed too. It holds a pointer to `out`,
        // which is declared first and so outlives it.
        offsetpath::TOffsetFilter filter(&out, radius, 0.1, false, true, 1, 1, 4, 0, 0, 1.0, radius >= 0, false);
        SendOutline(filter);
        calls = out.calls;
        benchmark::DoNotOptimize(calls);
    }
    state.counters["segments_out"] = static_cast<double>(calls);
    // The 64 must match `n` in SendOutline: an item is one input cubic.
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_OffsetOutline)->Arg(10)->Arg(-10)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
