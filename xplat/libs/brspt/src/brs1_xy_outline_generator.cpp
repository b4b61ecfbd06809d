/*
 * Traces one side of a nib polygon swept along a list of matrices. For each pair of neighbouring
 * matrices it finds the line touching both nibs on the right, then joins consecutive lines by
 * walking around the nib on outer turns or cutting across it on inner ones. filter_trajectory must
 * run before generate_outline, which uses the touching vertices without checking that they are
 * defined. The searches share a hint that remembers the last vertex found, and samples are
 * appended to the caller's list in outline order.
 */
#include "xplat/libs/brspt/src/brs1_xy_outline_generator.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/brspt/src/brs1_assertion.h"

namespace {

const char* const outline_generator_unit = "xplat/libs/brspt/src/brs1_xy_outline";

using vertex = brs1_xy_outline_generator::vertex;

// Cross product of the transformed vertex with dir: it grows with the distance to the right of
// dir. The translation is left out because it would shift all vertices of one nib equally.
float score(vertex v, const brs1_xy_matrix& m, brs1_xy_point dir) {
    const brs1_xy_point w = m.apply_linear(v->p);
    return dir.y * w.x - dir.x * w.y;
}

float column_size(const brs1_xy_matrix& m) {
    return std::max(brs1_length({m.xx, m.yx}), brs1_length({m.xy, m.yy}));
}

brs1_xy_point normalized(brs1_xy_point v) {
    const float length = brs1_length(v);
    return length == 0 ? v : (1 / length) * v;
}

}  // namespace

// The nib and the output are held by reference, and the hint points into the nib's storage, so
// both must outlive the generator and the nib must not be resized.
brs1_xy_outline_generator::brs1_xy_outline_generator(std::vector<brs1_xy_matrix> t,
                                                     const std::vector<brs1_lcd_xy_point>& b, float pt, float bt,
                                                     std::vector<brs1_lcd_xy_point>& out, bool side)
    : _t(std::move(t)), _b(b), _pt(pt), _bt(bt), _out(out), _side(side), _hint(b.data()) {}

bool brs1_xy_outline_generator::less(const brs1_xy_matrix& a, const brs1_xy_matrix& b) {
    return column_size(a) < column_size(b);
}

vertex brs1_xy_outline_generator::rightmost_increment(vertex f, vertex l, vertex p, const brs1_xy_matrix& m,
                                                      brs1_xy_point dir) {
    float best = score(p, m, dir);
    for (long steps = 1; steps < l - f; ++steps) {
        const vertex n = p + 1 == l ? f : p + 1;
        const float s = score(n, m, dir);
        // Only a real drop ends the walk, so ties are crossed to the far end of an edge parallel
        // to dir. Stopping at the first drop finds the overall maximum only on a convex nib.
        if (s < best) break;
        p = n;
        best = s;
    }
    return p;
}

vertex brs1_xy_outline_generator::rightmost_decrement(vertex f, vertex l, vertex p, const brs1_xy_matrix& m,
                                                      brs1_xy_point dir) {
    float best = score(p, m, dir);
    for (long steps = 1; steps < l - f; ++steps) {
        const vertex n = p == f ? l - 1 : p - 1;
        const float s = score(n, m, dir);
        if (s < best) break;
        p = n;
        best = s;
    }
    return p;
}

vertex brs1_xy_outline_generator::rightmost(vertex f, vertex l, vertex p, const brs1_xy_matrix& m,
                                            brs1_xy_point dir) {
    BRS1_REQUIRE(f <= l && f <= p && p <= l, "f <= l && f <= p && p <= l", outline_generator_unit);
    if (f == l || brs1_is_zero(dir)) return p;
    // The closing vertex repeats the first.
    if (p == l) p = f;
    // From a vertex on a slope, one walk stops at once and the other climbs, so the better of the
    // two is the maximum.
    const vertex forward = rightmost_increment(f, l, p, m, dir);
    const vertex backward = rightmost_decrement(f, l, p, m, dir);
    const float sf = score(forward, m, dir);
    const float sb = score(backward, m, dir);
    // On a tie the later vertex wins whichever vertex the search began from; otherwise the choice
    // could flip between calls for an edge parallel to dir.
    if (std::fabs(sf - sb) <= 1e-6f * std::max(std::fabs(sf), std::fabs(sb))) return std::max(forward, backward);
    return sf > sb ? forward : backward;
}

