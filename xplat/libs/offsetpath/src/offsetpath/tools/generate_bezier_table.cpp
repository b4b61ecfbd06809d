// Writes bezier_table_data.cpp: the table of cubic handle shapes that LookupBezierCurve searches.
//
// The frame: apex A at the origin, e1 = Q0 - A = (1, 0), e2 = Q3 - A = (0, 1). The cubic (u, v) has control
// points (1, 0), (u, 0), (0, v), (0, 1). Its coordinate for a direction d is the position of its tangent
// line parallel to d, w = -(B(t*) cross d), which is the smallest value of By d.x - Bx d.y over the curve.
// Row r holds the cubics whose w2 equals that of the symmetric cubic u = v = r / 107; entry j of a row has
// w1 - w0 = j * 2^16 / (the row's entry scale). Each entry is solved from those two conditions by Newton's
// method, continuing from its neighbour nearer the diagonal.
//
// Usage: generate_bezier_table <output.cpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRows = 108;
constexpr int kWantedEntries = 605;
constexpr int kMaxPerRow = 12;
constexpr double kOne30 = 1073741824.0;  // 2^30
constexpr double kOne16 = 65536.0;       // 2^16
// Rows whose only entry is their symmetric cubic.
constexpr int kSingleRows[] = {0, 36, 105, 106, 107};
// How far from the diagonal the other rows reach: the edge u = 0, or the larger handle at this fraction.
constexpr double kHandleEdge = 0.99;
// Rows that reach less far than this keep only their symmetric cubic.
constexpr double kMinSpacing = 0.0005;

struct Dir { double x, y; };
const double kR5 = std::sqrt(5.0);
const Dir kDirs[3] = {{1 / kR5, -2 / kR5}, {2 / kR5, -1 / kR5}, {std::sqrt(2.0) / 2, -std::sqrt(2.0) / 2}};

struct Surface {
    double w[3];
    double du[3], dv[3];  // partial derivatives of w by u and by v
};

// Position of the tangent line of the cubic (u, v) parallel to d, with its derivatives. The tangent point is
// a critical point of the support function, so the derivatives are those of B at a fixed parameter.
void Coordinate(double u, double v, Dir d, double& w, double& du, double& dv) {
    auto value = [&](double t) {
        double s = 1 - t;
        double bx = s * s * s + 3 * t * s * s * u;
        double by = 3 * t * t * s * v + t * t * t;
        return by * d.x - bx * d.y;
    };
    // f'(t) / 3 in Bernstein form over the derivative's control vectors a0, a1, a2.
    auto lin = [&](double ax, double ay) { return ay * d.x - ax * d.y; };
    double c0 = lin(u - 1, 0), c1 = lin(-u, v), c2 = lin(0, 1 - v);
    double a = c0 - 2 * c1 + c2, b = 2 * (c1 - c0), c = c0;
    std::vector<double> candidates = {0.0, 1.0};
    if (std::fabs(a) < 1e-300) {
        if (b != 0) candidates.push_back(-c / b);
    } else {
        double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
            if (q != 0) candidates.push_back(c / q);
            candidates.push_back(q / a);
        }
    }
    double best = 1e300, bestT = 0;
    for (double t : candidates) {
        if (!(t >= 0 && t <= 1)) continue;
        double f = value(t);
        if (f < best) { best = f; bestT = t; }
    }
    double t = bestT, s = 1 - t;
    w = best;
    du = -d.y * 3 * t * s * s;
    dv = d.x * 3 * t * t * s;
}

Surface Evaluate(double u, double v) {
    Surface s;
    for (int j = 0; j < 3; ++j) Coordinate(u, v, kDirs[j], s.w[j], s.du[j], s.dv[j]);
    return s;
}

void Normal(double u, double v, double n[3]) {
    Surface s = Evaluate(u, v);
    n[0] = s.du[1] * s.dv[2] - s.du[2] * s.dv[1];
    n[1] = s.du[2] * s.dv[0] - s.du[0] * s.dv[2];
    n[2] = s.du[0] * s.dv[1] - s.du[1] * s.dv[0];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len < 1e-9) {
        // The chord u = v = 1 has no tangent point inside; take the limit from just below it.
        Normal(u - 1e-6, v - 1e-6, n);
        return;
    }
    for (int i = 0; i < 3; ++i) n[i] /= len;
}

