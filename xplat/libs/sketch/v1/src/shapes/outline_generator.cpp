/*
 * Prepares brush strokes in two steps: a cubic centre line is flattened with a step chosen from
 * its size and the stroke's width, then a nib is swept along the resulting polyline by the fitting
 * library. Both steps are static and keep no state.
 */
#include "xplat/libs/sketch/v1/src/shapes/outline_generator.h"

#include <algorithm>
#include <utility>

#include "xplat/libs/brspt/src/brs1_xy_bezier.h"
#include "xplat/libs/brspt/src/brs1_xy_outline.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/convert.h"

namespace shapes {

// The caps come first and the floors last, so the floors win. With tolerance 0.5, width 4 and a
// curve 10 across, g drops to 10 / 50 = 0.2 and sample gets 0.1 and 0.8; with width 0, g is raised
// to 0.05.
void OutlineGenerator::sampleCurve(Curve& curve, float tolerance, float width) {
    if (curve.degree != 3) return;
    geom::Box<float> box;
    for (const auto& p : curve.points) box.add(p);
    const float s = std::max(box.width(), box.height());
    float g = tolerance;
    if (s > 0 && s / 50 < g) g = s / 50;
    if (g > width / 4) g = width / 4;
    if (double(g) < 0.05) g = 0.05f;
    if (g < s / 2000) g = s / 2000;
    curve.sample(g / 2, 4 * g);
}

void OutlineGenerator::sweepOutline(const Curve& centre, const Curve& nib, const std::vector<float>& scales,
                                    int degree, float tolerance, Curve& out) {
    std::vector<brs1_xy_matrix> matrices;
    impl::convert(centre.points, scales, matrices);
    std::vector<brs1_lcd_xy_point> nibSamples;
    impl::convert(nib.points, nibSamples);
    std::vector<brs1_lcd_xy_point> outline;
    brs1_xy_outline::outline(matrices, nibSamples, tolerance, 0.5f, outline);

    // The centre and nib are already converted, so clearing out loses nothing when it is the
    // centre itself.
    out.points.clear();
    out.degree = degree;
    if (degree == 1) {
        impl::convert(outline, out.points);
        return;
    }
    // The outline's marks and tangents travel with the samples, so the fit keeps the nib's sharp
    // turns and the inner cuts.
    const brs1_xy_bezier fit(outline, 3, tolerance, -1.0f, 0.0f, 0);
    impl::convert(fit.points(), out.points);
}

}  // namespace shapes
