#pragma once

#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_point.h"

// Generates the outline of one side of a swept nib: the right side when `side` is true; the left
// side is the right side of the reversed trajectory.
class brs1_xy_outline_generator {
public:
    using vertex = const brs1_lcd_xy_point*;

    // The supporting vertices p (under the first matrix) and q (under the second) of a section.
    struct support {
        vertex p;
        vertex q;
        bool defined;
    };

    brs1_xy_outline_generator(std::vector<brs1_xy_matrix> t, const std::vector<brs1_lcd_xy_point>& b, float pt,
                              float bt, std::vector<brs1_lcd_xy_point>& out, bool side);

    void filter_trajectory();
    void generate_outline();

    const std::vector<brs1_xy_matrix>& trajectory() const { return _t; }

    // Whether the section a -> b has supporting vertices; moves the search hint.
    bool defined(const brs1_xy_matrix& a, const brs1_xy_matrix& b);
    // Whether a's nib is smaller than b's (the larger of the lengths of a matrix's columns).
    static bool less(const brs1_xy_matrix& a, const brs1_xy_matrix& b);

    // The distinct vertex in [f, l) farthest to the right of dir under m's linear part, found by
    // walking from p.
    static vertex rightmost(vertex f, vertex l, vertex p, const brs1_xy_matrix& m, brs1_xy_point dir);
    static vertex rightmost_increment(vertex f, vertex l, vertex p, const brs1_xy_matrix& m, brs1_xy_point dir);
    static vertex rightmost_decrement(vertex f, vertex l, vertex p, const brs1_xy_matrix& m, brs1_xy_point dir);
    // Supporting vertices of the section a -> b searched from the hint, which moves to p.
    support rightmost(const brs1_xy_matrix& a, const brs1_xy_matrix& b);

    void generate_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b, const brs1_xy_matrix& c, vertex p1,
                          vertex q1, vertex p2, vertex q2);
    void generate_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b, vertex p, vertex q);
    void generate_end_section(const brs1_xy_matrix& m);
    void generate_end_section(const brs1_xy_matrix& a, const brs1_xy_matrix& b);
    void generate_brush(const brs1_xy_matrix& m, vertex from, vertex to, brs1_xy_point dir1, brs1_xy_point dir2);
    void generate_point(const brs1_xy_matrix& m, vertex v, brs1_cut_type mark, brs1_xy_point d_in,
                        brs1_xy_point d_out);
    bool optimize_cut(const brs1_xy_matrix& m, vertex a, vertex b) const;

private:
    vertex first() const { return _b.data(); }
    vertex last() const { return _b.data() + (_b.empty() ? 0 : _b.size() - 1); }
    vertex next(vertex v) const { return v + 1 == last() ? first() : v + 1; }

    std::vector<brs1_xy_matrix> _t;
    const std::vector<brs1_lcd_xy_point>& _b;
    float _pt;
    float _bt;
    std::vector<brs1_lcd_xy_point>& _out;
    bool _side;
    vertex _hint;
};
