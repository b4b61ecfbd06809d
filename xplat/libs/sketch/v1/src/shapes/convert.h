#pragma once
// One-to-one copies between the drawing core's points and the brush-fitting library's point
// types. Each overload appends to `to`.

#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_point.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace shapes::impl {

void convert(const std::vector<geom::Vector<2, float>>& from, std::vector<brs1_xy_point>& to);
// The per-sample data (arc length, mark, tangents) starts at zero.
void convert(const std::vector<geom::Vector<2, float>>& from, std::vector<brs1_lcd_xy_point>& to);
// One matrix per point: a uniform scale by that point's width, then the move to the point.
// `widths` holds one entry per point.
void convert(const std::vector<geom::Vector<2, float>>& from, const std::vector<float>& widths,
             std::vector<brs1_xy_matrix>& to);
void convert(const std::vector<brs1_xy_point>& from, std::vector<geom::Vector<2, float>>& to);
void convert(const std::vector<brs1_lb_xy_point>& from, std::vector<geom::Vector<2, float>>& to);
void convert(const std::vector<brs1_lcd_xy_point>& from, std::vector<geom::Vector<2, float>>& to);

}  // namespace shapes::impl
