#pragma once
// A span-stack seed fill over 32-bit pixel words, used to estimate the area under a point from a
// rendered raster. Two pixels belong to one area only when their whole words are equal. The stack
// holds spans, never single pixels, so a large area costs little memory.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"

namespace operators {

// A view of pixels it does not own.
class RasterFloodFill32 {
public:
    class Stack {
    public:
        struct Segment {
            int row;            // the row to scan next
            int left;           // first column of the span inherited from the neighbouring row
            int right;          // last column of that span (inclusive)
            int direction;      // +1 or -1: the step from the row that produced the span to this row
            unsigned* pixel;    // the word at (left, row)
        };

        Stack(int height, int stride) : height_(height), stride_(stride) {}

        // Records the span for row + direction when that row exists; `pixel` is the word at (left, row).
        void push(int row, int left, int right, int direction, unsigned* pixel);
        // Records a span as it is, for the seed's own row.
        void record(const Segment& segment);
        bool empty() const { return segments_.empty(); }
        Segment pop();

    private:
        std::vector<Segment> segments_;
        int height_;
        int stride_;
    };

    // `width` pixels per row may be filled; `stride` words lie from one row to the next.
    RasterFloodFill32(unsigned* pixels, int width, int height, int stride)
        : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

    // Replaces every pixel 4-connected to (x, y) whose word equals the word at (x, y) by `value`,
    // and returns the bounds of that area in pixels, x1 and y1 one past the last column and row.
    // A seed outside the raster fills nothing and gives the empty box.
    geom::Box<float> fill(int x, int y, int value);

private:
    template <class Cells>
    geom::Box<float> fillWith(Cells& cells, int x, int y);

    unsigned* pixels_;
    int width_;
    int height_;
    int stride_;
};

}  // namespace operators
