#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/context.h"
#include "platform/graphics/tests/probe.h"

namespace cg {
namespace {

using namespace cg::testing;

std::shared_ptr<BitmapContext> make(std::size_t w, std::size_t h, PixelFormat f = PixelFormat::RGBAPremultiplied) {
    auto c = BitmapContext::create(w, h, f);
    EXPECT_TRUE(c);
    return c;
}

TEST(BitmapContextTest, LayoutAndInitialPixels) {
    struct Case {
        PixelFormat format;
        Rgba initial;
    } cases[] = {{PixelFormat::RGBAPremultiplied, kClear},
                 {PixelFormat::ARGBPremultiplied, kClear},
                 {PixelFormat::XRGB, kBlack}};
    for (const Case& c : cases) {
        auto ctx = make(7, 3, c.format);
        EXPECT_EQ(ctx->width(), 7u);
        EXPECT_EQ(ctx->height(), 3u);
        EXPECT_GE(ctx->bytesPerRow(), 28u);
        EXPECT_EQ(ctx->pixel(6, 2), c.initial);
    }
    ns::ErrorPtr error;
    EXPECT_FALSE(BitmapContext::create(0, 10, PixelFormat::XRGB, &error));
    ASSERT_TRUE(error);
}

TEST(BitmapContextTest, OriginIsBottomLeftWithYUp) {
    auto c = make(10, 10);
    c->setRGBFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 2, 2));
    // Memory row 0 is the top of the picture; user y = 0 is its bottom.
    EXPECT_EQ(c->pixel(0, 9), kRed);
    EXPECT_EQ(c->pixel(0, 0), kClear);
    EXPECT_EQ(at(*c, 1, 1), kRed);
    EXPECT_EQ(c->getCTM(), AffineTransform::identity());
}

TEST(BitmapContextTest, PixelLayoutsStoreBytesAsDocumented) {
    auto rgba = make(1, 1, PixelFormat::RGBAPremultiplied);
    rgba->setRGBFillColor(1, 0.5, 0, 1);
    rgba->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(rgba->data()[0], 255);
    EXPECT_NEAR(rgba->data()[1], 128, 1);
    EXPECT_EQ(rgba->data()[2], 0);
    EXPECT_EQ(rgba->data()[3], 255);

    auto xrgb = make(1, 1, PixelFormat::XRGB);
    xrgb->setRGBFillColor(0, 0, 1, 1);
    xrgb->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(xrgb->rowWords(0)[0], 0xFF0000FFu);
}

TEST(BitmapContextTest, CallerMemoryIsDrawnInto) {
    std::vector<std::uint32_t> words(4 * 2, 0);
    auto c = BitmapContext::create(words.data(), 4, 2, 16, PixelFormat::XRGB);
    ASSERT_TRUE(c);
    c->setRGBFillColor(0, 1, 0, 1);
    c->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(words[4] & 0xFFFFFFu, 0x00FF00u);  // bottom row is the second in memory
    EXPECT_EQ(words[0] & 0xFFFFFFu, 0u);
}

TEST(BitmapContextTest, NonZeroVersusEvenOddFill) {
    auto c = make(100, 100);
    Path p;
    p.addRect(Rect(0, 0, 100, 100));
    p.addRect(Rect(25, 25, 50, 50));
    c->setRGBFillColor(0, 0, 1, 1);
    c->addPath(p);
    c->fillPath();
    EXPECT_EQ(at(*c, 50, 50), kBlue);
    EXPECT_EQ(at(*c, 5, 5), kBlue);

    auto e = make(100, 100);
    e->setRGBFillColor(0, 0, 1, 1);
    e->addPath(p);
    e->eoFillPath();
    EXPECT_EQ(at(*e, 50, 50), kClear);
    EXPECT_EQ(at(*e, 5, 5), kBlue);
    EXPECT_TRUE(e->isPathEmpty());  // filling consumes the path
}

TEST(BitmapContextTest, RoundCapsAndJoins) {
    // A thick polyline from (20, 20) right to (60, 20) and up to (60, 60).
    auto draw = [](LineCap cap, LineJoin join) {
        auto c = make(100, 100);
        c->setShouldAntialias(false);
        c->setRGBStrokeColor(0, 0, 0, 1);
        c->setLineWidth(20);
        c->setLineCap(cap);
        c->setLineJoin(join);
        c->moveToPoint(20, 20);
        c->addLineToPoint(60, 20);
        c->addLineToPoint(60, 60);
        c->strokePath();
        return c;
    };
    auto round = draw(LineCap::Round, LineJoin::Round);
    auto butt = draw(LineCap::Butt, LineJoin::Miter);
    // Past the start the round cap reaches 10 units; the butt cap nothing.
    EXPECT_EQ(at(*round, 12, 20), kBlack);
    EXPECT_EQ(at(*butt, 12, 20), kClear);
    // The outer corner of the join: a miter fills it, a round join leaves its tip empty.
    EXPECT_EQ(at(*butt, 69, 11), kBlack);
    EXPECT_EQ(at(*round, 69, 11), kClear);
    EXPECT_EQ(at(*round, 66, 14), kBlack);
    // Square caps reach as far as round ones along the line, and fill the cap's corners.
    auto square = draw(LineCap::Square, LineJoin::Miter);
    EXPECT_EQ(at(*square, 11, 11), kBlack);
    EXPECT_EQ(at(*round, 11, 11), kClear);
}

