#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace shapes {

namespace {

constexpr unsigned kMaxThreads = 4;

}  // namespace

unsigned eraserThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads); }

std::vector<ErasedFigure> eraseEach(const FigureEraser& eraser, const std::vector<Figure>& targets,
                                    unsigned threads) {
    std::vector<ErasedFigure> results(targets.size());
    // Only figures the eraser's box reaches cost a map; threads are started only for those.
    std::vector<std::size_t> reached;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (eraser.reaches(targets[i].tightBounds())) reached.push_back(i);
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        try {
            for (std::size_t k = next++; k < reached.size(); k = next++) {
                ErasedFigure& result = results[reached[k]];
                Figure::VectorOutputVisitor collected(result.remaining, result.remaining.end(), 0, 0, 0);
                result.hit = eraser.apply(targets[reached[k]], collected);
            }
        } catch (...) {
            next = reached.size();
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    // The calling thread is one of the workers.
    const std::size_t workers = std::min<std::size_t>(std::max(threads, 1u), reached.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < workers; ++t) {
        // A thread the system refuses leaves its share to the others.
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
    return results;
}

}  // namespace shapes
