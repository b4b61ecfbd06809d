/*
 * Displays gradient layers into their backing images and checks single pixels against greys worked
 * out by hand. The tests cover colour stops along the default axis, an axis turned sideways, and
 * the changes that make a displayed layer ask for a repaint.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/gradient_layer.h"

namespace {

class GradientLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().useManualClock(0);
    }
};

cg::Color grey(double level) { return cg::Color::rgb(level, level, level, 1); }

TEST_F(GradientLayerTest, PaintsItsColoursAtTheirLocationsFromTopToBottom) {
    auto layer = ca::GradientLayer::make();
    // The odd height puts the centre of row 50 at 50.5/101 = 0.5, exactly on the middle stop. Row
    // 25 lies at 25.5/101, about halfway to it, so its level is 0.9 and its byte about 230.
    layer->setFrame({0, 0, 4, 101});
    layer->setColors({grey(0.8), grey(1), grey(0.8)});
    layer->setLocations({0, 0.5, 1});
    layer->displayIfNeeded();
    auto img = layer->backingImage();
    ASSERT_TRUE(img);
    ASSERT_EQ(img->height(), 101u);
    EXPECT_LE(std::abs(img->pixel(2, 0)[0] - 204), 2);
    EXPECT_LE(std::abs(img->pixel(2, 50)[0] - 255), 1);
    EXPECT_LE(std::abs(img->pixel(2, 100)[0] - 204), 2);
    EXPECT_LE(std::abs(img->pixel(2, 25)[0] - 230), 2);
    EXPECT_EQ(img->pixel(2, 25)[3], 255);
}

TEST_F(GradientLayerTest, StartAndEndPointsTurnTheAxis) {
    auto layer = ca::GradientLayer::make();
    layer->setFrame({0, 0, 100, 2});
    layer->setColors({grey(0), grey(1)});
    layer->setStartPoint({0, 0.5});
    layer->setEndPoint({1, 0.5});
    layer->displayIfNeeded();
    auto img = layer->backingImage();
    ASSERT_TRUE(img);
    // Pixel centres sit at 0.005 and 0.995 of the axis, so the ends read about 1 and 254, not 0
    // and 255.
    EXPECT_LE(img->pixel(0, 1)[0], 3);
    EXPECT_GE(img->pixel(99, 1)[0], 252);
}

TEST_F(GradientLayerTest, NewColoursAndSizesRepaint) {
    auto layer = ca::GradientLayer::make();
    layer->setFrame({0, 0, 4, 4});
    layer->setColors({grey(1)});
    layer->displayIfNeeded();
    EXPECT_FALSE(layer->needsDisplay());
    layer->setColors({grey(0)});
    EXPECT_TRUE(layer->needsDisplay());
    layer->displayIfNeeded();
    EXPECT_EQ(layer->backingImage()->pixel(1, 1)[0], 0);
    layer->setBounds({0, 0, 8, 8});
    EXPECT_TRUE(layer->needsDisplay());
}

}  // namespace
