#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/single_sided_stroker.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_job.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {
namespace {

using testing::JobParams;
using testing::JobResult;
using testing::OffsetJob;

double DistanceToOutline(const testing::JobOutline& outline, LongRealPoint p) {
    double best = 1e300;
    const auto& pts = outline.points;
    for (size_t i = 0; i < pts.size(); ++i) {
        LongRealPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        LongRealPoint ab = b - a;
        double len2 = DotProd(ab, ab);
        double t = len2 > 0 ? std::clamp(DotProd(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, PointDistance(p, a + t * ab));
    }
    return best;
}

// Stroke results are accurate to the flatness of offset space, a few thousandths of a unit here.
constexpr double kStrokerNear = 0.02;

TEST(SingleSidedStroker, OpenPathWithEqualSidesIsOneRoundCappedOutline) {
    OffsetParams params = JobParams(kOffsetStroke, 5, 5, kCapRound);
    params.unionMode = 0;
    OffsetJob job(params, 0, 0, 100, 0);
    ASSERT_NE(job.object, nullptr);
    auto stream = job.object->GetStrokePathFilter();
    ASSERT_NE(stream, nullptr);
    job.Run(stream.get(), {{{0, 0}, {100, 0}}}, {false});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_NEAR(r.MinX(), -5, kStrokerNear);
    EXPECT_NEAR(r.MaxX(), 105, kStrokerNear);
    EXPECT_NEAR(r.MinY(), -5, kStrokerNear);
    EXPECT_NEAR(r.MaxY(), 5, kStrokerNear);
    EXPECT_NEAR(std::fabs(r.outlines[0].Area()), 100 * 10 + M_PI * 25, 1.0);
}

TEST(SingleSidedStroker, ClosedPathWithEqualSidesIsARing) {
    OffsetParams params = JobParams(kOffsetStroke, 5, 5, kCapButt);
    params.unionMode = 0;
    OffsetJob job(params, 0, 0, 100, 100);
    auto stream = job.object->GetStrokePathFilter();
    job.Run(stream.get(), {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}, {true});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 2u);
    // One outline grown by the distance, one shrunk by it, running opposite ways.
    const testing::JobOutline& grown = r.outlines[0].MaxX() > r.outlines[1].MaxX() ? r.outlines[0] : r.outlines[1];
    const testing::JobOutline& shrunk = &grown == &r.outlines[0] ? r.outlines[1] : r.outlines[0];
    EXPECT_NEAR(grown.MinX(), -5, kStrokerNear);
    EXPECT_NEAR(grown.MaxY(), 105, kStrokerNear);
    EXPECT_NEAR(std::fabs(grown.Area()), 100 * 100 + 4 * 100 * 5 + M_PI * 25, 1.0);  // round corners
    // Without the planar-map clean-up the shrunk outline keeps the small loops of its inner corners, but its
    // sides run 5 inside the square's.
    for (LongRealPoint p : {LongRealPoint{5, 50}, {95, 50}, {50, 5}, {50, 95}})
        EXPECT_LT(DistanceToOutline(shrunk, p), kStrokerNear) << p.x << ", " << p.y;
    EXPECT_LT(grown.Area() * shrunk.Area(), 0);
}

struct SideCase {
    const char* name;
    float offset1, offset2;
    VNMLineCapType cap;
    double minX, maxX, minY, maxY;
};

class UnequalSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(UnequalSides, EachSideIsABandFromThePath) {
    const SideCase& c = GetParam();
    OffsetParams params = JobParams(kOffsetStroke, c.offset1, c.offset2, c.cap);
    params.unionMode = 0;
    OffsetJob job(params, 0, 0, 100, 0);
    auto stream = job.object->GetStrokePathFilter();
    job.Run(stream.get(), {{{0, 0}, {100, 0}}}, {false});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), size_t((c.offset1 != 0) + (c.offset2 != 0)));
    EXPECT_NEAR(r.MinX(), c.minX, kStrokerNear);
    EXPECT_NEAR(r.MaxX(), c.maxX, kStrokerNear);
    EXPECT_NEAR(r.MinY(), c.minY, kStrokerNear);
    EXPECT_NEAR(r.MaxY(), c.maxY, kStrokerNear);
    // The bands of both sides run the same way, so that they unite.
    if (r.outlines.size() == 2) {
        EXPECT_GT(r.outlines[0].Area() * r.outlines[1].Area(), 0);
    }
}

// offset1 goes to the right of the direction of travel (down, for a path along +x), offset2 to the left.
INSTANTIATE_TEST_SUITE_P(
    Strokes, UnequalSides,
    ::testing::Values(SideCase{"butt", 7, 3, kCapButt, 0, 100, -7, 3},
                      // The wider side caps the whole stroke width: (7 + 3) / 2 beyond each end.
                      SideCase{"square", 7, 3, kCapSquare, -5, 105, -7, 3},
                      SideCase{"squareOtherSideWider", 3, 7, kCapSquare, -5, 105, -3, 7},
                      SideCase{"oneSideOnly", 6, 0, kCapSquare, -3, 103, -6, 0}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return info.param.name; });

