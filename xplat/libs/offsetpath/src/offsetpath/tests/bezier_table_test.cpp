#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "xplat/libs/offsetpath/src/offsetpath/bezier_table.h"
#include "xplat/libs/offsetpath/src/offsetpath/bezier_table_data.h"

namespace offsetpath {
namespace {

using namespace bezier_table;

constexpr double kOne30 = 1073741824.0;
constexpr double kResolution = 1.0 / 65536;

// The coordinate of the cubic (1,0), (u,0), (0,v), (0,1) for direction d: the smallest value of
// By d.x - Bx d.y over the curve, reached where its tangent is parallel to d. Also its partial derivatives.
struct Coordinate {
    double w, du, dv;
};

Coordinate CoordinateOf(double u, double v, LongRealPoint d) {
    auto value = [&](double t) {
        double s = 1 - t;
        return (3 * t * t * s * v + t * t * t) * d.x - (s * s * s + 3 * t * s * s * u) * d.y;
    };
    double best = 1e300, bestT = 0;
    // Dense sampling and a local search: independent of the generator's closed form.
    for (int i = 0; i <= 2000; ++i) {
        double t = i / 2000.0;
        if (value(t) < best) {
            best = value(t);
            bestT = t;
        }
    }
    for (double step = 1.0 / 2000; step > 1e-15; step /= 2)
        for (double t : {bestT - step, bestT + step})
            if (t >= 0 && t <= 1 && value(t) < best) {
                best = value(t);
                bestT = t;
            }
    double t = bestT, s = 1 - t;
    return {best, -d.y * 3 * t * s * s, d.x * 3 * t * t * s};
}

TEST(BezierTable, Directions) {
    LongRealPoint d[3];
    GetTableTangents(d);
    const double r5 = std::sqrt(5.0), h = std::sqrt(2.0) / 2;
    const LongRealPoint expected[3] = {{1 / r5, -2 / r5}, {2 / r5, -1 / r5}, {h, -h}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(d[j].x, expected[j].x, 1e-9);
        EXPECT_NEAR(d[j].y, expected[j].y, 1e-9);
    }
}

TEST(BezierTable, LayoutOfRows) {
    EXPECT_EQ(rows[0].w2, kFirstRowW2);
    int total = 0;
    for (int r = 0; r < kRowCount; ++r) {
        EXPECT_EQ(rows[r].first, total) << r;
        EXPECT_GE(rows[r].count, 1) << r;
        EXPECT_LE(rows[r].count, 12) << r;
        total += rows[r].count;
        // The row's w2 is that of its symmetric cubic u = v = r / 107.
        EXPECT_NEAR(rows[r].w2 / kOne30, std::sqrt(2.0) * (1 + 3.0 * r / 107) / 8, kResolution) << r;
        // Rows lie one row-scale step apart.
        int64_t k = ((int64_t(rows[r].w2 - kFirstRowW2) * kRowScale >> 30) + 0x8000) >> 16;
        EXPECT_EQ(k, r);
        if (rows[r].count > 1) {
            double spacing = 65536.0 / rows[r].entryScale;
            EXPECT_GE(spacing, 0.0005) << r;
            EXPECT_LE(spacing, 0.0055) << r;
        }
    }
    EXPECT_EQ(total, kEntryCount);
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_EQ(rows[107].count, 1);
}

// Every entry reproduces its stored values: its coordinates, its row's w2, its place in the row and the unit
// normal of the surface, all within 2^-16.
TEST(BezierTable, EveryEntryReproducesItsValues) {
    LongRealPoint d[3];
    GetTableTangents(d);
    for (int r = 0; r < kRowCount; ++r) {
        for (int j = 0; j < rows[r].count; ++j) {
            const Entry& e = te[rows[r].first + j];
            double u = e.u / kOne30, v = e.v / kOne30;
            ASSERT_GE(u, 0);
            ASSERT_LE(u, 1);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 1);
            Coordinate c[3];
            for (int k = 0; k < 3; ++k) c[k] = CoordinateOf(u, v, d[k]);
            EXPECT_NEAR(c[0].w, e.w0 / kOne30, kResolution) << "row " << r << " entry " << j;
            EXPECT_NEAR(c[1].w, e.w1 / kOne30, kResolution) << "row " << r << " entry " << j;
            EXPECT_NEAR(c[2].w, rows[r].w2 / kOne30, kResolution) << "row " << r << " entry " << j;
            double gap = j == 0 ? 0.0 : j * 65536.0 / rows[r].entryScale;
            EXPECT_NEAR((e.w1 - e.w0) / kOne30, gap, kResolution) << "row " << r << " entry " << j;
            if (j == 0) {
                EXPECT_EQ(e.u, e.v);
                EXPECT_NEAR(u, r / 107.0, kResolution);
            }
            // The normal from central differences of the surface (the values are exact; the tangent
            // parameter is not needed).
            const double h = 1e-4;
            auto derivative = [&](int k, double au, double av) {
                auto w = [&](double step) { return CoordinateOf(u + step * au, v + step * av, d[k]).w; };
                return (8 * (w(h) - w(-h)) - (w(2 * h) - w(-2 * h))) / (12 * h);
            };
            double du[3], dv[3];
            for (int k = 0; k < 3; ++k) {
                du[k] = derivative(k, 1, 0);
                dv[k] = derivative(k, 0, 1);
            }
            double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2], du[0] * dv[1] - du[1] * dv[0]};
            double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (r == 107 || r == 0) {
                if (r == 0) continue;  // a corner of the square: checked by TellingRows
                // The chord itself: the normal is the limit from inside the square.
                const double h = std::sqrt(2.0) / 2;
                EXPECT_NEAR(e.n0 / kOne30, h, kResolution);
                EXPECT_NEAR(e.n1 / kOne30, h, kResolution);
                EXPECT_NEAR(e.n2 / kOne30, 0, kResolution);
                continue;
            }
            ASSERT_GT(length, 0);
            EXPECT_NEAR(n[0] / length, e.n0 / kOne30, kResolution) << "row " << r << " entry " << j;
            EXPECT_NEAR(n[1] / length, e.n1 / kOne30, kResolution) << "row " << r << " entry " << j;
            EXPECT_NEAR(n[2] / length, e.n2 / kOne30, kResolution) << "row " << r << " entry " << j;
        }
    }
}

