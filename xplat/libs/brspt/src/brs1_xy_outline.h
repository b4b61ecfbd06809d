#pragma once

#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_point.h"

// The outline of a nib carried along a trajectory, as one closed list of samples whose marks and
// tangents tell the Bezier fitter where the outline has real corners.
class brs1_xy_outline {
public:
    // t: one nib matrix per trajectory point; b: the nib, a closed polygon whose last point repeats
    // the first; pt: cut tolerance; bt: cosine of the sharpest turn drawn without a joint.
    static void outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b, float pt,
                        float bt, std::vector<brs1_lcd_xy_point>& out);

    static void right_outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b,
                              float pt, float bt, std::vector<brs1_lcd_xy_point>& out);
    static void left_outline(const std::vector<brs1_xy_matrix>& t, const std::vector<brs1_lcd_xy_point>& b,
                             float pt, float bt, std::vector<brs1_lcd_xy_point>& out);
    static void join_outlines(const std::vector<brs1_lcd_xy_point>& right, const std::vector<brs1_lcd_xy_point>& left,
                              std::vector<brs1_lcd_xy_point>& out);
};
