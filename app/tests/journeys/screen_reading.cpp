/*
 * Counts and compares pixels by colour class. The counting functions share one clipped walk over
 * an area and convert each pixel to signed ints, dropping the fourth channel. A missing picture
 * therefore counts as zero, while the comparison reports -1 when its two pictures cannot be
 * matched.
 */
#include "app/tests/journeys/screen_reading.h"

#include <algorithm>
#include <cstdlib>

namespace journeys {

namespace {

// The picture's pixels within an area, clipped to the picture.
template <class Visit>
void forEachPixel(const cg::ImagePtr& image, const cg::Rect& area, Visit visit) {
    if (!image) return;
    // Negative edges become 0 before the cast, since converting a negative double to an unsigned
    // type is undefined. Fractions are cut off and the far edge is excluded: 10.5 to 12.5 visits
    // columns 10 and 11.
    const auto x0 = static_cast<std::size_t>(std::max(0.0, area.minX()));
    const auto y0 = static_cast<std::size_t>(std::max(0.0, area.minY()));
    const auto x1 = std::min<std::size_t>(image->width(), static_cast<std::size_t>(std::max(0.0, area.maxX())));
    const auto y1 = std::min<std::size_t>(image->height(), static_cast<std::size_t>(std::max(0.0, area.maxY())));
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) visit(x, y);
}

Rgb rgb(const std::array<std::uint8_t, 4>& p) { return {p[0], p[1], p[2]}; }

}  // namespace

Rgb colourAt(const cg::ImagePtr& image, cg::Point p) {
    // No real channel is -1, so this result differs even from black; isPaper rejects it, but isInk
    // accepts it.
    if (!image || p.x < 0 || p.y < 0) return {-1, -1, -1};
    return rgb(image->pixel(static_cast<std::size_t>(p.x), static_cast<std::size_t>(p.y)));
}

// The brightest channel decides, so a strong red such as {200, 0, 0} is not ink.
bool isInk(const Rgb& c) { return std::max({c[0], c[1], c[2]}) < 120; }
bool isPaper(const Rgb& c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; }

int inkIn(const cg::ImagePtr& image, const cg::Rect& area) {
    int n = 0;
    forEachPixel(image, area, [&](std::size_t x, std::size_t y) { n += isInk(rgb(image->pixel(x, y))); });
    return n;
}

int markedIn(const cg::ImagePtr& image, const cg::Rect& area) {
    int n = 0;
    forEachPixel(image, area, [&](std::size_t x, std::size_t y) { n += !isPaper(rgb(image->pixel(x, y))); });
    return n;
}

int whiteIn(const cg::ImagePtr& image, const cg::Rect& area) {
    int n = 0;
    forEachPixel(image, area, [&](std::size_t x, std::size_t y) { n += isPaper(rgb(image->pixel(x, y))); });
    return n;
}

int differingPixels(const cg::ImagePtr& a, const cg::ImagePtr& b, const cg::Rect& area) {
    if (!a || !b || a->width() != b->width() || a->height() != b->height()) return -1;
    int n = 0;
    // A channel must differ by more than 40 to count; exactly 40 still matches.
    forEachPixel(a, area, [&](std::size_t x, std::size_t y) { n += !near(rgb(a->pixel(x, y)), rgb(b->pixel(x, y)), 40); });
    return n;
}

int inkRunAcross(const cg::ImagePtr& image, double x, double fromY, double toY) {
    // Width 1 selects a single column even for a fractional x: 10.7 truncates to 10, and 11.7 to
    // the excluded 11.
    return inkIn(image, cg::Rect{x, fromY, 1, toY - fromY});
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace journeys
