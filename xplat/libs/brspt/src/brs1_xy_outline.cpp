#include "xplat/libs/brspt/src/brs1_xy_outline.h"

#include <algorithm>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/brspt/src/brs1_xy_outline_generator.h"

namespace {

const char* const outline_unit = "xplat/libs/brspt/src/brs1_xy_outline";

void one_side(std::vector<brs1_xy_matrix> t, const std::vector<brs1_lcd_xy_point>& b, float pt, float bt,
              std::vector<brs1_lcd_xy_point>& out, bool side) {
    // Of matrices that share a translation the first one stays, on both sides alike: deciding
    // on the reversed list would keep a different nib for the left side and tear the outline
    // where the nib size changes at a standstill.
    t.erase(std::unique(t.begin(), t.end(), brs1_xy_matrix_translate_equal), t.end());
    if (!side) std::reverse(t.begin(), t.end());
    brs1_xy_outline_generator generator(std::move(t), b, pt, bt, out, side);
    generator.filter_trajectory();
    generator.generate_outline();
}

}  // namespace

void brs1_xy_outline::outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b, float pt,
                              float bt, std::vector<brs1_lcd_xy_point>& out) {
    BRS1_REQUIRE(0 < t.size() && 1 < b.size() && 0 <= pt && -1 <= bt && bt <= 1,
                 "0 < t.size() && 1 < b.size() && 0 <= pt && -1 <= bt && bt <= 1", outline_unit);
    std::vector<brs1_lcd_xy_point> right, left;
    right_outline(t, b, pt, bt, right);
    left_outline(t, b, pt, bt, left);
    join_outlines(right, left, out);
}

void brs1_xy_outline::right_outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b,
                                    float pt, float bt, std::vector<brs1_lcd_xy_point>& out) {
    one_side(t, b, pt, bt, out, true);
}

void brs1_xy_outline::left_outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b,
                                   float pt, float bt, std::vector<brs1_lcd_xy_point>& out) {
    one_side(t, b, pt, bt, out, false);
}

void brs1_xy_outline::join_outlines(const std::vector<brs1_lcd_xy_point>& right,
                                    const std::vector<brs1_lcd_xy_point>& left, std::vector<brs1_lcd_xy_point>& out) {
    out.clear();
    if (right.empty() && left.empty()) return;
    // The closing sample comes first as well, so the list runs once around and back to its start.
    out.push_back(left.empty() ? right.back() : left.back());
    out.insert(out.end(), right.begin(), right.end());
    out.insert(out.end(), left.begin(), left.end());
}
