#pragma once
// Reading the window's picture as a person looks at it: is there ink here, what colour is that, how
// thick is a line, did this part of the window change.

#include <array>
#include <cstdint>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace journeys {

using Rgb = std::array<int, 3>;

Rgb colourAt(const cg::ImagePtr& image, cg::Point p);
// Dark enough to be the default pen's ink on white paper (a dark grey, not a colour).
bool isInk(const Rgb& c);
bool isPaper(const Rgb& c);
// Pixels of ink in an area of the picture.
int inkIn(const cg::ImagePtr& image, const cg::Rect& area);
// Pixels of anything but white paper in an area.
int markedIn(const cg::ImagePtr& image, const cg::Rect& area);
// Pixels of white (paper, or white text on a dark page) in an area.
int whiteIn(const cg::ImagePtr& image, const cg::Rect& area);
// Pixels of the area that differ clearly between two pictures of the same size.
int differingPixels(const cg::ImagePtr& a, const cg::ImagePtr& b, const cg::Rect& area);
// The number of ink pixels in the column at x between two heights (a horizontal line's thickness).
int inkRunAcross(const cg::ImagePtr& image, double x, double fromY, double toY);
// Whether two colours are within `tolerance` of each other in every channel.
bool near(const Rgb& a, const Rgb& b, int tolerance = 24);

}  // namespace journeys
