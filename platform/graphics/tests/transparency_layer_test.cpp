#include <gtest/gtest.h>

#include "platform/graphics/context.h"
#include "platform/graphics/tests/probe.h"

namespace cg {
namespace {

using namespace cg::testing;

std::shared_ptr<BitmapContext> redBackdrop() {
    auto c = BitmapContext::create(40, 10, PixelFormat::RGBAPremultiplied);
    c->setRGBFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 40, 10));
    return c;
}

TEST(TransparencyLayerTest, ClearInsideALayerClearsOnlyThatLayer) {
    auto c = redBackdrop();
    c->beginTransparencyLayer();
    c->setRGBFillColor(0, 0, 1, 1);
    c->fillRect(Rect(0, 0, 20, 10));
    c->setBlendMode(BlendMode::Clear);
    c->fillRect(Rect(10, 0, 20, 10));  // erases the blue, must not erase the red below the layer
    c->endTransparencyLayer();
    EXPECT_EQ(at(*c, 5, 5), kBlue);
    EXPECT_EQ(at(*c, 15, 5), kRed);
    EXPECT_EQ(at(*c, 25, 5), kRed);
    EXPECT_EQ(at(*c, 35, 5), kRed);
}

TEST(TransparencyLayerTest, ClearInNestedLayersStaysInTheInnermost) {
    auto c = redBackdrop();
    c->beginTransparencyLayer();
    c->setRGBFillColor(0, 1, 0, 1);
    c->fillRect(Rect(0, 0, 30, 10));  // green in the outer layer
    c->beginTransparencyLayer();
    c->setRGBFillColor(0, 0, 1, 1);
    c->fillRect(Rect(0, 0, 10, 10));  // blue in the inner layer
    c->setBlendMode(BlendMode::Clear);
    c->fillRect(Rect(5, 0, 30, 10));  // clears inner pixels only
    c->endTransparencyLayer();
    // Back in the outer layer the blend mode is the one from before the inner layer.
    c->setRGBFillColor(1, 1, 1, 1);
    c->fillRect(Rect(28, 0, 1, 10));
    c->endTransparencyLayer();
    EXPECT_EQ(at(*c, 2, 5), kBlue);
    EXPECT_EQ(at(*c, 7, 5), kGreen);
    EXPECT_EQ(at(*c, 20, 5), kGreen);
    EXPECT_EQ(at(*c, 28, 5), kWhite);
    EXPECT_EQ(at(*c, 35, 5), kRed);
}

TEST(TransparencyLayerTest, ClearInAnOuterLayerAfterAnInnerOne) {
    auto c = redBackdrop();
    c->beginTransparencyLayer();
    c->beginTransparencyLayer();
    c->setRGBFillColor(0, 0, 1, 1);
    c->fillRect(Rect(0, 0, 20, 10));
    c->endTransparencyLayer();
    c->setBlendMode(BlendMode::Clear);
    c->fillRect(Rect(10, 0, 30, 10));  // clears the composed inner layer's blue, not the backdrop
    c->endTransparencyLayer();
    EXPECT_EQ(at(*c, 5, 5), kBlue);
    EXPECT_EQ(at(*c, 15, 5), kRed);
}

TEST(TransparencyLayerTest, GlobalAlphaAppliesToTheComposedLayer) {
    auto c = BitmapContext::create(40, 10, PixelFormat::RGBAPremultiplied);
    c->setAlpha(0.5);
    c->beginTransparencyLayer();
    // Inside the layer alpha is 1: two overlapping opaque squares stay one opaque area...
    c->setRGBFillColor(0, 0, 1, 1);
    c->fillRect(Rect(0, 0, 20, 10));
    c->fillRect(Rect(10, 0, 20, 10));
    c->endTransparencyLayer();
    // ...which is then laid down at half opacity as a whole, the overlap no darker than the rest.
    EXPECT_TRUE(near(at(*c, 5, 5), Rgba{0, 0, 128, 128}));
    EXPECT_TRUE(near(at(*c, 15, 5), Rgba{0, 0, 128, 128}));
    EXPECT_EQ(at(*c, 35, 5), kClear);

    // Without a layer the overlap is darker.
    auto d = BitmapContext::create(40, 10, PixelFormat::RGBAPremultiplied);
    d->setAlpha(0.5);
    d->setRGBFillColor(0, 0, 1, 1);
    d->fillRect(Rect(0, 0, 20, 10));
    d->fillRect(Rect(10, 0, 20, 10));
    EXPECT_TRUE(near(at(*d, 15, 5), Rgba{0, 0, 191, 191}));
}

TEST(TransparencyLayerTest, EndRestoresTheStateAndRespectsTheClip) {
    auto c = BitmapContext::create(40, 10, PixelFormat::RGBAPremultiplied);
    c->clipToRect(Rect(0, 0, 20, 10));
    c->setAlpha(0.25);
    c->beginTransparencyLayer();
    c->saveGState();  // left unbalanced: the end takes it back
    c->translateCTM(5, 0);
    c->setRGBFillColor(0, 1, 0, 1);
    c->fillRect(Rect(0, 0, 40, 10));
    c->endTransparencyLayer();
    EXPECT_EQ(c->getCTM(), AffineTransform::identity());
    EXPECT_EQ(at(*c, 2, 5), kClear);
    EXPECT_TRUE(near(at(*c, 10, 5), Rgba{0, 64, 0, 64}));
    EXPECT_EQ(at(*c, 30, 5), kClear);
    c->setRGBFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 2, 10));  // still at alpha 0.25 after the layer
    EXPECT_TRUE(near(at(*c, 1, 5), Rgba{64, 0, 0, 64}));
}

TEST(TransparencyLayerTest, LayersInAnOpaqueBitmap) {
    auto c = BitmapContext::create(20, 10, PixelFormat::XRGB);
    c->setRGBFillColor(1, 1, 1, 1);
    c->fillRect(Rect(0, 0, 20, 10));
    c->beginTransparencyLayer();
    c->setRGBFillColor(0, 0, 0, 1);
    c->fillRect(Rect(0, 0, 20, 10));
    c->setBlendMode(BlendMode::Clear);
    c->fillRect(Rect(10, 0, 10, 10));
    c->endTransparencyLayer();
    EXPECT_EQ(at(*c, 5, 5), kBlack);
    EXPECT_EQ(at(*c, 15, 5), kWhite);
}

}  // namespace
}  // namespace cg