double RowW2(int r) { return std::sqrt(2.0) * (1 + 3.0 * r / 107) / 8; }

// Newton's method on (w2 - wantedW2, w1 - w0 - wantedGap) from (u, v).
bool Solve(double wantedW2, double wantedGap, double& u, double& v) {
    for (int it = 0; it < 100; ++it) {
        Surface s = Evaluate(u, v);
        double f1 = s.w[2] - wantedW2, f2 = s.w[1] - s.w[0] - wantedGap;
        if (std::fabs(f1) < 1e-15 && std::fabs(f2) < 1e-15) return true;
        double j11 = s.du[2], j12 = s.dv[2];
        double j21 = s.du[1] - s.du[0], j22 = s.dv[1] - s.dv[0];
        double det = j11 * j22 - j12 * j21;
        if (std::fabs(det) < 1e-300) return false;
        double du = (f1 * j22 - f2 * j12) / det, dv = (j11 * f2 - j21 * f1) / det;
        u -= du;
        v -= dv;
    }
    Surface s = Evaluate(u, v);
    return std::fabs(s.w[2] - wantedW2) < 1e-12 && std::fabs(s.w[1] - s.w[0] - wantedGap) < 1e-12;
}

// Solves the free handle of the row (w2 fixed) when the other handle is given: the free one is u when
// `freeIsU`, else v. False when no value in [0, 1] fits.
bool SolveFree(double wantedW2, bool freeIsU, double fixed, double& free) {
    auto f = [&](double x) { return (freeIsU ? Evaluate(x, fixed) : Evaluate(fixed, x)).w[2] - wantedW2; };
    double lo = 0, hi = 1, flo = f(lo), fhi = f(hi);
    if ((flo > 0) == (fhi > 0)) return false;
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2, fm = f(mid);
        if ((fm > 0) == (flo > 0)) { lo = mid; flo = fm; } else { hi = mid; }
    }
    free = (lo + hi) / 2;
    return true;
}

// Which way a row leaves the diagonal with w1 > w0, and how far: one handle grows (v in low rows, u in high
// rows) while the other follows the row, until the other reaches 0, the growing one reaches the edge, or
// the gap stops growing. `growV` tells which handle grows; the result is the largest gap, 0 for none.
double RowReach(int r, bool& growV) {
    double w2 = RowW2(r), sym = r / 107.0;
    double reaches[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        bool freeIsU = way == 0;  // way 0: v grows and u follows; way 1: u grows and v follows
        double best = 0;
        for (double x = sym + 1e-4; x <= kHandleEdge; x += 1e-4) {
            double y;
            if (!SolveFree(w2, freeIsU, x, y)) break;
            Surface s = freeIsU ? Evaluate(y, x) : Evaluate(x, y);
            double gap = s.w[1] - s.w[0];
            if (gap < best) break;
            best = gap;
        }
        reaches[way] = best;
    }
    growV = reaches[0] >= reaches[1];
    return std::max(reaches[0], reaches[1]);
}

