#pragma once
// One eraser applied to many figures at once. Each figure gets a planar map of its own, and the
// planar map keeps its counters per thread, so the figures can be cut on several threads and each
// comes out exactly as applying the eraser to it alone would make it.

#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"

namespace shapes {

// What the eraser did to one figure: whether it touched it, and then all that remains of it.
struct ErasedFigure {
    bool hit = false;
    std::vector<Figure> remaining;
};

// Results in the order of `targets`; `threads` 1 does all on the calling thread. When a figure
// throws, the first failure is rethrown once every thread has stopped.
std::vector<ErasedFigure> eraseEach(const FigureEraser& eraser, const std::vector<Figure>& targets,
                                    unsigned threads);

// How many threads an eraser uses: the processors, at most four.
unsigned eraserThreads();

}  // namespace shapes
