// An area offset may share its outlines among threads; what it delivers must not change by a bit.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"

namespace offsetpath {
namespace {

// Flattens the output into one list so that two runs can be compared entry by entry, with no
// tolerance. A curve takes five entries: four hold one control coordinate apiece with y set to 0,
// and the fifth holds the end point.
struct RecordedCalls : IOffsetGeometry::OutputConsumer {
    void moveto(float x, float y) override { calls.push_back({'m', x, y}); }
    void lineto(float x, float y) override { calls.push_back({'l', x, y}); }
    void curveto(float a, float b, float c, float d, float e, float f) override {
        for (float v : {a, b, c, d}) calls.push_back({'c', v, 0});
        calls.push_back({'c', e, f});
    }
    struct Call {
        char kind;
        float x, y;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// Closed wavy cubic outlines of 8 to 40 segments scattered over a 400-unit square, some of them crossing.
std::vector<std::vector<float>> wavyOutlines(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<std::vector<float>> outlines;
    for (int k = 0; k < count; ++k) {
        const float cx = 400 * unit(rng), cy = 400 * unit(rng), r = 10 + 60 * unit(rng);
        const int segments = 8 + int(32 * unit(rng));
        // Gives the point at fraction t of a full turn, on a circle whose radius swings five times
        // a turn. The wobble stays below 0.3, so the radius keeps between 0.7 r and 1.3 r and
        // never reaches zero.
        auto at = [&](float t, float wobble) {
            const float a = 2 * 3.14159265f * t;
            const float rr = r * (1 + wobble * std::sin(5 * a));
            return std::pair<float, float>(cx + rr * std::cos(a), cy + rr * std::sin(a));
        };
        const float wobble = 0.3f * unit(rng);
        std::vector<float> points;
        const auto [x0, y0] = at(0, wobble);
        points.insert(points.end(), {x0, y0});
        for (int i = 0; i < segments; ++i) {
            // Two controls and an end point for a segment, all taken on the wavy line itself. With
            // the start point in front, an outline of n segments holds 2 + 6n floats, 50 for n =
            // 8.
            for (float t : {(i + 1 / 3.0f) / segments, (i + 2 / 3.0f) / segments, float(i + 1) / segments}) {
                const auto [x, y] = at(t, wobble);
                points.insert(points.end(), {x, y});
            }
        }
        outlines.push_back(std::move(points));
    }
    return outlines;
}

// Every job on a thread of its own, started last first, so that they end in no particular order.
struct ThreadRunner {
    // Raised from several threads at once, hence atomic. A job that throws is not counted.
    std::atomic<int> jobs{0};
    void operator()(std::size_t count, const std::function<void(std::size_t)>& job) {
        std::exception_ptr failure;
        std::mutex lock;
        std::vector<std::thread> threads;
        // Testing before the decrement lets the unsigned index run from count - 1 down to 0, and
        // makes no thread when count is 0.
        for (std::size_t k = count; k-- > 0;)
            threads.emplace_back([&, k] {
                // An exception that left a thread's function would end the process. The first one
                // is kept under the lock and thrown again on the caller's thread.
                try {
                    job(k);
                    ++jobs;
                } catch (...) {
                    const std::lock_guard<std::mutex> guard(lock);
                    if (!failure) failure = std::current_exception();
                }
            });
        // The threads use the locals of this call by reference, so all must be joined before
        // failure is read or the function is left.
        for (std::thread& t : threads) t.join();
        if (failure) std::rethrow_exception(failure);
    }
};

// Runs a whole offset job and returns what it delivered. A null runner leaves the JobRunner empty,
// which is the serial case; otherwise the lambda holds a pointer, so the job count ends up in the
// caller's object and not in a copy.
std::vector<RecordedCalls::Call> offset(const std::vector<std::vector<float>>& outlines, float distance,
                                        ThreadRunner* runner) {
    RecordedCalls out;
    JobRunner run;
    if (runner) run = [runner](std::size_t n, const std::function<void(std::size_t)>& job) { (*runner)(n, job); };
    IOffsetGeometry job(out, distance, 0, -100, 500, -100, 500, run);
    for (const std::vector<float>& o : outlines) job.enterCurve3(o.data(), o.data() + o.size());
    job.finish();
    return out.calls;
}

TEST(ParallelOutlines, SharedAmongThreadsTheOffsetIsTheSame) {
    for (unsigned seed = 1; seed <= 3; ++seed)
        for (const float distance : {0.01f, 5.0f, -3.0f}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " distance " << distance);
            const auto outlines = wavyOutlines(seed, 30);
            const auto serial = offset(outlines, distance, nullptr);
            ASSERT_FALSE(serial.empty());
            ThreadRunner runner;
            EXPECT_EQ(offset(outlines, distance, &runner), serial);
            // One job an outline of the united input, which the crossings make more than were entered.
            EXPECT_GE(runner.jobs, 30);
        }
}

TEST(ParallelOutlines, AFewShortOutlinesStayOnTheCallersThread) {
    const auto outlines = wavyOutlines(7, 3);
    ThreadRunner runner;
    const auto shared = offset({outlines[0]}, 2, &runner);
    // A runner is offered but must not be called for a single outline, and the result must still
    // equal that of a run without one.
    EXPECT_EQ(runner.jobs, 0);
    EXPECT_EQ(shared, offset({outlines[0]}, 2, nullptr));
}

}  // namespace
}  // namespace offsetpath
