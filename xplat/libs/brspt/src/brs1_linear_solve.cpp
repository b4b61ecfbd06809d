/*
 * Solves small dense systems by LU factorisation. decompose overwrites the matrix with both
 * triangular factors and records its row swaps in pivots; backsubstitute needs both, so it must
 * follow a decompose that returned true.
 */
#include "xplat/libs/brspt/src/brs1_linear_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool brs1_linear_solve::decompose(rows_type& a, std::vector<float>& scale, std::vector<int>& pivots, int n) {
    scale.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        float big = 0;
        for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i][j]));
        // Leaves before the matrix is changed; the reciprocal below would divide by zero.
        if (big == 0) return false;
        scale[i] = 1 / big;
    }
    pivots.resize(n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // ">=" hands ties to the later row.
            const float candidate = scale[i] * std::fabs(sum);
            if (candidate >= big) {
                big = candidate;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap(a[imax], a[j]);
            // The scale moves with its row, because later columns still weigh the remaining rows
            // by it.
            std::swap(scale[imax], scale[j]);
        }
        pivots[j] = imax;
        // A zero pivot is replaced so the divisions by it stay defined; such a matrix still
        // returns true.
        if (a[j][j] == 0) a[j][j] = 1e-20f;
        if (j != n - 1) {
            const float inverse = 1 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= inverse;
        }
    }
    return true;
}

void brs1_linear_solve::backsubstitute(const rows_type& a, std::vector<float>& b, const std::vector<int>& pivots,
                                       int n) {
    int first_nonzero = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = pivots[i];
        float sum = b[ip];
        // Applies the recorded swap while substituting forward. The lower factor has an implied
        // diagonal of ones, so this pass needs no division.
        b[ip] = b[i];
        if (first_nonzero >= 0) {
            for (int j = first_nonzero; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0) {
            // Leading zeros of b contribute nothing, so the sums start at the first nonzero entry.
            first_nonzero = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}