int32_t Fixed30(double x) { return static_cast<int32_t>(std::llround(x * kOne30)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    std::vector<double> reach(kRows, 0.0);
    std::vector<bool> single(kRows, false), growV(kRows, true);
    for (int r : kSingleRows) single[r] = true;
    for (int r = 0; r < kRows; ++r) {
        bool grow = true;
        if (!single[r]) reach[r] = RowReach(r, grow);
        growV[r] = grow;
        if (reach[r] < kMinSpacing) single[r] = true;
    }

    // Entry counts: spacing no wider than `step`, with `step` chosen so that the rows hold the wanted total;
    // the last few entries go to (or come from) the rows with the widest (narrowest) spacing.
    auto countsFor = [&](double step) {
        std::vector<int> counts(kRows, 1);
        for (int r = 0; r < kRows; ++r)
            if (!single[r] && reach[r] > 0) counts[r] = std::min(kMaxPerRow, 1 + static_cast<int>(std::ceil(reach[r] / step)));
        return counts;
    };
    auto total = [](const std::vector<int>& c) { int n = 0; for (int x : c) n += x; return n; };
    double lo = 1e-4, hi = 0.05;
    for (int i = 0; i < 100; ++i) {
        double mid = (lo + hi) / 2;
        if (total(countsFor(mid)) > kWantedEntries) lo = mid; else hi = mid;
    }
    std::vector<int> counts = countsFor(hi);
    auto spacing = [&](int r) { return counts[r] > 1 ? reach[r] / (counts[r] - 1) : 0.0; };
    while (total(counts) < kWantedEntries) {
        int pick = -1;
        for (int r = 0; r < kRows; ++r)
            if (counts[r] > 1 && counts[r] < kMaxPerRow && (pick < 0 || spacing(r) > spacing(pick))) pick = r;
        if (pick < 0) throw std::runtime_error("cannot reach the wanted number of entries");
        ++counts[pick];
    }
    while (total(counts) > kWantedEntries) {
        int pick = -1;
        for (int r = 0; r < kRows; ++r)
            if (counts[r] > 2 && (pick < 0 || spacing(r) < spacing(pick))) pick = r;
        if (pick < 0) throw std::runtime_error("cannot reach the wanted number of entries");
        --counts[pick];
    }

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/generate_bezier_table.cpp; do not edit.\n"
                 "// Each entry: u, v, w0, w1, N0, N1, N2 in units of 2^-30.\n\n"
                 "#include \"xplat/libs/offsetpath/src/offsetpath/bezier_table_data.h\"\n\n"
                 "namespace offsetpath::bezier_table {\n\n"
                 "const Entry te[kEntryCount] = {\n");
    std::vector<int32_t> rowFirst, rowScale, rowW2;
    int index = 0;
    for (int r = 0; r < kRows; ++r) {
        double w2 = RowW2(r), sym = r / 107.0;
        int32_t scale = 0;
        if (counts[r] > 1) scale = static_cast<int32_t>(std::ceil(kOne16 * (counts[r] - 1) / reach[r]));
        rowFirst.push_back(index);
        rowScale.push_back(scale);
        rowW2.push_back(Fixed30(w2));
        double u = sym, v = sym;
        std::fprintf(out, "    // row %d\n", r);
        for (int j = 0; j < counts[r]; ++j) {
            double gap = j == 0 ? 0.0 : j * kOne16 / scale;
            if (j > 0) {
                // Start a little off the diagonal: the diagonal is a fold of the surface's mirror symmetry.
                if (j == 1) {
                    double side = growV[r] ? 1e-3 : -1e-3;
                    u = sym - side;
                    v = sym + side;
                }
                if (!Solve(w2, gap, u, v)) throw std::runtime_error("an entry did not converge");
            }
            if (u < -1e-12 || v < -1e-12 || u > 1 + 1e-12 || v > 1 + 1e-12) throw std::runtime_error("an entry lies outside the square");
            u = std::clamp(u, 0.0, 1.0);
            v = std::clamp(v, 0.0, 1.0);
            // The stored values are those of the stored (rounded) handles.
            double su = Fixed30(u) / kOne30, sv = Fixed30(v) / kOne30;
            Surface s = Evaluate(su, sv);
            double n[3];
            Normal(su, sv, n);
            std::fprintf(out, "    {%d, %d, %d, %d, %d, %d, %d},\n", Fixed30(u), Fixed30(v), Fixed30(s.w[0]),
                         Fixed30(s.w[1]), Fixed30(n[0]), Fixed30(n[1]), Fixed30(n[2]));
            ++index;
        }
    }
    std::fprintf(out, "};\n\nconst Row rows[kRowCount] = {\n");
    for (int r = 0; r < kRows; ++r)
        std::fprintf(out, "    {%d, %d, %d, %d},\n", rowFirst[r], counts[r], rowScale[r], rowW2[r]);
    std::fprintf(out, "};\n\n}  // namespace offsetpath::bezier_table\n");
    std::fclose(out);
    if (index != kWantedEntries) {
        std::fprintf(stderr, "wrote %d entries\n", index);
        return 1;
    }
    return 0;
}
