/*
 * Checks font metrics, measureText and Context::drawText, mostly against one another so that few
 * exact glyph sizes are assumed. The drawing tests paint black text into a flipped bitmap from
 * viewLike, then ink scans the alpha channel for the box the glyphs cover. Positions are compared
 * with a few pixels of tolerance, because glyphs rarely fill their advance exactly.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "platform/graphics/context.h"
#include "platform/graphics/gui_application.h"
#include "platform/graphics/tests/probe.h"
#include "platform/graphics/text.h"

namespace cg {
namespace {

using namespace cg::testing;

// Columns of a y-down context that hold any ink.
struct InkBounds {
    // With no ink the maxima stay at -1 and the minima at 1 << 30, so a caller can tell a blank
    // bitmap by maxX < 0.
    int minX = 1 << 30, maxX = -1, minRow = 1 << 30, maxRow = -1;
};

InkBounds ink(const BitmapContext& c) {
    InkBounds b;
    // The alpha threshold of 64 keeps the faint edge pixels of antialiased glyphs from widening
    // the box.
    for (std::size_t row = 0; row < c.height(); ++row)
        for (std::size_t x = 0; x < c.width(); ++x)
            if (c.pixel(x, row)[3] > 64) {
                b.minX = std::min(b.minX, int(x));
                b.maxX = std::max(b.maxX, int(x));
                b.minRow = std::min(b.minRow, int(row));
                b.maxRow = std::max(b.maxRow, int(row));
            }
    return b;
}

// A bitmap flipped the way views draw: origin top-left, y down.
std::shared_ptr<BitmapContext> viewLike(std::size_t w, std::size_t h) {
    auto c = BitmapContext::create(w, h, PixelFormat::RGBAPremultiplied);
    // The translation must come before the flip. Together they map y to h - y: with h = 40, y = 0
    // lands at 40, the top edge. In the other order y = 0 would land at -40, outside the bitmap.
    c->translateCTM(0, double(h));
    c->scaleCTM(1, -1);
    return c;
}

TEST(TextTest, TheApplicationObjectIsMadeOnDemandOffscreen) {
    ensureGuiApplication();
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    EXPECT_FALSE(QGuiApplication::platformName().isEmpty());
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. With a display present the platform
    // name depends on the machine, so it isn't checked.
    if (!(display && *display) && !(wayland && *wayland)) {
        EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    }
}

TEST(TextTest, MetricsScaleWithTheSize) {
    FontMetrics small = fontMetrics(Font::systemFont(10));
    FontMetrics large = fontMetrics(Font::systemFont(20));
    EXPECT_GT(small.ascender, 0);
    EXPECT_LT(small.descender, 0);
    EXPECT_NEAR(large.ascender, 2 * small.ascender, 1.0);
    // Liberation Sans, standing in for Helvetica Neue, has an ascent of about 0.9 em.
    EXPECT_NEAR(large.ascender, 18, 2);
}

TEST(TextTest, MeasuringWrapsWithinAWidth) {
    Font font = Font::systemFont(14);
    std::string text = "The quick brown fox jumps over the lazy dog";
    Size oneLine = measureText(text, font);
    FontMetrics m = fontMetrics(font);
    EXPECT_NEAR(oneLine.height, m.lineHeight, 0.01);
    EXPECT_GT(oneLine.width, 200);

    Size wrapped = measureText(text, font, Size{120, 0});
    EXPECT_LE(wrapped.width, 120);
    // The height is a whole number of lines, so more than 2.5 of them means at least three.
    EXPECT_GT(wrapped.height, 2.5 * m.lineHeight);

    Size twoLines = measureText(text, font, Size{120, 2 * m.lineHeight}, LineBreakMode::TruncateTail);
    EXPECT_NEAR(twoLines.height, 2 * m.lineHeight, 0.01);
    EXPECT_NEAR(measureText("a\nb\nc", font).height, 3 * m.lineHeight, 0.01);
    EXPECT_GT(measureText("Bold", Font::boldSystemFont(14)).width, measureText("Bold", font).width);
}

TEST(TextTest, DrawingIsUprightInAFlippedContextAndAligned) {
    Font font = Font::systemFont(20);
    auto left = viewLike(200, 40);
    left->setRGBFillColor(0, 0, 0, 1);
    Size drawn = left->drawText("Dorvo", Rect(0, 0, 200, 40), font, TextAlignment::Left);
    InkBounds l = ink(*left);
    // This must stop the test: without ink the minima below would be meaningless.
    ASSERT_GE(l.maxX, 0);
    EXPECT_LT(l.minX, 5);
    EXPECT_NEAR(drawn.width, measureText("Dorvo", font).width, 0.01);
    // Upright: the capital's top is near the top of the rectangle, the baseline about an ascent down.
    EXPECT_LT(l.minRow, 8);
    // No letter in "Dorvo" descends, so its lowest ink row marks the baseline.
    EXPECT_NEAR(l.maxRow, fontMetrics(font).ascender, 3);

    auto right = viewLike(200, 40);
    right->setRGBFillColor(0, 0, 0, 1);
    right->drawText("Dorvo", Rect(0, 0, 200, 40), font, TextAlignment::Right);
    InkBounds r = ink(*right);
    EXPECT_GT(r.maxX, 190);

    auto centred = viewLike(200, 40);
    centred->setRGBFillColor(0, 0, 0, 1);
    centred->drawText("Dorvo", Rect(0, 0, 200, 40), font, TextAlignment::Center);
    InkBounds c = ink(*centred);
    // Half the sum of the ink's edges is its middle, expected at half of 200; the tolerance covers
    // uneven side bearings.
    EXPECT_NEAR((c.minX + c.maxX) / 2.0, 100, 4);
}

TEST(TextTest, LinesThatDoNotFitAreNotDrawn) {
    Font font = Font::systemFont(14);
    double line = fontMetrics(font).lineHeight;
    auto c = viewLike(80, 100);
    c->setRGBFillColor(0, 0, 0, 1);
    // The bitmap is 100 tall, well beyond the two-line rectangle, so a third line would leave ink
    // that the last check sees.
    Size drawn = c->drawText("one two three four five six seven", Rect(0, 0, 80, line * 2), font);
    EXPECT_NEAR(drawn.height, 2 * line, 0.01);
    EXPECT_LT(ink(*c).maxRow, int(2 * line) + 1);
}

}  // namespace
}  // namespace cg
