#pragma once

#include <cmath>
#include <cstdint>

struct brs1_xy_point {
    float x = 0;
    float y = 0;

    // Cosine of the angle between a and b; 0 when either has no length.
    static float curvature(brs1_xy_point a, brs1_xy_point b);
    // Signed angle from a to b in radians, positive counter-clockwise.
    static float angle(brs1_xy_point a, brs1_xy_point b);
};

inline brs1_xy_point operator+(brs1_xy_point a, brs1_xy_point b) { return {a.x + b.x, a.y + b.y}; }
inline brs1_xy_point operator-(brs1_xy_point a, brs1_xy_point b) { return {a.x - b.x, a.y - b.y}; }
inline brs1_xy_point operator-(brs1_xy_point a) { return {-a.x, -a.y}; }
inline brs1_xy_point operator*(float s, brs1_xy_point a) { return {s * a.x, s * a.y}; }
inline brs1_xy_point operator*(brs1_xy_point a, float s) { return {s * a.x, s * a.y}; }
inline bool operator==(brs1_xy_point a, brs1_xy_point b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(brs1_xy_point a, brs1_xy_point b) { return !(a == b); }
inline float brs1_dot(brs1_xy_point a, brs1_xy_point b) { return a.x * b.x + a.y * b.y; }
inline float brs1_cross(brs1_xy_point a, brs1_xy_point b) { return a.x * b.y - a.y * b.x; }
inline float brs1_length(brs1_xy_point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline bool brs1_is_zero(brs1_xy_point a) { return a.x == 0 && a.y == 0; }

enum brs1_cut_type : std::int32_t {
    brs1_cut_none = 0,
    brs1_cut_joint = 1,
    brs1_cut_corner = 2,
};

// A fitting sample: arc length, mark, the tangents of the pieces ending and starting here
// ((0, 0) while unknown) and the position.
struct brs1_lcd_xy_point {
    float l = 0;
    brs1_cut_type c = brs1_cut_none;
    brs1_xy_point d_in;
    brs1_xy_point d_out;
    brs1_xy_point p;
};

// A point sampled from a piecewise Bezier: arc length, parameter (segment index + local t).
struct brs1_lb_xy_point {
    float l = 0;
    float b = 0;
    brs1_xy_point p;
};

// (x, y) -> (xx x + xy y + tx, yx x + yy y + ty)
struct brs1_xy_matrix {
    float xx = 1;
    float yx = 0;
    float xy = 0;
    float yy = 1;
    float tx = 0;
    float ty = 0;

    brs1_xy_point apply(brs1_xy_point v) const { return {xx * v.x + xy * v.y + tx, yx * v.x + yy * v.y + ty}; }
    brs1_xy_point apply_linear(brs1_xy_point d) const { return {xx * d.x + xy * d.y, yx * d.x + yy * d.y}; }
    brs1_xy_point translation() const { return {tx, ty}; }
};

bool brs1_xy_matrix_translate_equal(const brs1_xy_matrix& a, const brs1_xy_matrix& b);

bool brs1_lcd_xy_point_l_equal(const brs1_lcd_xy_point& a, const brs1_lcd_xy_point& b);

// Arc lengths along [f, l) starting from s at the first element.
void brs1_lcd_xy_point_assign_l(brs1_lcd_xy_point* f, brs1_lcd_xy_point* l, float s);
void brs1_lb_xy_point_assign_l(brs1_lb_xy_point* f, brs1_lb_xy_point* l, float s);
