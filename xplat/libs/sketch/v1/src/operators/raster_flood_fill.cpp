#include "xplat/libs/sketch/v1/src/operators/raster_flood_fill.h"

#include <algorithm>
#include <cstddef>

namespace operators {

namespace {

// Taken pixels get the new value; a pixel is free while it still holds the old one.
struct RewrittenCells {
    unsigned old;
    unsigned value;
    bool matches(const unsigned* p) const { return *p == old; }
    void take(unsigned* p) const { *p = value; }
};

// When the new value equals the old one, rewriting a pixel does not mark it as done and the scans
// would find it again forever; a separate mask remembers the pixels taken instead.
struct MaskedCells {
    unsigned old;
    const unsigned* origin;
    std::vector<unsigned char> taken;
    bool matches(const unsigned* p) const { return *p == old && !taken[std::size_t(p - origin)]; }
    void take(unsigned* p) { taken[std::size_t(p - origin)] = 1; }
};

}  // namespace

void RasterFloodFill32::Stack::push(int row, int left, int right, int direction, unsigned* pixel) {
    const int next = row + direction;
    if (next < 0 || next >= height_) return;
    segments_.push_back(Segment{next, left, right, direction, pixel + std::ptrdiff_t(direction) * stride_});
}

void RasterFloodFill32::Stack::record(const Segment& segment) { segments_.push_back(segment); }

RasterFloodFill32::Stack::Segment RasterFloodFill32::Stack::pop() {
    Segment s = segments_.back();
    segments_.pop_back();
    return s;
}

geom::Box<float> RasterFloodFill32::fill(int x, int y, int value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return geom::Box<float>();
    const unsigned old = pixels_[std::ptrdiff_t(y) * stride_ + x];
    if (old != unsigned(value)) {
        RewrittenCells cells{old, unsigned(value)};
        return fillWith(cells, x, y);
    }
    MaskedCells cells{old, pixels_, std::vector<unsigned char>(std::size_t(height_ - 1) * stride_ + width_)};
    return fillWith(cells, x, y);
}

template <class Cells>
geom::Box<float> RasterFloodFill32::fillWith(Cells& cells, int x, int y) {
    int bx0 = x, bx1 = x + 1, by0 = y, by1 = y + 1;
    Stack stack(height_, stride_);
    unsigned* seed = pixels_ + std::ptrdiff_t(y) * stride_ + x;
    // The entry for the row below first, then the seed's own row (as if it came from the row below
    // it), which is therefore scanned first.
    stack.push(y, x, x, +1, seed);
    stack.record(Stack::Segment{y, x, x, -1, seed});

    while (!stack.empty()) {
        const Stack::Segment s = stack.pop();
        unsigned* row = s.pixel - s.left;
        bool wrote = false;

        int col = s.left;
        while (col >= 0 && cells.matches(row + col)) {
            cells.take(row + col);
            wrote = true;
            --col;
        }
        int position = s.left;
        int start = col + 1;
        bool filling = col < s.left;
        if (filling) {
            if (start < s.left) {
                stack.push(s.row, start, s.left - 1, -s.direction, row + start);
                bx0 = std::min(bx0, start);
            }
            position = s.left + 1;
        }
        for (;;) {
            if (filling) {
                while (position < width_ && cells.matches(row + position)) {
                    cells.take(row + position);
                    wrote = true;
                    ++position;
                }
                stack.push(s.row, start, position - 1, s.direction, row + start);
                if (position > s.right + 1) {
                    stack.push(s.row, s.right + 1, position - 1, -s.direction, row + s.right + 1);
                    bx1 = std::max(bx1, position);
                }
            }
            filling = false;
            while (position < s.right) {
                ++position;
                if (cells.matches(row + position)) {
                    start = position;
                    filling = true;
                    break;
                }
            }
            if (!filling) break;
        }
        if (wrote) {
            by0 = std::min(by0, s.row);
            by1 = std::max(by1, s.row + 1);
        }
    }
    return geom::Box<float>(float(bx0), float(bx1), float(by0), float(by1));
}

}  // namespace operators