brs1_xy_outline_generator::support brs1_xy_outline_generator::rightmost(const brs1_xy_matrix& a,
                                                                         const brs1_xy_matrix& b) {
    const brs1_xy_point v = b.translation() - a.translation();
    if (brs1_is_zero(v) || first() == last()) return {_hint, _hint, false};
    // Starts with the vertices farthest right of the direction of travel, then searches again
    // along the chord between them until neither moves. That chord is then the common tangent of
    // both nibs.
    vertex p = rightmost(first(), last(), _hint, a, v);
    vertex q = rightmost(first(), last(), _hint, b, v);
    support result{p, q, false};
    const long vertices = last() - first();
    for (long iteration = 0; iteration <= vertices; ++iteration) {
        const brs1_xy_point chord = b.apply(q->p) - a.apply(p->p);
        // A chord that does not advance along the travel means no usable tangent, as when one nib
        // lies inside the other.
        if (brs1_dot(v, chord) <= 0) {
            result = {p, q, false};
            break;
        }
        const vertex p2 = rightmost(first(), last(), p, a, chord);
        const vertex q2 = rightmost(first(), last(), q, b, chord);
        if (p2 == p && q2 == q) {
            result = {p, q, true};
            break;
        }
        p = p2;
        q = q2;
        result = {p, q, false};
    }
    // Neighbouring sections tend to touch nearby vertices, so the next search starts here.
    _hint = result.p;
    return result;
}

bool brs1_xy_outline_generator::defined(const brs1_xy_matrix& a, const brs1_xy_matrix& b) {
    return rightmost(a, b).defined;
}

void brs1_xy_outline_generator::filter_trajectory() {
    std::vector<brs1_xy_matrix> accepted;
    accepted.reserve(_t.size());
    // The accepted matrices act as a stack. When a larger nib swallows the top one, the top is
    // popped and the new nib is tested against the one below; a nib that is not larger than the
    // top is dropped instead.
    for (const brs1_xy_matrix& n : _t) {
        for (;;) {
            if (accepted.empty() || defined(accepted.back(), n)) {
                accepted.push_back(n);
                break;
            }
            // A nib swallowed by its neighbour's nib adds nothing to the outline.
            if (!less(accepted.back(), n)) break;
            accepted.pop_back();
        }
    }
    _t.swap(accepted);
}

void brs1_xy_outline_generator::generate_outline() {
    const size_t n = _t.size();
    // Each step emits the samples on the middle nib only. The very first nib gets none here, since
    // the end section of the opposite side goes around it.
    for (size_t i = 0; i + 2 < n; ++i) {
        const support first_section = rightmost(_t[i], _t[i + 1]);
        const support second_section = rightmost(_t[i + 1], _t[i + 2]);
        generate_section(_t[i], _t[i + 1], _t[i + 2], first_section.p, first_section.q, second_section.p,
                         second_section.q);
    }
    if (n >= 2) {
        const support last_section = rightmost(_t[n - 2], _t[n - 1]);
        generate_section(_t[n - 2], _t[n - 1], last_section.p, last_section.q);
        generate_end_section(_t[n - 2], _t[n - 1]);
    } else if (n == 1) {
        generate_end_section(_t[0]);
    }
}

void brs1_xy_outline_generator::generate_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b,
                                                 const brs1_xy_matrix& c, vertex p1, vertex q1, vertex p2,
                                                 vertex q2) {
    const brs1_xy_point w1 = b.translation() - a.translation();
    const brs1_xy_point c1 = b.apply(q1->p) - a.apply(p1->p);
    const brs1_xy_point w2 = c.translation() - b.translation();
    const brs1_xy_point c2 = c.apply(q2->p) - b.apply(p2->p);
    // Summing through the directions of travel keeps turns beyond half a circle: parts of 10, 175
    // and 10 degrees give 195, where a direct angle from c1 to c2 would give -165.
    const float turn =
        brs1_xy_point::angle(c1, w1) + brs1_xy_point::angle(w1, w2) + brs1_xy_point::angle(w2, c2);
    if (q1 != p2 && turn < 0) {
        // The outline turns inwards on this side: cut straight across instead of around the nib.
        if (optimize_cut(b, q1, p2)) return;
        // The side leading into the cut and the side leading out of it are known, while the
        // tangents along the cut itself stay zero for unknown.
        generate_point(b, q1, brs1_cut_corner, c1, {});
        generate_point(b, p2, brs1_cut_corner, {}, c2);
        return;
    }
    generate_point(b, q1, brs1_cut_none, c1, c1);
    generate_brush(b, q1, p2, c1, c2);
}

