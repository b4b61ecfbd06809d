/*
 * Copies points between the two libraries' types, one element at a time and in order. Existing
 * elements of the destination stay in front, which is why each reserve() adds its current size.
 */
#include "xplat/libs/sketch/v1/src/shapes/convert.h"

#include <cstddef>

namespace shapes::impl {

void convert(const std::vector<geom::Vector<2, float>>& from, std::vector<brs1_xy_point>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& p : from) to.push_back({p[0], p[1]});
}

void convert(const std::vector<geom::Vector<2, float>>& from, std::vector<brs1_lcd_xy_point>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& p : from) {
        // Only the position is assigned; the other fields rely on the type's own default
        // initialisation.
        brs1_lcd_xy_point s;
        s.p = {p[0], p[1]};
        to.push_back(s);
    }
}

void convert(const std::vector<geom::Vector<2, float>>& from, const std::vector<float>& widths,
             std::vector<brs1_xy_matrix>& to) {
    to.reserve(to.size() + from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        // Unchecked, so widths needs at least as many entries as from. Width 3 at point (10, 20)
        // gives a matrix that sends (0, 0) to (10, 20) and (1, 0) to (13, 20).
        const float w = widths[i];
        brs1_xy_matrix m;
        m.xx = w;
        m.xy = 0;
        m.yx = 0;
        m.yy = w;
        m.tx = from[i][0];
        m.ty = from[i][1];
        to.push_back(m);
    }
}

void convert(const std::vector<brs1_xy_point>& from, std::vector<geom::Vector<2, float>>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& p : from) to.emplace_back(p.x, p.y);
}

// Keeps only the position of each sample; its other data is dropped.
void convert(const std::vector<brs1_lb_xy_point>& from, std::vector<geom::Vector<2, float>>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& s : from) to.emplace_back(s.p.x, s.p.y);
}

void convert(const std::vector<brs1_lcd_xy_point>& from, std::vector<geom::Vector<2, float>>& to) {
    to.reserve(to.size() + from.size());
    for (const auto& s : from) to.emplace_back(s.p.x, s.p.y);
}

}  // namespace shapes::impl
