/*
 * Checks how a nib polygon moved along a trajectory of matrices becomes one closed outline. The
 * right side and the left side are built separately, the left one running backwards, and are then
 * joined with the closing sample in front. Marks and tangents on the samples tell the later Bezier
 * fit where segments must end, and the last test follows that hand-over. Repeated positions and
 * nibs swallowed by their neighbours have to drop out before the sides are built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_bezier.h"
#include "xplat/libs/brspt/src/brs1_xy_outline.h"
#include "xplat/libs/brspt/src/brs1_xy_outline_generator.h"
#include "xplat/libs/brspt/tests/assertion_capture.h"

namespace {

const std::string outline_unit = ", file xplat/libs/brspt/src/brs1_xy_outline";

using samples = std::vector<brs1_lcd_xy_point>;

// A regular octagon of radius 1, counter-clockwise from (1, 0), closed by repeating its first vertex.
samples octagon() {
    samples nib;
    for (int k = 0; k <= 8; ++k) {
        const float a = 3.14159265f / 4 * static_cast<float>(k % 8);
        // Rounding removes the tiny remainders of cos and sin, so that the vertices on the axes
        // have exact zeros. Indices 0, 2, 4 and 6 are the right, top, left and bottom vertices.
        nib.push_back({0, brs1_cut_none, {}, {}, {std::round(std::cos(a) * 1e6f) / 1e6f, std::round(std::sin(a) * 1e6f) / 1e6f}});
    }
    return nib;
}

// A nib placement without rotation: scale w, then move to (x, y).
brs1_xy_matrix at(float x, float y, float w = 1) { return {w, 0, 0, w, x, y}; }

void expect_outline_point(brs1_xy_point actual, brs1_xy_point expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

samples outline(const std::vector<brs1_xy_matrix>& t, float pt = 0.5f, float bt = 0.5f) {
    samples out;
    brs1_xy_outline::outline(t, octagon(), pt, bt, out);
    return out;
}

TEST(Brs1Outline, OneMatrixGivesTheNibOnceAround) {
    const brs1_xy_matrix m = at(5, 7, 3);
    const samples out = outline({m});
    const samples nib = octagon();
    // Eight vertices and the closing sample, which stands first and repeats the last one.
    ASSERT_EQ(out.size(), 9u);
    expect_outline_point(out.front().p, out.back().p);
    // Once around in the nib's own order.
    size_t start = 0;
    while (start < 8 && brs1_length(out[1].p - m.apply(nib[start].p)) > 1e-4f) ++start;
    // Any vertex may come first, so the starting point is searched for; a value of 8 would mean
    // that none matched.
    ASSERT_LT(start, 8u);
    // Begins at 1 because the closing sample at 0 was already compared with the last one.
    for (size_t i = 1; i < out.size(); ++i) expect_outline_point(out[i].p, m.apply(nib[(start + i - 1) % 8].p));
}

TEST(Brs1Outline, EqualTranslationsBehaveAsOne) {
    struct Case { std::vector<brs1_xy_matrix> merged, single; };
    const Case cases[] = {
        {{at(2, 3, 2), at(2, 3, 2)}, {at(2, 3, 2)}},
        // A nib that changes size at a standstill: the first one stays, on both sides.
        {{at(2, 3, 2), at(2, 3, 5)}, {at(2, 3, 2)}},
        {{at(0, 0, 1), at(6, 0, 1), at(6, 0, 3), at(12, 0, 1)}, {at(0, 0, 1), at(6, 0, 1), at(12, 0, 1)}},
    };
    // Equal means equal in translation only, so a change of scale on the spot is ignored and the
    // first matrix counts. The comparison is exact, marks included, since both trajectories must
    // take the same path through the code.
    for (const auto& c : cases) {
        const samples merged = outline(c.merged);
        const samples single = outline(c.single);
        ASSERT_EQ(merged.size(), single.size());
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_EQ(merged[i].p, single[i].p);
            EXPECT_EQ(merged[i].c, single[i].c);
        }
    }
}

TEST(Brs1Outline, StraightTrajectoryHasParallelSidesAndTwoCaps) {
    const samples out = outline({at(0, 0, 2), at(10, 0, 2)});
    // bottom at the start, bottom at the end, the end cap, top at the end, top at the start,
    // the start cap back to the bottom at the start.
    ASSERT_EQ(out.size(), 11u);
    struct Expected { brs1_xy_point p; brs1_cut_type c; };
    // Offset of the diagonal vertices of a nib with radius 2, 2 * 0.707 = 1.414.
    const float r = 2 * std::sqrt(0.5f);
    // The caps meet the sides in a reversal of direction, so the four samples where they meet are
    // marked as joints, the closing copy among them. The vertices in between are plain samples for
    // the fit to smooth over.
    const Expected expected[] = {
        {{0, -2}, brs1_cut_joint},      {{10, -2}, brs1_cut_joint}, {{10 + r, -r}, brs1_cut_none},
        {{12, 0}, brs1_cut_none},       {{10 + r, r}, brs1_cut_none}, {{10, 2}, brs1_cut_joint},
        {{0, 2}, brs1_cut_joint},       {{-r, r}, brs1_cut_none},   {{-2, 0}, brs1_cut_none},
        {{-r, -r}, brs1_cut_none},      {{0, -2}, brs1_cut_joint},
    };
    for (size_t i = 0; i < out.size(); ++i) {
        expect_outline_point(out[i].p, expected[i].p);
        EXPECT_EQ(out[i].c, expected[i].c) << i;
    }
    // The sides carry the direction of travel as their tangents.
    EXPECT_NEAR(brs1_xy_point::curvature(out[1].d_in, {1, 0}), 1, 1e-6f);
    // The left side is stored against the direction of travel, hence (-1, 0).
    EXPECT_NEAR(brs1_xy_point::curvature(out[6].d_in, {-1, 0}), 1, 1e-6f);
}

TEST(Brs1Outline, GentleCapsNeedNoJoints) {
    // With bt = -1 no turn is sharp enough for a joint.
    const samples out = outline({at(0, 0, 2), at(10, 0, 2)}, 0.5f, -1);
    for (const auto& s : out) EXPECT_EQ(s.c, brs1_cut_none);
}

TEST(Brs1Outline, SharpTurnCutsInsideAndJoinsOutside) {
    // A left turn: the right side is the outer one.
    const std::vector<brs1_xy_matrix> t = {at(0, 0), at(10, 0), at(10, 10)};
    samples right, left;
    brs1_xy_outline::right_outline(t, octagon(), 0.5f, 0.5f, right);
    brs1_xy_outline::left_outline(t, octagon(), 0.5f, 0.5f, left);

    // Outer side at the turn: from the bottom vertex around to the right vertex, ends marked 1.
    ASSERT_GE(right.size(), 3u);
    // Vertices 6, 7 and 0 of the nib at (10, 0) fill the gap on the outside of the turn. The turn
    // has cosine 0, below the limit of 0.5, so the ends of this arc become joints.
    expect_outline_point(right[0].p, {10, -1});
    EXPECT_EQ(right[0].c, brs1_cut_joint);
    expect_outline_point(right[1].p, {10 + std::sqrt(0.5f), -std::sqrt(0.5f)});
    EXPECT_EQ(right[1].c, brs1_cut_none);
    expect_outline_point(right[2].p, {11, 0});
    EXPECT_EQ(right[2].c, brs1_cut_joint);

    // Inner side at the turn: two cut samples marked 2, tangents on their outer ends only.
    ASSERT_GE(left.size(), 2u);
    // The left side runs backwards: down the second leg to (9, 0), then from (10, 1) back along
    // the first. The two legs overlap here, and both samples lie beyond their crossing at (9, 1).
    expect_outline_point(left[0].p, {9, 0});
    expect_outline_point(left[1].p, {10, 1});
    EXPECT_EQ(left[0].c, brs1_cut_corner);
    EXPECT_EQ(left[1].c, brs1_cut_corner);
    EXPECT_FALSE(brs1_is_zero(left[0].d_in));
    // No tangent is set towards the cut itself, because the link between the two samples follows
    // neither leg.
    EXPECT_TRUE(brs1_is_zero(left[0].d_out));
    EXPECT_TRUE(brs1_is_zero(left[1].d_in));
    EXPECT_FALSE(brs1_is_zero(left[1].d_out));

    samples out;
    brs1_xy_outline::outline(t, octagon(), 0.5f, 0.5f, out);
    // Joining adds one sample, the copy of the last left one that closes the outline.
    EXPECT_EQ(out.size(), right.size() + left.size() + 1);
    EXPECT_EQ(out.front().p, left.back().p);
}

TEST(Brs1Outline, CutsWithTangentsWithinToleranceAreDropped) {
    // Nib vertices with tangents let a shallow inner cut disappear.
    samples nib = octagon();
    for (size_t i = 0; i < nib.size(); ++i) {
        const brs1_xy_point v = nib[i].p;
        // The nib's counter-clockwise direction at the vertex, at right angles to its radius.
        nib[i].d_in = nib[i].d_out = {-v.y, v.x};
    }
    const std::vector<brs1_xy_matrix> t = {at(0, 0), at(10, 0), at(10, 10)};
    samples left;
    // The tolerance of 5 is larger than the overlap at the turn, so the cut is dropped. The call
    // with tolerance 0 below has to keep it.
    brs1_xy_outline::left_outline(t, nib, 5, 0.5f, left);
    for (const auto& s : left) EXPECT_NE(s.c, brs1_cut_corner);
    // The argument empties the vector and passes it on, so left[0] cannot be left over from the
    // first call.
    brs1_xy_outline::left_outline(t, nib, 0, 0.5f, left = {});
    EXPECT_EQ(left[0].c, brs1_cut_corner);
}

TEST(Brs1Outline, SwallowedNibsLeaveTheTrajectory) {
    const samples nib = octagon();
    samples out;
    // In the first case the small nib at 1 lies inside the large one at 0, as 1 + 1 is less than
    // 10, and goes. In the second the larger nib comes later and swallows the first. Nibs of
    // radius 1 placed 5 apart do not cover each other, and all three stay.
    struct Case { std::vector<brs1_xy_matrix> t; std::vector<float> kept_x; };
    const Case cases[] = {
        {{at(0, 0, 10), at(1, 0, 1), at(20, 0, 10)}, {0, 20}},
        {{at(0, 0, 1), at(1, 0, 10)}, {1}},
        {{at(0, 0, 1), at(5, 0, 1), at(10, 0, 1)}, {0, 5, 10}},
    };
    for (const auto& c : cases) {
        brs1_xy_outline_generator generator(c.t, nib, 0.5f, 0.5f, out, true);
        generator.filter_trajectory();
        ASSERT_EQ(generator.trajectory().size(), c.kept_x.size());
        for (size_t i = 0; i < c.kept_x.size(); ++i) EXPECT_EQ(generator.trajectory()[i].tx, c.kept_x[i]);
    }
}

TEST(Brs1Outline, RightmostVertex) {
    const samples nib = octagon();
    const auto* f = nib.data();
    // Points at the repeated first vertex, so the search covers the eight distinct vertices only.
    // Starting at this end position is allowed and continues from the front.
    const auto* l = nib.data() + 8;
    const brs1_xy_matrix m = at(0, 0, 2);
    // The result is the vertex farthest to the right of the direction: for (1, 0) that is the
    // bottom vertex 6, whether the search starts at 0, 3 or 8. A zero direction has no right side
    // and returns the start.
    struct Case { brs1_xy_point dir; size_t start; size_t expected; };
    const Case cases[] = {
        {{1, 0}, 0, 6}, {{1, 0}, 3, 6}, {{0, 1}, 5, 0}, {{-1, 0}, 7, 2}, {{0, 0}, 3, 3},
        {{1, 0}, 8, 6},
        // Along an edge direction both ends score alike: the later vertex wins.
        {{1, 1}, 0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brs1_xy_outline_generator::rightmost(f, l, f + c.start, m, c.dir) - f,
                  static_cast<long>(c.expected))
            << c.dir.x << "," << c.dir.y << " from " << c.start;
}

TEST(Brs1Outline, Preconditions) {
    const samples nib = octagon();
    const samples one_point = {nib[0]};
    // Holds one sample beforehand, so the size check below shows that a refused call has not
    // touched the output.
    samples out = {nib[3]};
    const std::string condition = "0 < t.size() && 1 < b.size() && 0 <= pt && -1 <= bt && bt <= 1" + outline_unit;
    struct Case { std::vector<brs1_xy_matrix> t; samples b; float pt, bt; };
    // Each case breaks one term. A nib of a single sample is refused because a closed polygon
    // repeats its first vertex and so needs at least two.
    const Case cases[] = {
        {{}, nib, 0.5f, 0.5f},
        {{at(0, 0)}, one_point, 0.5f, 0.5f},
        {{at(0, 0)}, nib, -1, 0.5f},
        {{at(0, 0)}, nib, 0.5f, 1.5f},
        {{at(0, 0)}, nib, 0.5f, -1.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(brs1_condition_and_unit([&] { brs1_xy_outline::outline(c.t, c.b, c.pt, c.bt, out); }), condition);
        EXPECT_EQ(out.size(), 1u);  // left as it was
    }
    EXPECT_EQ(brs1_condition_and_unit([&] {
                  // One position past l, which itself would still be accepted as a start.
                  brs1_xy_outline_generator::rightmost(nib.data(), nib.data() + 8, nib.data() + 9, at(0, 0),
                                                       {1, 0});
              }),
              "f <= l && f <= p && p <= l" + outline_unit);
}

TEST(Brs1Outline, JoinStartsWithTheClosingSample) {
    const samples right = {{0, brs1_cut_none, {}, {}, {1, 0}}, {0, brs1_cut_none, {}, {}, {2, 0}}};
    const samples left = {{0, brs1_cut_none, {}, {}, {3, 0}}, {0, brs1_cut_none, {}, {}, {4, 0}}};
    // Filled beforehand to show that joining replaces old content instead of appending to it.
    samples out = right;
    brs1_xy_outline::join_outlines(right, left, out);
    ASSERT_EQ(out.size(), 5u);
    const float xs[] = {4, 1, 2, 3, 4};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out[i].p.x, xs[i]);
    // Without a left side the closing sample comes from the end of the right side, giving 2, 1, 2.
    // With both sides empty there is no sample to repeat, and the output is empty.
    brs1_xy_outline::join_outlines(right, {}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].p.x, 2);
    brs1_xy_outline::join_outlines({}, {}, out);
    EXPECT_TRUE(out.empty());
}

TEST(Brs1Outline, OutlineOfACurvedStrokeFitsAsAClosedChain) {
    std::vector<brs1_xy_matrix> t;
    for (int i = 0; i < 60; ++i) {
        // The arc covers 59 * 0.08 = 4.72 radians, about three quarters of a circle, while the nib
        // scale swings between 0.5 and 3.5.
        const float a = static_cast<float>(i) * 0.08f;
        t.push_back(at(40 * std::cos(a), 40 * std::sin(a), 2 + 1.5f * std::sin(a * 3)));
    }
    t.push_back(at(0, 0, 3));  // a sharp turn back to the centre
    const samples out = outline(t, 0.25f, 0.5f);
    ASSERT_GT(out.size(), 10u);
    // The corner search is off because the outline has already set its marks, and the fit takes
    // those over.
    const brs1_xy_bezier curve(out, 3, 0.25f, -1, 0, 0);
    const auto& p = curve.points();
    ASSERT_EQ((p.size() - 1) % 3, 0u);
    expect_outline_point(p.front(), p.back());
    // Every marked sample of the outline is an end point of a segment.
    for (const auto& s : out) {
        if (s.c == brs1_cut_none) continue;
        bool found = false;
        // Steps by 3 to look at segment ends only; a mark that coincides with an inner control
        // point does not count.
        for (size_t k = 0; k < p.size(); k += 3) found = found || brs1_length(p[k] - s.p) < 1e-4f;
        EXPECT_TRUE(found) << s.p.x << "," << s.p.y;
    }
}

}  // namespace
