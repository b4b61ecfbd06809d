/*
 * Measures angles between vectors, compares samples and matrices by single properties, and
 * accumulates arc length along sample lists.
 */
#include "xplat/libs/brspt/src/brs1_xy_point.h"

#include <algorithm>

float brs1_xy_point::curvature(brs1_xy_point a, brs1_xy_point b) {
    const float la = brs1_length(a);
    const float lb = brs1_length(b);
    if (la == 0 || lb == 0) return 0;
    return brs1_dot(a, b) / (la * lb);
}

float brs1_xy_point::angle(brs1_xy_point a, brs1_xy_point b) {
    // Rounding can push the cosine slightly past 1, where acos returns NaN. A zero vector yields a
    // quarter turn, and exactly opposite vectors yield plus pi.
    const float c = std::clamp(curvature(a, b), -1.0f, 1.0f);
    const float magnitude = std::acos(c);
    return brs1_cross(a, b) >= 0 ? magnitude : -magnitude;
}

bool brs1_xy_matrix_translate_equal(const brs1_xy_matrix& a, const brs1_xy_matrix& b) {
    return a.tx == b.tx && a.ty == b.ty;
}

bool brs1_lcd_xy_point_l_equal(const brs1_lcd_xy_point& a, const brs1_lcd_xy_point& b) { return a.l == b.l; }

namespace {

template <class Point>
void assign_l(Point* f, Point* l, float s) {
    if (f == l) return;
    f->l = s;
    // Each length builds on the previous one: (0, 0), (3, 4), (3, 5) from s = 0 give 0, 5, 6.
    for (Point* i = f + 1; i != l; ++i) i->l = (i - 1)->l + brs1_length(i->p - (i - 1)->p);
}

}  // namespace

void brs1_lcd_xy_point_assign_l(brs1_lcd_xy_point* f, brs1_lcd_xy_point* l, float s) { assign_l(f, l, s); }

void brs1_lb_xy_point_assign_l(brs1_lb_xy_point* f, brs1_lb_xy_point* l, float s) { assign_l(f, l, s); }
