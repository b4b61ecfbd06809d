#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/curve_dasher.h"
#include "xplat/libs/offsetpath/src/offsetpath/dash_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

// A dash as the filter sent it: the x range of a horizontal path.
struct Span {
    double from, to;
};

// The dashes of a recorded stream that runs along the x axis: every path with at least one segment.
std::vector<Span> Dashes(const RecordingStream& out) {
    std::vector<Span> spans;
    double start = 0, end = 0;
    bool open = false, drawn = false;
    auto flush = [&] {
        if (open && drawn) spans.push_back({start, end});
    };
    for (const auto& c : out.calls) {
        if (c.kind == StreamCall::kBeginPath) {
            flush();
            open = true;
            drawn = false;
            start = end = c.p[0].x;
        } else if (c.kind == StreamCall::kLine || c.kind == StreamCall::kCurve) {
            end = c.kind == StreamCall::kLine ? c.p[0].x : c.p[2].x;
            drawn = true;
        }
    }
    flush();
    return spans;
}

struct DashCase {
    const char* name;
    std::vector<float> pattern;
    double phase;
    std::vector<double> lineEnds;  // the path runs along x from 0 through these points
    std::vector<Span> dashes;
};

class DashTable : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashTable, CutsLinesIntoDashes) {
    const DashCase& c = GetParam();
    std::vector<float> pattern = c.pattern;
    RecordingStream out;
    TDashFilter filter(&out, static_cast<unsigned>(pattern.size()), 0, pattern.data(), 0.001);
    filter.SetDashState(c.phase);
    filter.BeginPath(0, 0);
    for (double x : c.lineEnds) filter.Lineto(x, 0, 16);
    filter.EndPath(0, 0);

    std::vector<Span> got = Dashes(out);
    ASSERT_EQ(got.size(), c.dashes.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].from, c.dashes[i].from, 1e-9) << "dash " << i;
        EXPECT_NEAR(got[i].to, c.dashes[i].to, 1e-9) << "dash " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DashTable,
    ::testing::Values(
        // The third dash begins exactly at 30: that boundary belongs to the next segment.
        DashCase{"phase0", {10, 5}, 0, {30}, {{0, 10}, {15, 25}}},
        DashCase{"phase0NextSegment", {10, 5}, 0, {30, 35}, {{0, 10}, {15, 25}, {30, 35}}},
        // Phase 12 starts in the gap, 3 before the next dash.
        DashCase{"phase12", {10, 5}, 12, {30}, {{3, 13}, {18, 28}}},
        // Phase -5 wraps to 10: the start of the gap.
        DashCase{"phaseMinus5", {10, 5}, -5, {30}, {{5, 15}, {20, 30}}},
        DashCase{"phaseWholeRepeats", {10, 5}, 45, {30}, {{0, 10}, {15, 25}}},
        // A dash runs on over a vertex between two segments.
        DashCase{"acrossVertex", {10, 5}, 0, {7, 30}, {{0, 10}, {15, 25}}},
        // Zero-length segments change nothing.
        DashCase{"zeroLength", {10, 5}, 0, {0, 12, 12, 30}, {{0, 10}, {15, 25}}},
        DashCase{"fourElements", {4, 1, 2, 3}, 0, {20}, {{0, 4}, {5, 7}, {10, 14}, {15, 17}}}),
    [](const ::testing::TestParamInfo<DashCase>& info) { return info.param.name; });

TEST(DashFilter, ShortElementsAreLengthenedInPlace) {
    // Elements below the minimum (as the stroker sets it, 1.1 times the flatness) are raised before use.
    std::vector<float> pattern = {1, 0.5f};
    RecordingStream out;
    TDashFilter filter(&out, 2, 2.2f, pattern.data(), 0.001);
    filter.SetDashState(0);
    EXPECT_FLOAT_EQ(pattern[0], 2.2f);
    EXPECT_FLOAT_EQ(pattern[1], 2.2f);
    filter.BeginPath(0, 0);
    filter.Lineto(10, 0, 16);
    std::vector<Span> got = Dashes(out);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[1].from, 4.4, 1e-5);
    EXPECT_NEAR(got[1].to, 6.6, 1e-5);
}

TEST(DashFilter, PatternWithoutLengthFailsAnAssertion) {
    std::vector<float> pattern = {0, 0};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    EXPECT_THROW(filter.SetDashState(0), CSSException);
}

TEST(DashFilter, PatternRunsOnAcrossPaths) {
    std::vector<float> pattern = {10, 5};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    filter.SetDashState(0);
    filter.BeginPath(0, 0);
    filter.Lineto(12, 0, 16);  // ends in the gap, 3 before the next dash
    filter.EndPath(1, 0);
    filter.BeginPath(100, 0);
    filter.Lineto(110, 0, 16);
    std::vector<Span> got = Dashes(out);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1].from, 103, 1e-9);
    EXPECT_NEAR(got[1].to, 110, 1e-9);
    // EndPath and fills are not forwarded.
    EXPECT_EQ(out.count(StreamCall::kEndPath), 0);
}

TEST(DashFilter, ZeroLengthCurveChangesNothing) {
    std::vector<float> pattern = {10, 5};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    filter.SetDashState(3);
    filter.BeginPath(4, 4);
    size_t before = out.calls.size();
    filter.Curveto(4, 4, 4, 4, 4, 4, 16);
    filter.Lineto(4, 4, 16);
    EXPECT_EQ(out.calls.size(), before);
    EXPECT_TRUE(filter.on());
    EXPECT_DOUBLE_EQ(filter.remaining(), 7);
}

