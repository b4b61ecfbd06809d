/*
 * Turns colours and point lists into the colours and paths that the image code draws with, and
 * wraps filling and stroking so that callers pass a width and colour instead of setting up the
 * context. Polylines go through the stroke helper and therefore share its round caps and joins.
 * Stroking and gradient filling restore the graphics state afterwards; a plain fill does not.
 */
#include "resources/images/paint.h"

#include "platform/graphics/gradient.h"

namespace resources {

cg::Color hexColor(unsigned rgb, double alpha) {
    // Each byte becomes a fraction of 255: 0xDE6026 gives 222, 96 and 38, or about 0.87, 0.38 and
    // 0.15. Bits above the low 24 are ignored.
    return cg::Color::rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

cg::Path roundedRectPath(const cg::Rect& rect, double radius) {
    cg::Path path;
    if (radius <= 0) {
        path.addRect(rect);
    } else {
        path.addRoundedRect(rect, radius, radius);
    }
    return path;
}

cg::Path polygonPath(const std::vector<cg::Point>& points) {
    cg::Path path;
    if (points.empty()) return path;
    path.moveToPoint(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.addLineToPoint(points[i]);
    // Closing adds the edge from the last point back to the first, so callers do not repeat the
    // first point.
    path.closeSubpath();
    return path;
}

void fillPath(cg::Context& ctx, const cg::Path& path, const cg::Color& color) {
    // This colour stays set in the context after the call.
    ctx.setFillColor(color);
    ctx.fillPath(path, cg::FillRule::Winding);
}

void strokePath(cg::Context& ctx, const cg::Path& path, double width, const cg::Color& color) {
    ctx.saveGState();
    ctx.setStrokeColor(color);
    ctx.setLineWidth(width);
    ctx.setLineCap(cg::LineCap::Round);
    ctx.setLineJoin(cg::LineJoin::Round);
    ctx.strokePath(path);
    ctx.restoreGState();
}

void strokePolyline(cg::Context& ctx, const std::vector<cg::Point>& points, double width, const cg::Color& color) {
    if (points.size() < 2) return;
    cg::Path path;
    path.moveToPoint(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.addLineToPoint(points[i]);
    strokePath(ctx, path, width, color);
}

void fillPathWithVerticalGradient(cg::Context& ctx, const cg::Path& path, const cg::Rect& bounds,
                                  const cg::Color& top, const cg::Color& bottom) {
    ctx.saveGState();
    // The path limits where the gradient shows, while `bounds` only sets where its colours start
    // and end. Parts of the path beyond `bounds` take the nearer end colour. The clip lasts until
    // the state is restored.
    ctx.clipToPath(path, cg::FillRule::Winding);
    cg::Gradient gradient{{top, bottom}, {}};
    ctx.drawLinearGradient(gradient, {bounds.minX(), bounds.minY()}, {bounds.minX(), bounds.maxY()},
                           cg::kGradientDrawsBeforeStartLocation | cg::kGradientDrawsAfterEndLocation);
    ctx.restoreGState();
}

void drawDorvoMark(cg::Context& ctx, cg::Point center, double side, const cg::Color& color) {
    // A stroke that swells through its middle and tapers to points, as a pressure-sensitive pen draws it:
    // two cubic edges that meet at the ends.
    const double s = side / 2;
    // Maps a square of -1 to 1 onto the mark's square: with side 100 centred at (50, 50), (-0.9,
    // 0.75) lands at (5, 87.5).
    auto at = [&](double x, double y) { return cg::Point{center.x + x * s, center.y + y * s}; };
    cg::Path stroke;
    stroke.moveToPoint(at(-0.9, 0.75));
    stroke.addCurveToPoint(at(-0.75, -0.35), at(0.05, -0.95), at(0.9, -0.75));
    stroke.addCurveToPoint(at(0.25, -0.45), at(-0.3, 0.0), at(-0.9, 0.75));
    stroke.closeSubpath();
    fillPath(ctx, stroke, color);
    // A second, shorter stroke underneath, so the mark reads as drawing rather than a single line.
    cg::Path underline;
    underline.moveToPoint(at(-0.35, 0.8));
    underline.addCurveToPoint(at(0.0, 0.55), at(0.45, 0.5), at(0.85, 0.62));
    underline.addCurveToPoint(at(0.45, 0.66), at(0.05, 0.7), at(-0.35, 0.8));
    underline.closeSubpath();
    fillPath(ctx, underline, color);
}

}  // namespace resources
