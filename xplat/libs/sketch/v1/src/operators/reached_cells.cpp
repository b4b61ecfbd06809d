/*
 * Reduces a flooded raster to a coarse grid and answers whether boxes and outlines in drawing
 * units meet or keep to its reached cells. The constructor marks the cells and sums them up, and
 * searchIn then adds the unreached pockets that a search must also enter. Both results are kept as
 * prefix sums, so a query maps its box to a cell range and counts the marked cells with four
 * lookups. Doubtful boxes get the cautious answer: admits says yes, allReached and covers say no.
 */
#include "xplat/libs/sketch/v1/src/operators/reached_cells.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace operators {

namespace {

// A ten-thousandth of a pixel: far above the rounding of the mapping, far below anything drawn.
constexpr double kHair = 1e-4;

}  // namespace

ReachedCells::ReachedCells(const unsigned* pixels, int width, int height, int stride, unsigned flooded,
                           const geom::Vector<2, float>& point, float scale)
    : columns_((std::max(width, 0) + kCellPixels - 1) / kCellPixels),
      rows_((std::max(height, 0) + kCellPixels - 1) / kCellPixels),
      half_(double(width) / 2),
      scale_(scale),
      point_(point) {
    // The negated test also catches a NaN scale. Zeroing both counts makes empty() true, which the
    // queries test before they touch the grid.
    if (columns_ == 0 || rows_ == 0 || !(scale > 0)) {
        columns_ = rows_ = 0;
        return;
    }
    // Flooded cells get an array of their own: growing them in place would let a freshly marked
    // neighbour spread again and reach further than one cell.
    std::vector<char> floodedCells(std::size_t(columns_) * rows_, 0);
    for (int y = 0; y < height; ++y) {
        const unsigned* row = pixels + std::ptrdiff_t(y) * stride;
        char* cells = &floodedCells[std::size_t(y / kCellPixels) * columns_];
        for (int x = 0; x < width; ++x)
            if (row[x] == flooded) cells[x / kCellPixels] = 1;
    }
    reached_.assign(floodedCells.size(), 0);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            if (!floodedCells[std::size_t(r) * columns_ + c]) continue;
            for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, rows_ - 1); ++rr)
                for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, columns_ - 1); ++cc)
                    reached_[std::size_t(rr) * columns_ + cc] = 1;
        }
    reachedSums_ = prefixSums(reached_, columns_, rows_);
}

