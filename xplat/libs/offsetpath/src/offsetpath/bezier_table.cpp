/*
 * Searches the table for a handle shape whose tangent-line positions lie close to the wanted ones.
 * The lookup converts its inputs to fixed point, jumps to a row and entry by scaling, and weighs
 * the remaining differences into a distance. While that distance exceeds the tolerance, it
 * predicts a better position from the current entry's tangent plane and jumps again, stopping when
 * a jump brings no gain.
 */
#include "xplat/libs/offsetpath/src/offsetpath/bezier_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "xplat/libs/offsetpath/src/offsetpath/bezier_table_data.h"

namespace offsetpath {

namespace {

using namespace bezier_table;
using Wide = __int128;

constexpr double kOne30 = 1073741824.0;
constexpr double kOne16 = 65536.0;
// Far beyond any table coordinate, small enough that fixed-point products stay inside 64 bits.
constexpr int64_t kCoordinateLimit = int64_t(1) << 40;

int64_t Saturate(Wide x) {
    return static_cast<int64_t>(std::clamp<Wide>(x, -kCoordinateLimit, kCoordinateLimit));
}

// Product of two fixed-point values, one of them in units of 2^-30.
Wide Mul30(Wide a, Wide b) { return (a * b) >> 30; }

// Adding half a unit before the flooring shift rounds to nearest: 0x18000, which is 1.5, gives 2,
// and -0x8000, which is -0.5, gives 0.
int64_t RoundIndex(Wide x) { return static_cast<int64_t>((x + 0x8000) >> 16); }

struct Pick {
    int row = 0;
    int index = 0;  // within the row
    bool mirrored = false;

    bool operator==(const Pick& o) const { return row == o.row && index == o.index && mirrored == o.mirrored; }
    const Entry& entry() const { return te[rows[row].first + index]; }
    int64_t w0() const { return mirrored ? entry().w1 : entry().w0; }
    int64_t w1() const { return mirrored ? entry().w0 : entry().w1; }
    int64_t w2() const { return rows[row].w2; }
    int64_t n0() const { return mirrored ? entry().n1 : entry().n0; }
    int64_t n1() const { return mirrored ? entry().n0 : entry().n1; }
    int64_t n2() const { return entry().n2; }
};

Pick Locate(const int64_t W[3]) {
    Pick pick;
    // Treats rows as evenly spaced in w2, so the scaled distance from the first row is the row
    // number in units of 2^-16. Positions off either end are clamped to the end row.
    int64_t k = RoundIndex(Mul30(Wide(W[2]) - kFirstRowW2, kRowScale));
    pick.row = static_cast<int>(std::clamp<int64_t>(k, 0, kRowCount - 1));
    const Row& row = rows[pick.row];
    int64_t j = RoundIndex(Mul30(Wide(W[1]) - W[0], row.entryScale));
    // A negative difference asks for the mirror case. The accessors of Pick then exchange the
    // stored pairs, so later steps need not know about it.
    pick.mirrored = j < 0;
    pick.index = static_cast<int>(std::min<int64_t>(std::llabs(j), row.count - 1));
    return pick;
}

int64_t ErrorOf(const Pick& p, const int64_t W[3], const int64_t M[3]) {
    Wide d[3] = {Wide(W[0]) - p.w0(), Wide(W[1]) - p.w1(), Wide(W[2]) - p.w2()};
    Wide worst = 0;
    for (int j = 0; j < 3; ++j) {
        Wide product = Wide(M[j]) * d[j];
        if (product < 0) product = -product;
        // Sizes are in units of 2^-16 and differences in 2^-30, so dropping 30 bits leaves a
        // distance in 2^-16, directly comparable with the tolerance T.
        worst = std::max(worst, product >> 30);
    }
    return static_cast<int64_t>(std::min<Wide>(worst, INT64_MAX));
}

double Finish(const Pick& p, int64_t error, double* u, double* v) {
    const Entry& e = p.entry();
    *u = (p.mirrored ? e.v : e.u) / kOne30;
    *v = (p.mirrored ? e.u : e.v) / kOne30;
    return error / kOne16;
}

}  // namespace

void GetTableTangents(LongRealPoint out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = {kDirectionWords[2 * j + 1] / kOne30, -kDirectionWords[2 * j] / kOne30};
}

double LookupBezierCurve(const double w[3], const double m[3], double* u, double* v, double tol) {
    int64_t W[3], M[3];
    for (int j = 0; j < 3; ++j) {
        W[j] = Saturate(static_cast<Wide>(std::clamp(w[j], -1e3, 1e3) * kOne30));
        M[j] = static_cast<int64_t>(std::clamp(m[j], 0.0, 1e12) * kOne16);
    }
    int64_t T = static_cast<int64_t>(std::clamp(tol, 0.0, 1e12) * kOne16);

    Pick current = Locate(W);
    int64_t currentError = ErrorOf(current, W, M);
    if (currentError <= T) return Finish(current, currentError, u, v);

    // Refine along the direction that changes the three weighted differences by equal amounts.
    int64_t mmin = std::min({M[0], M[1], M[2]});
    // Each step is inversely proportional to its size, so M[j] * s[j] is the same for all three:
    // sizes 1, 2 and 4 give steps 1, 1/2 and 1/4. A zero size equals the minimum and takes the
    // first branch, which keeps it out of the division.
    int64_t s[3];
    for (int j = 0; j < 3; ++j)
        s[j] = M[j] == mmin ? (int64_t(1) << 30) : static_cast<int64_t>((Wide(mmin) << 30) / M[j]);
    for (;;) {
        Wide dW[3] = {Wide(W[0]) - current.w0(), Wide(W[1]) - current.w1(), Wide(W[2]) - current.w2()};
        Wide num = Mul30(current.n0(), dW[0]) + Mul30(current.n1(), dW[1]) + Mul30(current.n2(), dW[2]);
        // Solves for the point W - lambda * (s0, s1, -s2) lying on the plane through the current
        // entry with normal n: lambda is n . dW over n . (s0, s1, -s2).
        Wide den = Mul30(current.n0(), s[0]) + Mul30(current.n1(), s[1]) - Mul30(current.n2(), s[2]);
        if (den < 0) {
            num = -num;
            den = -den;
        }
        // The search line runs along the tangent plane: no better prediction than the current entry.
        if (den < 1) return Finish(current, currentError, u, v);
        Wide lambda = (num << 30) / den;
        lambda = std::clamp<Wide>(lambda, -kCoordinateLimit, kCoordinateLimit);
        int64_t predicted[3] = {Saturate(Wide(W[0]) - Mul30(lambda, s[0])), Saturate(Wide(W[1]) - Mul30(lambda, s[1])),
                                Saturate(Wide(W[2]) + Mul30(lambda, s[2]))};
        Pick next = Locate(predicted);
        if (next == current) return Finish(current, currentError, u, v);
        int64_t nextError = ErrorOf(next, W, M);
        if (nextError <= T) return Finish(next, nextError, u, v);
        // Going on only when the error strictly falls means no entry is visited twice, so the loop
        // must end.
        if (nextError >= currentError) return Finish(current, currentError, u, v);
        current = next;
        currentError = nextError;
    }
}

}  // namespace offsetpath
