#include "resources/images/progress_images.h"

#include "resources/images/paint.h"

namespace resources {

namespace {
constexpr double kCorner = 3;  // the caps the bar's users stretch it with
}

// Light, so that the amounts written over the bar in dark grey read on it against any ground.
void drawProgressTrack(cg::Context& ctx, cg::Size size) {
    fillPath(ctx, roundedRectPath(cg::Rect(0, 0, size.width, size.height), kCorner), cg::Color::gray(0.86));
}

void drawProgressFill(cg::Context& ctx, cg::Size size, bool full) {
    cg::Path path;
    if (full) {
        path = roundedRectPath(cg::Rect(0, 0, size.width, size.height), kCorner);
    } else {
        const double w = size.width, h = size.height, r = kCorner;
        path.moveToPoint({w, 0});
        path.addLineToPoint({w, h});
        path.addLineToPoint({r, h});
        path.addArcToPoint({0, h}, {0, h - r}, r);
        path.addLineToPoint({0, r});
        path.addArcToPoint({0, 0}, {r, 0}, r);
        path.closeSubpath();
    }
    fillPath(ctx, path, hexColor(palette::kAccent));
}

void drawIndeterminateProgressFrame(cg::Context& ctx, cg::Size size, int index, int frameCount) {
    const double period = 20;  // one stripe and one gap, measured along the bar
    const double shift = period * (index - 1) / frameCount;
    const cg::Path bar = roundedRectPath(cg::Rect(0, 0, size.width, size.height), kCorner);
    fillPath(ctx, bar, hexColor(palette::kAccent, 0.45));
    ctx.saveGState();
    ctx.clipToPath(bar, cg::FillRule::Winding);
    const double h = size.height;
    for (double x = -period - h + shift; x < size.width + period; x += period) {
        fillPath(ctx, polygonPath({{x, h}, {x + period / 2, h}, {x + period / 2 + h, 0}, {x + h, 0}}),
                 hexColor(palette::kAccent));
    }
    ctx.restoreGState();
}

}  // namespace resources
