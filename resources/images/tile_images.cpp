#include "resources/images/tile_images.h"

#include "resources/images/paint.h"

namespace resources {

void drawThumbnailFrame(cg::Context& ctx, cg::Size size, bool selection) {
    // The default frame sits 2 points outside the thumbnail and the selection frame 4 points outside, so
    // each draws its ring in that margin.
    const double ring = selection ? 4 : 2;
    const cg::Rect outer(0, 0, size.width, size.height);
    cg::Path path = roundedRectPath(outer, selection ? 4 : 2);
    path.addRect(outer.insetBy(ring, ring));
    ctx.setFillColor(selection ? hexColor(palette::kAccent) : hexColor(0x6E6E6E));
    ctx.fillPath(path, cg::FillRule::EvenOdd);
    if (!selection) {
        // A darker inner line gives the thumbnail a crisp edge against the frame.
        ctx.setStrokeColor(hexColor(0x1A1A1A));
        ctx.setLineWidth(0.5);
        ctx.strokeRect(outer.insetBy(ring - 0.25, ring - 0.25));
    }
}

void drawFolderThumbnail(cg::Context& ctx, cg::Size size, bool enabled) {
    const double w = size.width, h = size.height;
    ctx.setFillColor(hexColor(0x333333));
    ctx.fillRect(cg::Rect(0, 0, w, h));
    const double alpha = enabled ? 1 : 0.35;
    const cg::Color back = enabled ? hexColor(0x6F8699) : hexColor(0x7A7A7A, alpha);
    const cg::Color front = enabled ? hexColor(0x9DB4C7) : hexColor(0x9A9A9A, alpha);
    // The back with its tab, then the front flap, lower and slightly narrower.
    const cg::Path backPath = polygonPath({{w * 0.16, h * 0.28}, {w * 0.4, h * 0.28}, {w * 0.46, h * 0.34},
                                           {w * 0.84, h * 0.34}, {w * 0.84, h * 0.76}, {w * 0.16, h * 0.76}});
    fillPath(ctx, backPath, back);
    fillPath(ctx, roundedRectPath(cg::Rect(w * 0.16, h * 0.4, w * 0.68, h * 0.36), w * 0.02), front);
    strokePolyline(ctx, {{w * 0.2, h * 0.44}, {w * 0.8, h * 0.44}}, 1, cg::Color::gray(1, 0.35 * alpha));
}

}  // namespace resources