TEST(BitmapContextTest, MiterLimitIsTheMiterLengthOverTheLineWidth) {
    // Two lines meeting at 40 degrees: the miter is 1 / sin(20°) ≈ 2.92 line widths long.
    const double kPi = 3.14159265358979323846, angle = 40 * kPi / 180;
    const Point a{10, 20}, b{90, 20}, c{90 - 80 * std::cos(angle), 20 + 80 * std::sin(angle)};
    // The tip lies beyond b, away from the inside of the angle.
    double ix = -1 - std::cos(angle), iy = std::sin(angle), il = std::hypot(ix, iy);
    Point probe{b.x - ix / il * 11, b.y - iy / il * 11};
    struct Case {
        double limit;
        bool tip;
    } cases[] = {{4, true}, {3, true}, {2.8, false}, {2, false}};
    for (const Case& k : cases) {
        auto ctx = make(120, 100);
        ctx->setShouldAntialias(false);
        ctx->setLineWidth(10);
        ctx->setLineJoin(LineJoin::Miter);
        ctx->setMiterLimit(k.limit);
        ctx->moveToPoint(a.x, a.y);
        ctx->addLineToPoint(b.x, b.y);
        ctx->addLineToPoint(c.x, c.y);
        ctx->strokePath();
        EXPECT_EQ(at(*ctx, std::size_t(probe.x), std::size_t(probe.y)) == kBlack, k.tip) << k.limit;
    }
}

TEST(BitmapContextTest, TransformsStackWithSaveAndRestore) {
    auto c = make(100, 100);
    c->setRGBFillColor(1, 0, 0, 1);
    c->saveGState();
    c->translateCTM(50, 50);
    c->scaleCTM(2, 2);
    c->fillRect(Rect(0, 0, 5, 5));  // lands on 50..60
    c->restoreGState();
    c->fillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(at(*c, 59, 59), kRed);
    EXPECT_EQ(at(*c, 61, 61), kClear);
    EXPECT_EQ(at(*c, 4, 4), kRed);
    EXPECT_EQ(c->getCTM(), AffineTransform::identity());
}

TEST(BitmapContextTest, ClipBoundingBox) {
    auto c = make(200, 100);
    EXPECT_TRUE(c->clipBoundingBox().equalToRect(Rect(0, 0, 200, 100)));
    c->saveGState();
    c->clipToRect(Rect(10, 20, 30, 40));
    EXPECT_TRUE(c->clipBoundingBox().equalToRect(Rect(10, 20, 30, 40)));
    // In user coordinates, after a change of transform.
    c->translateCTM(10, 20);
    c->scaleCTM(2, 2);
    EXPECT_TRUE(c->clipBoundingBox().equalToRect(Rect(0, 0, 15, 20)));
    // Clips intersect.
    Path circle;
    circle.addEllipseInRect(Rect(5, 5, 20, 20));
    c->clipToPath(circle, FillRule::Winding);
    EXPECT_TRUE(c->clipBoundingBox().equalToRect(Rect(5, 5, 10, 15)));
    c->setRGBFillColor(0, 1, 0, 1);
    c->fillRect(Rect(-100, -100, 1000, 1000));
    c->restoreGState();
    EXPECT_TRUE(c->clipBoundingBox().equalToRect(Rect(0, 0, 200, 100)));
    EXPECT_EQ(at(*c, 35, 45), kGreen);  // inside the circle and the rectangle
    EXPECT_EQ(at(*c, 11, 21), kClear);  // inside the rectangle, outside the circle
    EXPECT_EQ(at(*c, 100, 50), kClear);
    // Disjoint clips leave nothing.
    c->clipToRect(Rect(0, 0, 10, 10));
    c->clipToRect(Rect(50, 50, 10, 10));
    EXPECT_TRUE(c->clipBoundingBox().isNull());
}

TEST(BitmapContextTest, EvenOddClip) {
    auto c = make(100, 100);
    c->addRect(Rect(0, 0, 100, 100));
    c->addRect(Rect(25, 25, 50, 50));
    c->eoClip();
    c->setRGBFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 100, 100));
    EXPECT_EQ(at(*c, 50, 50), kClear);
    EXPECT_EQ(at(*c, 10, 10), kRed);
}