TEST(BezierTable, TellingRows) {
    const Entry& first = te[rows[0].first];
    EXPECT_EQ(first.u, 0);
    EXPECT_EQ(first.v, 0);
    EXPECT_NEAR(first.w0 / kOne30, 0.15346, 1e-5);
    EXPECT_NEAR(first.n0 / kOne30, -0.44657, 1e-5);
    EXPECT_NEAR(first.n2 / kOne30, 0.77534, 1e-5);
    const Entry& chord = te[rows[107].first];
    EXPECT_EQ(chord.u, 1 << 30);
    EXPECT_NEAR(chord.w0 / kOne30, 1 / std::sqrt(5.0), 1e-5);
    // Row 1 reaches the edge u = 0.
    const Entry& edge = te[rows[1].first + rows[1].count - 1];
    EXPECT_NEAR(edge.u / kOne30, 0, 1e-3);
    EXPECT_NEAR(edge.v / kOne30, 0.018747, 2e-4);
}

TEST(BezierTable, ExactEntryIsFoundWithoutError) {
    const double w[3] = {0.15346, 0.15346, 0.17678}, m[3] = {1, 1, 1};
    double u = -1, v = -1;
    EXPECT_EQ(LookupBezierCurve(w, m, &u, &v, 0.01), 0.0);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.0);
}

TEST(BezierTable, MirroredQueryExchangesHandles) {
    // An entry off the diagonal, asked for as it is and mirrored.
    const Row& row = rows[20];
    const Entry& e = te[row.first + 3];
    const double w[3] = {e.w0 / kOne30, e.w1 / kOne30, row.w2 / kOne30};
    const double mirrored[3] = {w[1], w[0], w[2]};
    const double m[3] = {10, 10, 10};
    double u, v, mu, mv;
    double error = LookupBezierCurve(w, m, &u, &v, 0.001);
    double mirroredError = LookupBezierCurve(mirrored, m, &mu, &mv, 0.001);
    EXPECT_LE(error, 0.001);
    EXPECT_EQ(error, mirroredError);
    EXPECT_NEAR(u, e.u / kOne30, 1e-9);
    EXPECT_NEAR(v, e.v / kOne30, 1e-9);
    EXPECT_EQ(mu, v);
    EXPECT_EQ(mv, u);
    EXPECT_NE(u, v);
}

TEST(BezierTable, RowsAreClampedAtBothEnds) {
    const double m[3] = {1, 1, 1};
    double u, v;
    const double below[3] = {0.15346, 0.15346, 0.1};
    LookupBezierCurve(below, m, &u, &v, 1.0);
    EXPECT_EQ(u, 0.0);  // row 0
    const double above[3] = {0.44721, 0.44721, 0.9};
    LookupBezierCurve(above, m, &u, &v, 1.0);
    EXPECT_EQ(u, 1.0);  // row 107
    EXPECT_EQ(v, 1.0);
}

TEST(BezierTable, RefinementLandingOnItsStartEndsThere) {
    // A point just off the surface above an entry: the search line meets the entry's tangent plane at the
    // entry itself, so the entry comes back with its own error.
    const Row& row = rows[60];
    const Entry& e = te[row.first + 2];
    const double off = 0.002;
    const double w[3] = {e.w0 / kOne30 + off * e.n0 / kOne30, e.w1 / kOne30 + off * e.n1 / kOne30,
                         row.w2 / kOne30 + off * e.n2 / kOne30};
    const double m[3] = {1, 1, 1};
    double u, v;
    double error = LookupBezierCurve(w, m, &u, &v, 1e-6);
    EXPECT_EQ(u, e.u / kOne30);
    EXPECT_EQ(v, e.v / kOne30);
    double expected = 0;
    for (double n : {e.n0, e.n1, e.n2}) expected = std::max(expected, std::fabs(off * n / kOne30));
    EXPECT_NEAR(error, expected, 2 * kResolution);
}

// Cubics of known handles, described by their coordinates, are found again: the lookup's error bounds the
// distance of the tangent lines, and the refinement finds the entry nearest the wanted point.
TEST(BezierTable, RoundTripOfKnownCubics) {
    LongRealPoint d[3];
    GetTableTangents(d);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> handle(0.05, 0.95);
    int close = 0;
    const int trials = 200;
    for (int i = 0; i < trials; ++i) {
        double u0 = handle(random), v0 = handle(random);
        double w[3];
        for (int k = 0; k < 3; ++k) w[k] = CoordinateOf(u0, v0, d[k]).w;
        const double m[3] = {1, 1, 1};
        double u, v;
        double error = LookupBezierCurve(w, m, &u, &v, 1e-6);
        // The reported error is that of the returned entry.
        double actual = 0;
        for (int k = 0; k < 3; ++k) actual = std::max(actual, std::fabs(CoordinateOf(u, v, d[k]).w - w[k]));
        EXPECT_NEAR(error, actual, 3 * kResolution) << u0 << " " << v0;
        if (error < 0.01) ++close;
    }
    // Away from the fold of the surface nearly every shape has a close entry.
    EXPECT_GT(close, trials * 3 / 4);
}

}  // namespace
}  // namespace offsetpath
