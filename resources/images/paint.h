#pragma once
// Small drawing steps shared by the image families. Every image is drawn in points with y going down, the way
// the screens that show it lay it out; the renderer sets up the scale and the flip.

#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/context.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"

namespace resources {

// A colour from 24-bit hexadecimal RGB (0xDE6026) with an alpha.
cg::Color hexColor(unsigned rgb, double alpha = 1);

cg::Path roundedRectPath(const cg::Rect& rect, double radius);
cg::Path polygonPath(const std::vector<cg::Point>& points);

void fillPath(cg::Context& ctx, const cg::Path& path, const cg::Color& color);
void strokePath(cg::Context& ctx, const cg::Path& path, double width, const cg::Color& color);
// An open line through the points with round caps and joins.
void strokePolyline(cg::Context& ctx, const std::vector<cg::Point>& points, double width, const cg::Color& color);
// A vertical gradient from `top` to `bottom` filling `path`.
void fillPathWithVerticalGradient(cg::Context& ctx, const cg::Path& path, const cg::Rect& bounds,
                                  const cg::Color& top, const cg::Color& bottom);

// The application's mark: a pressure stroke swooping through a square of `side` points centred on `center`.
void drawDorvoMark(cg::Context& ctx, cg::Point center, double side, const cg::Color& color);

// The accent colours of the whole set, so that every picture and control reads as one family.
namespace palette {
inline constexpr unsigned kAccent = 0x0099FF;     // selection, progress, the "on" states
inline constexpr unsigned kWarm = 0xDE6026;       // the application's mark and the upsell's call to action
inline constexpr unsigned kDark = 0x262626;       // organizer and launch background
inline constexpr unsigned kPanelEdge = 0x3A434C;  // edges of buttons and panels
}  // namespace palette

}  // namespace resources