TEST(SingleSidedStroker, ClosedPathWithOneOutsideSideIsTheOuterBand) {
    OffsetParams params = JobParams(kOffsetStroke, 5, 0, kCapButt);
    params.unionMode = 0;
    OffsetJob job(params, 0, 0, 100, 100);
    auto stream = job.object->GetStrokePathFilter();
    // Counter-clockwise with y up: offset1 goes to the right, the outside.
    job.Run(stream.get(), {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}, {true});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_NEAR(r.MinX(), -5, kStrokerNear);
    EXPECT_NEAR(r.MaxY(), 105, kStrokerNear);
    // The band between the square and its rounded offset, closed by butt seams at the start.
    EXPECT_NEAR(std::fabs(r.outlines[0].Area()), 4 * 100 * 5 + M_PI * 25, 1.0);
}

TEST(SingleSidedStroker, DashedOpenPathGivesOneOutlinePerDashRunningOnAcrossPaths) {
    float pattern[] = {20, 10};
    OffsetParams params = JobParams(kOffsetStroke, 2, 2, kCapButt);
    params.unionMode = 0;
    params.dash.count = 2;
    params.dash.lengths = pattern;
    OffsetJob job(params, 0, 0, 100, 50);
    auto stream = job.object->GetStrokePathFilter();
    // 0..20, 30..50 and 60..70 on the first path, whose last dash has 10 to go; the pattern runs on, so the
    // second path starts inside that dash: 0..10 and 20..40.
    job.Run(stream.get(), {{{0, 0}, {70, 0}}, {{0, 50}, {50, 50}}}, {false, false});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 5u);
    std::vector<std::pair<double, double>> spans;
    for (const testing::JobOutline& o : r.outlines) spans.push_back({o.MinX(), o.MaxX()});
    std::sort(spans.begin(), spans.end(), [&](auto a, auto b) { return a.first < b.first; });
    const std::vector<double> starts = {0, 0, 20, 30, 60};
    for (size_t i = 0; i < spans.size(); ++i) EXPECT_NEAR(spans[i].first, starts[i], kStrokerNear) << i;
}

TEST(SingleSidedStroker, MergedInputWithAnOpenPathFailsAnAssertion) {
    OffsetParams params = JobParams(kOffsetStroke, 5, 3, kCapButt);
    params.unionMode = 0;
    OffsetJob job(params, 0, 0, 100, 0);
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    TSingleSidedStroker stroker(object);
    stroker.BeginPath(job.X(0), job.Y(0));
    stroker.Lineto(job.X(100), job.Y(0), 16);
    OffsetParams merged = params;
    merged.unionMode = 1;
    testing::RecordingStream out;
    EXPECT_THROW(stroker.Process(&merged, &out), CSSException);
}

TEST(SingleSidedStroker, UnionModeOneStoreClosesOpenPaths) {
    OffsetParams params = JobParams(kOffsetStroke, 5, 5, kCapButt);
    params.unionMode = 1;
    OffsetJob job(params, 0, 0, 100, 100);
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    TSingleSidedStroker stroker(object);
    stroker.BeginPath(job.X(0), job.Y(0));
    stroker.Lineto(job.X(100), job.Y(0), 16);
    stroker.Lineto(job.X(100), job.Y(100), 16);
    std::unique_ptr<TUserObjD> input = stroker.GetObj(1, nullptr, nullptr);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->firstPath, nullptr);
    EXPECT_TRUE(input->firstPath->closed);
    EXPECT_EQ(input->firstPath->CountSegs(), 3);
}

}  // namespace
}  // namespace offsetpath

namespace offsetpath {
namespace {

// With the default union mode the stroke's sides are cleaned through the planar map: the result is the
// same closed outline, with no self-overlap left at the round caps.
TEST(SingleSidedStroker, DefaultUnionModeCleansTheOutlineThroughThePlanarMap) {
    OffsetParams params = testing::JobParams(kOffsetStroke, 5, 5, kCapRound);
    testing::OffsetJob job(params, 0, 0, 100, 0);
    ASSERT_NE(job.object, nullptr);
    auto stream = job.object->GetStrokePathFilter();
    ASSERT_NE(stream, nullptr);
    job.Run(stream.get(), {{{0, 0}, {100, 0}}}, {false});

    const testing::JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_NEAR(r.MinX(), -5, 0.02);
    EXPECT_NEAR(r.MaxX(), 105, 0.02);
    EXPECT_NEAR(std::fabs(r.outlines[0].Area()), 100 * 10 + M_PI * 25, 1.0);
}

}  // namespace
}  // namespace offsetpath
