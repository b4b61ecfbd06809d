#pragma once
// Erasers applied to many figures at once. Each figure gets a planar map of its own, and the
// planar map keeps its counters per thread, so the figures can be cut on several threads and each
// comes out exactly as applying its eraser to it alone would make it.

#include <functional>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"

namespace shapes {

// What an eraser did to one figure: whether it touched it, and then all that remains of it; or
// that its planar map could not tell (the figure is then untouched, not known to be missed).
struct ErasedFigure {
    bool hit = false;
    bool failed = false;
    std::vector<Figure> remaining;
};

// One figure and the eraser that cuts it. Both must outlive the batch, and no two jobs may share
// a target.
struct EraseJob {
    const FigureEraser* eraser;
    const Figure* target;
};

// Remaining pieces smaller than these are left out, as Figure::VectorOutputVisitor leaves them out.
struct PieceFilter {
    float minArea = 0;
    float minFillRatio = 0;
};

// Results in the order of `jobs`; `threads` 1 does all on the calling thread. `beforeEachOnCaller`
// runs on the calling thread before each job it takes (a cancellation check may throw there). When
// a job throws, the first failure is rethrown once every thread has stopped.
std::vector<ErasedFigure> eraseEach(const std::vector<EraseJob>& jobs, unsigned threads, PieceFilter filter = {},
                                    const std::function<void()>& beforeEachOnCaller = nullptr);

// One eraser over many figures; results in the order of `targets`.
std::vector<ErasedFigure> eraseEach(const FigureEraser& eraser, const std::vector<Figure>& targets,
                                    unsigned threads);

// How many threads an eraser uses: the processors, at most four.
unsigned eraserThreads();

}  // namespace shapes