TEST(DashFilter, CurveInsideOneDashIsForwardedUnchanged) {
    std::vector<float> pattern = {100, 5};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    filter.SetDashState(0);
    filter.BeginPath(0, 0);
    filter.Curveto(5, 10, 15, 10, 20, 0, 48);
    ASSERT_EQ(out.calls.size(), 2u);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kCurve);
    EXPECT_EQ(out.calls[1].p[0].x, 5);
    EXPECT_EQ(out.calls[1].p[1].y, 10);
    EXPECT_EQ(out.calls[1].p[2].x, 20);
    EXPECT_EQ(out.calls[1].tag, 48);
}

TEST(DashFilter, CurvedDashesLieOnTheCurveWithTheirLengths) {
    std::vector<float> pattern = {10, 5};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    filter.SetDashState(0);
    filter.BeginPath(0, 0);
    const BezCurve source = BezCurve::FromPoints({0, 0}, {0, 40}, {40, 40}, {40, 0});
    filter.Curveto(0, 40, 40, 40, 40, 0, 16);

    CurveDasher table(0, 0, 40, 40, 0, 40, 40, 0, 0.001);
    double total = table.TotalLength();
    std::vector<BezCurve> pieces = out.segments();
    ASSERT_EQ(static_cast<int>(pieces.size()), static_cast<int>(std::ceil(total / 15.0 - 10.0 / 15.0)) + 1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Every control point sequence is an exact piece of the cubic: its points lie on the source.
        for (double t : {0.0, 0.3, 0.7, 1.0}) {
            EXPECT_LT(testing::DistanceToCurve(source, testing::PointAt(pieces[i], t)), 1e-6);
        }
        // Whole dashes are 10 long (the last may be cut by the curve's end).
        CurveDasher piece(pieces[i].x.coef[0], pieces[i].x.coef[1], pieces[i].x.coef[2], pieces[i].x.coef[3],
                          pieces[i].y.coef[0], pieces[i].y.coef[1], pieces[i].y.coef[2], pieces[i].y.coef[3],
                          0.001);
        if (i + 1 < pieces.size()) {
            EXPECT_NEAR(piece.TotalLength(), 10, 0.01);
        }
    }
    // Each dash is a path of its own, beginning where the previous gap ended.
    EXPECT_EQ(out.count(StreamCall::kBeginPath), static_cast<int>(pieces.size()));
}

TEST(DashFilter, DashBeginningExactlyAtACurveStartsAPath) {
    // The previous segment ends exactly where a gap ends, so the next dash begins at the curve's start.
    std::vector<float> pattern = {10, 5};
    RecordingStream out;
    TDashFilter filter(&out, 2, 0, pattern.data(), 0.001);
    filter.SetDashState(0);
    filter.BeginPath(0, 0);
    filter.Lineto(15, 0, 16);
    filter.Curveto(16, 0, 17, 0, 18, 0, 32);
    ASSERT_GE(out.calls.size(), 2u);
    const StreamCall& last = out.calls.back();
    const StreamCall& before = out.calls[out.calls.size() - 2];
    EXPECT_EQ(last.kind, StreamCall::kCurve);
    EXPECT_NEAR(last.p[2].x, 18, 1e-9);
    EXPECT_EQ(before.kind, StreamCall::kBeginPath);
    EXPECT_NEAR(before.p[0].x, 15, 1e-9);
    std::vector<Span> got = Dashes(out);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1].from, 15, 1e-9);
}

TEST(CurveDasher, MeasuresAStraightCubic) {
    CurveDasher dasher(0, 10, 20, 30, 0, 0, 0, 0, 0.001);
    EXPECT_NEAR(dasher.TotalLength(), 30, 1e-9);
    long interval = -1;
    EXPECT_DOUBLE_EQ(dasher.LookupDist(30, interval), 1.0);
    EXPECT_EQ(interval, dasher.SampleCount() - 2);
    Bez x, y;
    dasher.ComputeDash(10, 20, x, y);
    EXPECT_NEAR(x.coef[0], 10, 1e-9);
    EXPECT_NEAR(x.coef[3], 20, 1e-9);
    EXPECT_THROW(dasher.LookupDist(-1, interval), CSSException);
}

TEST(CurveDasher, MeasuresAQuarterCircleWithinTolerance) {
    const double k = 0.5522847498 * 100;
    CurveDasher dasher(100, 100, k, 0, 0, k, 100, 100, 0.001);
    EXPECT_NEAR(dasher.TotalLength(), M_PI * 50, 0.05);
    EXPECT_GT(dasher.SampleCount(), 2);
}

TEST(DashParams, EstimatesDashCount) {
    float pattern[] = {10, 5};
    DashParams dash;
    dash.count = 2;
    dash.lengths = pattern;
    EXPECT_EQ(dash.EsitmateNDashes(30), 2);  // 4 elements
    EXPECT_EQ(dash.EsitmateNDashes(31), 3);  // and the start of a fifth
    EXPECT_EQ(dash.EsitmateNDashes(0), 0);
    DashParams empty;
    EXPECT_THROW(empty.EsitmateNDashes(10), CSSException);
}

}  // namespace
}  // namespace offsetpath
