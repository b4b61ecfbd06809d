#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/geometry_lock.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;

std::vector<testing::StreamCall> OffsetTightCurve() {
    // Inner offsets of tight curves go through the curvature root search and its process-wide slots.
    RecordingStream out;
    TOffsetFilter filter(&out, 20, 0.05, false, true, 1, 1, 4, 0, 0, 1.0, true, false);
    filter.BeginPath(0, 0);
    filter.Curveto(0, 30, 10, 30, 10, 0, 16);
    filter.Curveto(40, -60, 80, 60, 120, 0, 16);
    filter.EndPath(1, 16);
    return out.calls;
}

bool Same(const std::vector<testing::StreamCall>& a, const std::vector<testing::StreamCall>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].tag != b[i].tag) return false;
        for (int k = 0; k < 3; ++k)
            if (!(a[i].p[k] == b[i].p[k])) return false;
    }
    return true;
}

TEST(GeometryLock, IsOneRecursiveLock) {
    GeometryLockGuard outer(GeometryLock());
    GeometryLockGuard inner(GeometryLock());  // an offset job that calls another entry point takes it again
    EXPECT_EQ(&GeometryLock(), &GeometryLock());
    // One lock, kept by the planar-map library, whichever library's name it is reached by.
    EXPECT_EQ(&GeometryLock(), &planarmap::GeometryLock());
}

TEST(GeometryLock, OffsetsOnSeveralThreadsMatchTheSerialResult) {
    const auto expected = OffsetTightCurve();
    ASSERT_FALSE(expected.empty());
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) mismatches[t] += !Same(OffsetTightCurve(), expected);
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
}  // namespace offsetpath