TEST(BitmapContextTest, BlendModes) {
    struct Case {
        BlendMode mode;
        Rgba inside;  // where the source square covers the backdrop
        Rgba outside;  // where the source square covers nothing
    } cases[] = {
        {BlendMode::Normal, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {BlendMode::Multiply, {0, 0, 0, 255}, {0, 0, 255, 255}},
        {BlendMode::Copy, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {BlendMode::SourceAtop, {0, 0, 255, 255}, {0, 0, 0, 0}},
        {BlendMode::Clear, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        auto c = make(20, 10);
        c->setRGBFillColor(1, 0, 0, 1);
        c->fillRect(Rect(0, 0, 10, 10));  // red backdrop on the left half
        c->setBlendMode(k.mode);
        c->setRGBFillColor(0, 0, 1, 1);
        c->fillRect(Rect(5, 0, 15, 10));
        EXPECT_EQ(at(*c, 7, 5), k.inside) << static_cast<int>(k.mode);
        EXPECT_EQ(at(*c, 15, 5), k.outside) << static_cast<int>(k.mode);
        EXPECT_EQ(at(*c, 2, 5), kRed) << static_cast<int>(k.mode);
    }
}

TEST(BitmapContextTest, GlobalAlphaAndGreyColours) {
    auto c = make(10, 10);
    c->setAlpha(0.5);
    c->setGrayFillColor(1, 1);
    c->fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(near(at(*c, 5, 5), Rgba{128, 128, 128, 128}));
    c->clearRect(Rect(0, 0, 5, 10));
    EXPECT_EQ(at(*c, 2, 5), kClear);
}

TEST(BitmapContextTest, AntialiasingOffGivesHardEdges) {
    auto soft = make(20, 20);
    auto hard = make(20, 20);
    hard->setShouldAntialias(false);
    for (auto& c : {soft, hard}) {
        c->setRGBFillColor(0, 0, 0, 1);
        c->fillEllipseInRect(Rect(2.3, 2.3, 15, 15));
    }
    int partialSoft = 0, partialHard = 0;
    for (std::size_t y = 0; y < 20; ++y)
        for (std::size_t x = 0; x < 20; ++x) {
            auto a = soft->pixel(x, y)[3], b = hard->pixel(x, y)[3];
            partialSoft += a != 0 && a != 255;
            partialHard += b != 0 && b != 255;
        }
    EXPECT_GT(partialSoft, 0);
    EXPECT_EQ(partialHard, 0);
}

TEST(BitmapContextTest, DashesLeaveGaps) {
    auto c = make(100, 10);
    c->setShouldAntialias(false);
    c->setLineWidth(4);
    c->setLineDash(0, {10, 10});
    c->moveToPoint(0, 5);
    c->addLineToPoint(100, 5);
    c->strokePath();
    EXPECT_EQ(at(*c, 5, 5), kBlack);
    EXPECT_EQ(at(*c, 15, 5), kClear);
    EXPECT_EQ(at(*c, 25, 5), kBlack);
}

TEST(BitmapContextTest, ImagesAreDrawnUprightInYUpSpace) {
    // An image whose top half is red and bottom half blue, as stored (rows top to bottom).
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = &pixels[(row * 4 + x) * 4];
            p[0] = row < 2 ? 255 : 0;
            p[2] = row < 2 ? 0 : 255;
            p[3] = 255;
        }
    ImagePtr image = Image::fromPixels(pixels.data(), 4, 4, 16, PixelFormat::RGBAPremultiplied);
    auto c = make(40, 40);
    c->setInterpolationQuality(InterpolationQuality::None);
    c->drawImage(Rect(0, 0, 40, 40), *image);
    EXPECT_EQ(c->pixel(20, 2), kRed);    // the top of the bitmap in memory
    EXPECT_EQ(c->pixel(20, 37), kBlue);  // its bottom
    EXPECT_EQ(at(*c, 20, 37), kRed);     // high y in user space is the top

    // The snapshot of the bitmap keeps the same row order, so drawing it again is still upright.
    ImagePtr snapshot = c->makeImage();
    EXPECT_EQ(snapshot->pixel(20, 2), kRed);
    auto d = make(40, 40);
    d->drawImage(Rect(0, 0, 40, 40), *snapshot);
    EXPECT_EQ(d->pixel(20, 2), kRed);
}

TEST(BitmapContextTest, LinearAndRadialGradients) {
    Gradient g{{Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)}, {0, 1}};
    auto c = make(100, 10);
    c->drawLinearGradient(g, {20, 0}, {80, 0}, 0);
    EXPECT_EQ(at(*c, 10, 5), kClear);  // before the start, not extended
    EXPECT_EQ(at(*c, 90, 5), kClear);
    EXPECT_TRUE(near(at(*c, 21, 5), kRed, 12));
    EXPECT_TRUE(near(at(*c, 79, 5), kBlue, 12));
    auto e = make(100, 10);
    e->drawLinearGradient(g, {20, 0}, {80, 0},
                          kGradientDrawsBeforeStartLocation | kGradientDrawsAfterEndLocation);
    EXPECT_EQ(at(*e, 5, 5), kRed);
    EXPECT_EQ(at(*e, 95, 5), kBlue);

    auto r = make(100, 100);
    r->drawRadialGradient(g, {50, 50}, 0, {50, 50}, 40, 0);
    EXPECT_TRUE(near(at(*r, 50, 50), kRed, 12));
    EXPECT_TRUE(near(at(*r, 50, 88), kBlue, 20));
    EXPECT_EQ(at(*r, 50, 95), kClear);
}

}  // namespace
}  // namespace cg
