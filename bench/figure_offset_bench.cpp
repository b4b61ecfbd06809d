// Area offsets of real fitted strokes, as the paint bucket grows its fill (0.01) and as a figure is grown by 5:
// one stroke outline, and 100 strokes overlapping or apart in one figure. The strokes are the stroke builder's
// own fits with their caps.
//
// Beside each figure offset, GEOS buffers the same outlines by the same distance as an independent yardstick:
// each outline flattened to a polygon within the tolerance the offset itself keeps (a twentieth of the distance,
// at most a tenth of a unit), round joins, 32 segments a quarter circle. Its time includes the flattening. The
// processor time is the whole process's, so that work on other threads counts too.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_offset.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"

namespace {

shapes::Figure strokesFigure(int strokes, float spread) {
    shapes::Figure figure;
    figure.mutablePaint().makeFill(geom::Vector<4, float>(0, 0, 0, 1));
    for (const shapes::Curve& c : shapes::testing::freehandOutlines(7, strokes, spread, geom::Vector<2, float>(0, 0)))
        figure.mutablePath().push_back(c);
    return figure;
}

// range(0): strokes; range(1): spread of their starts; range(2): the distance in hundredths.
void BM_FigureOffset(benchmark::State& state) {
    const shapes::Figure input = strokesFigure(int(state.range(0)), float(state.range(1)));
    const float d = float(state.range(2)) / 100;
    size_t curves = 0;
    for (auto _ : state) {
        shapes::Figure figure = input;
        figure.offset(d);
        curves = figure.path().size();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["outlines_in"] = double(input.path().size());
    state.counters["outlines_out"] = double(curves);
}

// The offset's own tolerance for a distance d.
double toleranceFor(double d) { return std::min(0.1, 0.05 * std::fabs(d)); }

struct P {
    double x, y;
};

// Appends the cubic's points after its start, split in halves until its control points lie within tol of
// its chord.
void flattenCubic(P a, P b, P c, P d, double tol, int depth, std::vector<P>& out) {
    const double dx = d.x - a.x, dy = d.y - a.y, len = std::hypot(dx, dy);
    auto off = [&](P p) {
        return len > 0 ? std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len : std::hypot(p.x - a.x, p.y - a.y);
    };
    if (depth >= 16 || std::max(off(b), off(c)) <= tol) {
        out.push_back(d);
        return;
    }
    auto mid = [](P p, P q) { return P{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
    const P ab = mid(a, b), bc = mid(b, c), cd = mid(c, d), abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    flattenCubic(a, ab, abc, m, tol, depth + 1, out);
    flattenCubic(m, bcd, cd, d, tol, depth + 1, out);
}

std::vector<P> flatten(const shapes::Curve& curve, double tol) {
    std::vector<P> out;
    if (curve.points.empty()) return out;
    auto at = [&](size_t i) { return P{curve.points[i][0], curve.points[i][1]}; };
    out.push_back(at(0));
    if (curve.degree == 1) {
        for (size_t i = 1; i < curve.points.size(); ++i) out.push_back(at(i));
    } else {
        for (size_t i = 1; i + 2 < curve.points.size(); i += 3) flattenCubic(out.back(), at(i), at(i + 1), at(i + 2), tol, 0, out);
    }
    return out;
}

GEOSGeometry* polygonOf(GEOSContextHandle_t ctx, std::vector<P> ring) {
    if (ring.front().x != ring.back().x || ring.front().y != ring.back().y) ring.push_back(ring.front());
    while (ring.size() < 4) ring.push_back(ring.front());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(ring.size()), 2);
    for (size_t i = 0; i < ring.size(); ++i) GEOSCoordSeq_setXY_r(ctx, seq, unsigned(i), ring[i].x, ring[i].y);
    return GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
}

// The same figures buffered by GEOS.
void BM_GeosBuffer(benchmark::State& state) {
    const shapes::Figure input = strokesFigure(int(state.range(0)), float(state.range(1)));
    const double d = double(state.range(2)) / 100, tol = toleranceFor(d);
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSBufferParams* params = GEOSBufferParams_create_r(ctx);
    GEOSBufferParams_setQuadrantSegments_r(ctx, params, 32);
    GEOSBufferParams_setJoinStyle_r(ctx, params, GEOSBUF_JOIN_ROUND);
    GEOSBufferParams_setEndCapStyle_r(ctx, params, GEOSBUF_CAP_ROUND);
    size_t vertices = 0, rings = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> polygons;
        vertices = 0;
        for (const shapes::Curve& c : input.path()) {
            std::vector<P> ring = flatten(c, tol);
            if (ring.size() < 3) continue;
            vertices += ring.size();
            polygons.push_back(polygonOf(ctx, std::move(ring)));
        }
        GEOSGeometry* all =
            GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size()));
        GEOSGeometry* grown = GEOSBufferWithParams_r(ctx, all, params, d);
        rings = grown ? size_t(GEOSGetNumGeometries_r(ctx, grown)) : 0;
        benchmark::DoNotOptimize(rings);
        if (grown) GEOSGeom_destroy_r(ctx, grown);
        GEOSGeom_destroy_r(ctx, all);
    }
    state.counters["vertices_in"] = double(vertices);
    state.counters["polygons_out"] = double(rings);
    GEOSBufferParams_destroy_r(ctx, params);
    GEOS_finish_r(ctx);
}

void offsetCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"strokes", "spread", "d100"});
    for (const auto& args : std::vector<std::vector<int64_t>>{
             {1, 0, 1}, {1, 0, 500}, {100, 300, 1}, {100, 300, 500}, {100, 20000, 1}, {100, 20000, 500}})
        b->Args(args);
    b->Unit(benchmark::kMillisecond);
    // A figure offset may share its outlines among threads: the processor time of the whole process counts
    // every one of them, as GEOS's single thread counts its own.
    b->MeasureProcessCPUTime();
}
BENCHMARK(BM_FigureOffset)->Apply(offsetCases);
BENCHMARK(BM_GeosBuffer)->Apply(offsetCases);

}  // namespace

BENCHMARK_MAIN();