void brs1_xy_outline_generator::generate_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b, vertex p,
                                                 vertex q) {
    const brs1_xy_point chord = b.apply(q->p) - a.apply(p->p);
    generate_point(b, q, brs1_cut_none, chord, chord);
}

void brs1_xy_outline_generator::generate_end_section(const brs1_xy_matrix& m) {
    // A single nib has no direction of travel, so each side covers half of it between two opposite
    // horizontal directions, and both sides together close the contour.
    const brs1_xy_point d1 = _side ? brs1_xy_point{1, 0} : brs1_xy_point{-1, 0};
    const brs1_xy_point d2 = -d1;
    const vertex r = rightmost(first(), last(), _hint, m, d1);
    const vertex s = rightmost(first(), last(), _hint, m, d2);
    generate_brush(m, r, s, d1, d2);
}

void brs1_xy_outline_generator::generate_end_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b) {
    // Goes around the last nib from where this side's tangent arrives to where the reversed
    // section departs, which is where the other side begins.
    const support forward = rightmost(a, b);
    const support backward = rightmost(b, a);
    const brs1_xy_point c1 = b.apply(forward.q->p) - a.apply(forward.p->p);
    const brs1_xy_point c2 = a.apply(backward.q->p) - b.apply(backward.p->p);
    generate_brush(b, forward.q, backward.p, c1, c2);
}

void brs1_xy_outline_generator::generate_brush(const brs1_xy_matrix& m, vertex from, vertex to, brs1_xy_point dir1,
                                               brs1_xy_point dir2) {
    // The cosine falls as the turn sharpens, so with _bt = 0 turns of more than 90 degrees become
    // joints.
    const bool joint = from != to && brs1_xy_point::curvature(dir1, dir2) < _bt;
    // The sample emitted last is expected to be the one at `from`, so the joint is marked on both
    // ends of the walk.
    if (joint && !_out.empty()) _out.back().c = brs1_cut_joint;
    if (from == to || first() == last()) return;
    // Walks forward through the nib, which matches a counter-clockwise turn only if the vertices
    // are stored in that order. `to` must not be the closing vertex: next() skips it, and the loop
    // would never end.
    for (vertex v = next(from); v != to; v = next(v))
        generate_point(m, v, brs1_cut_none, m.apply_linear(v->d_in), m.apply_linear(v->d_out));
    generate_point(m, to, joint ? brs1_cut_joint : brs1_cut_none, dir2, dir2);
}

void brs1_xy_outline_generator::generate_point(const brs1_xy_matrix& m, vertex v, brs1_cut_type mark,
                                               brs1_xy_point d_in, brs1_xy_point d_out) {
    _out.push_back({0, mark, d_in, d_out, m.apply(v->p)});
}

bool brs1_xy_outline_generator::optimize_cut(const brs1_xy_matrix& m, vertex a, vertex b) const {
    // With unit tangents, the cross products below are plain distances from the tangent lines.
    const brs1_xy_point t1 = normalized(m.apply_linear(a->d_in));
    const brs1_xy_point t2 = normalized(m.apply_linear(b->d_out));
    const brs1_xy_point delta = m.apply(b->p) - m.apply(a->p);
    // The cut is dropped when each end lies within 2 * _pt of the tangent line through the other:
    // _pt = 0.5 allows a distance of 1. A zero _pt or an unknown tangent keeps the corners.
    return _pt > 0 && !brs1_is_zero(t1) && !brs1_is_zero(t2) && std::fabs(brs1_cross(t1, delta)) <= 2 * _pt &&
           std::fabs(brs1_cross(t2, -delta)) <= 2 * _pt;
}
