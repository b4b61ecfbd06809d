#pragma once
// Where the raster estimate's flooded area lies, as a grid of square cells over the raster: a cell is
// reached when a flooded pixel lies in it or in one of its eight neighbours. An exact pass may leave out
// the figures that lie wholly in cells no area can reach, as long as the area it finds keeps to the
// reached cells: a figure left out then lies apart from the area's outline, and outside it, since every
// unreached cell it meets connects through unreached cells to a place outside the search box.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"
#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace operators {

class ReachedCells {
public:
    // Pixels of a side of a cell.
    static constexpr int kCellPixels = 8;

    // Reaches nothing: every figure is admitted and no outline is covered.
    ReachedCells() = default;
    // `pixels` (`stride` words a row) holds the flooded area as words equal to `flooded`. Drawing point p
    // lies at column half + scale * (p.x - point.x) and row half - scale * (p.y - point.y), half being
    // width / 2: rows run against the drawing's y axis.
    ReachedCells(const unsigned* pixels, int width, int height, int stride, unsigned flooded,
                 const geom::Vector<2, float>& point, float scale);

    bool empty() const { return columns_ == 0; }

    // Settles which unreached cells a search in `box` must still enter: those cut off from every place
    // outside the box by reached cells, since an area could hold them whole.
    void searchIn(const geom::Box<float>& box);
    // Whether a figure with these bounds must be entered: it leaves the grid, or meets a reached cell or
    // one the search must enter. Touching counts as meeting.
    bool admits(const geom::Box<float>& bounds) const;
    // Whether the closed path, with everything within `margin` of it, keeps to reached cells.
    bool covers(const shapes::Path& path, float margin) const;

private:
    struct Range {
        int c0, c1, r0, r1;  // cells, inclusive; rows from the raster's top
    };
    // The cells that bounds meet, a hair wider so that rounding never loses one it touches; false when the
    // bounds leave the grid.
    bool cellsOf(const geom::Box<float>& bounds, Range& range) const;
    int count(const std::vector<int>& sums, const Range& range) const;
    bool allReached(const geom::Box<float>& bounds) const;
    static std::vector<int> prefixSums(const std::vector<char>& cells, int columns, int rows);

    int columns_ = 0, rows_ = 0;
    double half_ = 0, scale_ = 1;
    geom::Vector<2, float> point_{0.0f, 0.0f};
    std::vector<char> reached_;
    std::vector<int> reachedSums_;
    std::vector<int> enteredSums_;  // reached cells and those the search must enter
};

// The visible graphics whose bounds meet the box and that the reached cells admit.
class DFIsVisibleInReach : public graphics::DFIsVisibleInBox {
public:
    DFIsVisibleInReach(const geom::Box<float>& box, const ReachedCells& cells)
        : DFIsVisibleInBox(box, 0), cells_(cells) {}

protected:
    bool admits(const geom::Box<float>& mapped) const override { return cells_.admits(mapped); }

private:
    const ReachedCells& cells_;
};

}  // namespace operators