// The extra first row and column stay 0, so neither the sums nor the lookups need a special case
// at the edges.
std::vector<int> ReachedCells::prefixSums(const std::vector<char>& cells, int columns, int rows) {
    // sums[(r + 1) * (columns + 1) + (c + 1)]: the cells in rows 0..r and columns 0..c.
    std::vector<int> sums(std::size_t(columns + 1) * (rows + 1), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sums[std::size_t(r + 1) * (columns + 1) + (c + 1)] = cells[std::size_t(r) * columns + c] +
                                                                 sums[std::size_t(r) * (columns + 1) + (c + 1)] +
                                                                 sums[std::size_t(r + 1) * (columns + 1) + c] -
                                                                 sums[std::size_t(r) * (columns + 1) + c];
    return sums;
}

int ReachedCells::count(const std::vector<int>& sums, const Range& g) const {
    const auto at = [&](int r, int c) { return sums[std::size_t(r) * (columns_ + 1) + c]; };
    // Takes the sum up to the far corner, removes the rows above and the columns to the left, and
    // adds back their overlap, which was removed twice. For columns 1 to 2 the column indexes are
    // 3 and 1.
    return at(g.r1 + 1, g.c1 + 1) - at(g.r0, g.c1 + 1) - at(g.r1 + 1, g.c0) + at(g.r0, g.c0);
}

bool ReachedCells::cellsOf(const geom::Box<float>& bounds, Range& range) const {
    if (empty() || bounds.isEmpty()) return false;
    const double u0 = half_ + scale_ * (double(bounds.x0) - point_[0]);
    const double u1 = half_ + scale_ * (double(bounds.x1) - point_[0]);
    // Rows run against y, so the upper bound y1 gives the first row and y0 the last.
    const double v0 = half_ - scale_ * (double(bounds.y1) - point_[1]);
    const double v1 = half_ - scale_ * (double(bounds.y0) - point_[1]);
    // With half_ 512, scale 2 and the point at x = 10, bounds from 10 to 14 map to pixels 512 to
    // 520. The hair turns cells 64 and 65 into 63 to 65, so the cell that is only touched on the
    // left counts too.
    const double c0 = std::floor((u0 - kHair) / kCellPixels), c1 = std::floor((u1 + kHair) / kCellPixels);
    const double r0 = std::floor((v0 - kHair) / kCellPixels), r1 = std::floor((v1 + kHair) / kCellPixels);
    // Written so that NaN bounds leave the grid too.
    if (!(c0 >= 0 && r0 >= 0 && c1 < columns_ && r1 < rows_)) return false;
    range = {int(c0), int(c1), int(r0), int(r1)};
    return true;
}

void ReachedCells::searchIn(const geom::Box<float>& box) {
    if (empty()) return;
    // Unreached cells connected to a place outside the box lie outside any area the box holds; the
    // rest could lie inside one and must be entered.
    std::vector<char> outside(reached_.size(), 0);
    // Taken from the back, so the walk goes depth first; the order does not affect which cells are
    // found.
    std::vector<int> queue;
    // The inverse of the mapping in cellsOf, without the hair. A row's top edge is its larger y,
    // hence y1 comes from r and y0 from r + 1.
    const auto cellBox = [&](int c, int r) {
        const double x0 = point_[0] + (double(c) * kCellPixels - half_) / scale_;
        const double x1 = point_[0] + (double(c + 1) * kCellPixels - half_) / scale_;
        const double y1 = point_[1] - (double(r) * kCellPixels - half_) / scale_;
        const double y0 = point_[1] - (double(r + 1) * kCellPixels - half_) / scale_;
        return geom::Box<double>(x0, x1, y0, y1);
    };
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::size_t k = std::size_t(r) * columns_ + c;
            if (reached_[k]) continue;
            const geom::Box<double> b = cellBox(c, r);
            const bool border = r == 0 || c == 0 || r == rows_ - 1 || c == columns_ - 1;
            const bool inBox = b.x0 >= box.x0 && b.x1 <= box.x1 && b.y0 >= box.y0 && b.y1 <= box.y1;
            // Cells on the grid's border and those not wholly inside the box start the walk, since
            // they touch or contain places outside.
            if (border || !inBox) {
                outside[k] = 1;
                queue.push_back(int(k));
            }
        }
    while (!queue.empty()) {
        const int k = queue.back();
        queue.pop_back();
        const int r = k / columns_, c = k % columns_;
        const auto visit = [&](int rr, int cc) {
            if (rr < 0 || cc < 0 || rr >= rows_ || cc >= columns_) return;
            const std::size_t n = std::size_t(rr) * columns_ + cc;
            if (reached_[n] || outside[n]) return;
            // Marking on entry rather than on removal queues each cell at most once.
            outside[n] = 1;
            queue.push_back(int(n));
        };
        visit(r - 1, c);
        visit(r + 1, c);
        visit(r, c - 1);
        visit(r, c + 1);
    }
    std::vector<char> entered(reached_.size());
    // What the walk never found is cut off by reached cells: a single unreached cell ringed by
    // reached ones, well inside the box, must be entered.
    for (std::size_t k = 0; k < entered.size(); ++k) entered[k] = reached_[k] || !outside[k];
    enteredSums_ = prefixSums(entered, columns_, rows_);
}

bool ReachedCells::admits(const geom::Box<float>& bounds) const {
    Range range;
    // Before searchIn has run, or for bounds that are empty or leave the grid, nothing can be
    // ruled out, so the figure is admitted.
    if (enteredSums_.empty() || !cellsOf(bounds, range)) return true;
    return count(enteredSums_, range) > 0;
}

bool ReachedCells::allReached(const geom::Box<float>& bounds) const {
    Range g;
    if (!cellsOf(bounds, g)) return false;
    // Every cell of the range is reached exactly when the count equals its area; 3 columns by 2
    // rows need 6.
    return count(reachedSums_, g) == (g.c1 - g.c0 + 1) * (g.r1 - g.r0 + 1);
}

bool ReachedCells::covers(const shapes::Path& path, float margin) const {
    if (empty() || path.empty()) return false;
    // The margin is in drawing units and is added after the box has taken in all the points.
    const auto grownBox = [margin](const shapes::Curve::Point* begin, const shapes::Curve::Point* end) {
        geom::Box<float> b;
        for (const shapes::Curve::Point* p = begin; p != end; ++p) b.add(*p);
        return geom::Box<float>(b.x0 - margin, b.x1 + margin, b.y0 - margin, b.y1 + margin);
    };
    for (const shapes::Curve& curve : path) {
        const std::vector<shapes::Curve::Point>& points = curve.points;
        if (points.empty()) continue;
        // Each segment lies within the box of its control points; the closing side joins the last
        // point to the first.
        const std::size_t step = std::size_t(std::max(curve.degree, 1));
        // Neighbouring segments share a point: with degree 3 and 7 points, the boxes take points 0
        // to 3 and 3 to 6. The clamp on end keeps a short last segment within the array.
        for (std::size_t i = 0; i + 1 < points.size(); i += step) {
            const std::size_t end = std::min(i + step, points.size() - 1) + 1;
            if (!allReached(grownBox(&points[i], points.data() + end))) return false;
        }
        // A curve of a single point skips the loop above, so this is where its box gets tested.
        const shapes::Curve::Point closing[2] = {points.back(), points.front()};
        if (!allReached(grownBox(closing, closing + 2))) return false;
    }
    return true;
}

}  // namespace operators
