#pragma once

#include <vector>

// Dense LU solver for the small normal-equation systems of the fitter.
class brs1_linear_solve {
public:
    using rows_type = std::vector<std::vector<float>>;

    // Crout decomposition with implicit partial pivoting, in place. Returns false for a matrix
    // with a row of zeros (pivots are then left untouched).
    static bool decompose(rows_type& rows, std::vector<float>& scale, std::vector<int>& pivots, int n);

    // Solves rows * x = b with a decomposition from decompose; b holds x afterwards.
    static void backsubstitute(const rows_type& rows, std::vector<float>& b, const std::vector<int>& pivots, int n);
};
