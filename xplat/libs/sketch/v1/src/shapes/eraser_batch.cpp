/*
 * Cuts many figures with erasers as a batch of jobs that may run on several threads. One overload
 * runs a prepared job list; the other first picks the targets that one eraser's box reaches and
 * passes them to the first. Both return results in the order of their input, whatever order the
 * cuts run in.
 */
#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"

#include <algorithm>

#include "platform/foundation/processors.h"
#include "xplat/libs/offsetpath/src/offsetpath/job_runner.h"
#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace shapes {

namespace {

constexpr unsigned kMaxThreads = 4;

}  // namespace

// One processor gives 1 thread, two give 2, and eight are capped at 4.
unsigned eraserThreads() { return std::clamp(ns::activeProcessorCount(), 1u, kMaxThreads); }

std::vector<ErasedFigure> eraseEach(const std::vector<EraseJob>& jobs, unsigned threads, PieceFilter filter,
                                    const std::function<void()>& beforeEachOnCaller) {
    // The largest targets, by their points, are cut first.
    std::vector<std::size_t> points(jobs.size(), 0);
    for (std::size_t k = 0; k < jobs.size(); ++k)
        for (const Curve& curve : jobs[k].target->path()) points[k] += curve.points.size();
    const std::vector<std::size_t> order = offsetpath::LargestFirst(points);
    std::vector<ErasedFigure> results(jobs.size());
    // The job captures locals by reference, so runJobs() must not return before every job has
    // finished.
    runJobs(
        jobs.size(), threads,
        [&](std::size_t i) {
            const std::size_t k = order[i];
            // The results are sized beforehand and each job fills its own slot, so the slots never
            // move while threads write to them.
            ErasedFigure& result = results[k];
            Figure::VectorOutputVisitor collected(result.remaining, result.remaining.end(), 0, filter.minArea,
                                                  filter.minFillRatio);
            result.hit = jobs[k].eraser->apply(*jobs[k].target, &collected, nullptr, &result.failed);
        },
        beforeEachOnCaller);
    return results;
}

std::vector<ErasedFigure> eraseEach(const FigureEraser& eraser, const std::vector<Figure>& targets,
                                    unsigned threads) {
    // Only figures the eraser's box reaches cost a map; threads are started only for those.
    std::vector<std::size_t> reached;
    std::vector<EraseJob> jobs;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!eraser.reaches(targets[i].tightBounds())) continue;
        reached.push_back(i);
        // The job stores pointers, so the eraser and the targets must stay in place until the
        // batch is done.
        jobs.push_back({&eraser, &targets[i]});
    }
    std::vector<ErasedFigure> done = eraseEach(jobs, threads);
    std::vector<ErasedFigure> results(targets.size());
    // Maps compact results back to target indices: if only targets 1 and 3 are reached, done[1]
    // goes to results[3]. Targets that were skipped keep a default-constructed result.
    for (std::size_t k = 0; k < reached.size(); ++k) results[reached[k]] = std::move(done[k]);
    return results;
}

}  // namespace shapes
