/*
 * Checks the saturation and brightness field at two levels: the function that fills one row of
 * pixels, and the view that builds a bitmap from such rows. Rows are compared with an independent
 * double precision conversion, with saturation rising along the row at a fixed hue and brightness.
 * The view tests cover the mapping between points and values, the lifetime of the buffer and the
 * picture that reaches the window. The view has no bitmap until a hue is set, so those tests set
 * one before they read pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_sb_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"

namespace {

// The textbook conversion, pixel by pixel in double precision: what the incremental row must match
// within one step of the truncation.
std::array<double, 3> hsbToRgbOracle(double h, double s, double v) {
    // Hues above 0.99999 fold to 0, which keeps the sector within 0 to 5. For hue 1/3 at full
    // saturation and brightness, h6 is 2 and f is 0, so sector 2 gives p = 0, v = 1, t = 0, which
    // is green.
    double h6 = h > 0.99999 ? 0 : 6 * h;
    const int sector = static_cast<int>(h6);
    const double f = h6 - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

std::vector<std::uint8_t> markRow(float hue, float brightness, unsigned long n) {
    // One spare pixel past the end shows that exactly n are written; fourth bytes stay 0xAB.
    std::vector<std::uint8_t> row(4 * (n + 1), 0xAB);
    KPXHSBMarkPixelLine(hue, brightness, row.data(), n);
    return row;
}

TEST(HSBMarkPixelLine, AHundredPixelsAtFullBrightnessOfRedRunFromAlmostWhiteToRed) {
    // Pixel k has saturation (k + 1) / n, so the row starts at 0.01 rather than 0. Its green and
    // blue are 0.99 * 255 = 252.45, cut to 252, and the last pixel, at byte 396, reaches full
    // saturation.
    const auto row = markRow(0, 1, 100);
    EXPECT_EQ((std::array<int, 3>{row[0], row[1], row[2]}), (std::array<int, 3>{255, 252, 252}));
    EXPECT_EQ((std::array<int, 3>{row[396], row[397], row[398]}), (std::array<int, 3>{255, 0, 0}));
    for (unsigned long k = 0; k <= 100; ++k) EXPECT_EQ(row[4 * k + 3], 0xAB);
    for (int i = 400; i < 404; ++i) EXPECT_EQ(row[static_cast<std::size_t>(i)], 0xAB);
}

TEST(HSBMarkPixelLine, AHueOfAlmostOneDrawsRedButJustBelowStaysInTheLastSector) {
    EXPECT_EQ(markRow(0.999995f, 1, 50), markRow(0, 1, 50));
    // 0.99999 itself stays in sector 5 (red, p, q), which at f close to 1 looks almost the same; a mid
    // brightness and a long row show q above p where sector 0's green and blue are equal.
    const unsigned long n = 4000;
    // Here f is about 0.99994, so q exceeds p by at most 0.00006, or 0.015 of a level. The two
    // differ only where truncation falls between them, which needs many finely spaced saturations
    // to happen at all.
    const auto sector5 = markRow(0.99999f, 1, n);
    const auto sector0 = markRow(0.999995f, 1, n);
    int blueAboveGreen = 0;
    for (unsigned long k = 0; k < n; ++k) {
        EXPECT_EQ(sector0[4 * k + 1], sector0[4 * k + 2]);
        blueAboveGreen += sector5[4 * k + 2] > sector5[4 * k + 1];
    }
    EXPECT_GT(blueAboveGreen, 0);
}

TEST(HSBMarkPixelLine, RowsMatchTheDirectConversionOnRandomHuesBrightnessesAndLengths) {
    // The fixed seed makes every run test the same values.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    const float hues[] = {0, 1.0f / 6, 2.0f / 6, 0.5f, 4.0f / 6, 5.0f / 6, 1, 0.99999f};
    for (int trial = 0; trial < 200; ++trial) {
        // The first eight trials take the sector edges and both sides of the wrap. Every fifth
        // trial uses full brightness and every seventh a single pixel, which must come out fully
        // saturated.
        const float hue = trial < 8 ? hues[trial] : unit(random);
        const float v = trial % 5 == 0 ? 1.0f : unit(random);
        const unsigned long n = trial % 7 == 0 ? 1 : 1 + random() % 600;
        const auto row = markRow(hue, v, n);
        for (unsigned long k = 0; k < n; ++k) {
            const auto rgb = hsbToRgbOracle(hue, static_cast<double>(k + 1) / n, v);
            for (int c = 0; c < 3; ++c) {
                const double expected = std::floor(rgb[static_cast<std::size_t>(c)] * 255);
                ASSERT_NEAR(row[4 * k + c], expected, 1) << "hue " << hue << " v " << v << " n " << n << " k " << k;
            }
        }
    }
    // A length of zero writes nothing, so the spare pixel is untouched. The null row on the next
    // line must simply return.
    EXPECT_EQ(markRow(0.3f, 1, 0), std::vector<std::uint8_t>(4, 0xAB));
    KPXHSBMarkPixelLine(0.3f, 1, nullptr, 10);
    // A brightness beyond 1 saturates instead of wrapping.
    EXPECT_EQ(markRow(0, 2, 4)[0], 255);
}

class SaturationBrightnessSquare : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
    }
    std::shared_ptr<KPXColorPickerSBView> place(const cg::Rect& frame) {
        auto view = std::make_shared<KPXColorPickerSBView>(frame);
        root->view()->addSubview(view);
        return view;
    }
    // Members are destroyed in reverse order, so the host outlives the window and controller
    // declared after it.
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(SaturationBrightnessSquare, PositionsMapToSaturationAndBrightnessBothWays) {
    auto view = place({20, 30, 200, 100});
    float s = -1, b = -1;
    // Positions are relative to the view, so its origin (20, 30) plays no part. Saturation is x /
    // 200 and brightness 1 - y / 100, which turns (50, 25) into 0.25 and 0.75.
    view->valueAtPosition({200, 100}, &s, &b);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(b, 0);
    view->valueAtPosition({50, 25}, &s, &b);
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    view->valueAtPosition({-20, 150}, &s, &b);  // no clamping
    EXPECT_FLOAT_EQ(s, -0.1f);
    EXPECT_FLOAT_EQ(b, -0.5f);
    EXPECT_EQ(view->positionForSaturationBrightness(0, 1), (cg::Point{0, 0}));
    EXPECT_EQ(view->positionForSaturationBrightness(1, 0), (cg::Point{200, 100}));
    EXPECT_EQ(view->positionForSaturationBrightness(0.5f, 0.25f), (cg::Point{100, 75}));
}

TEST_F(SaturationBrightnessSquare, TheFieldIsRenderedOnceSizedAndDrawnWithBrightnessRisingUpward) {
    auto view = place({50, 60, 100, 80});
    EXPECT_EQ(view->bitmapData(), nullptr) << "nothing before the first rendering";
    view->setHueValue(1.0f / 3);  // green
    ASSERT_NE(view->bitmapData(), nullptr);
    EXPECT_EQ(view->xDim(), 100u);
    EXPECT_EQ(view->yDim(), 80u);
    EXPECT_EQ(view->bytesPerLine(), 400u);
    // Kept to show later that a resize and a new hue reuse the same buffer.
    const std::uint8_t* first = view->bitmapData();
    // Memory row 0 is black, the last row the full-brightness ramp.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(first[c], 0);
    // Row 79 is the last of 80, at 400 bytes each, and byte 396 starts its hundredth pixel, where
    // saturation is 1.
    const std::uint8_t* last = first + 79 * 400;
    EXPECT_EQ((std::array<int, 3>{last[396], last[397], last[398]}), (std::array<int, 3>{0, 255, 0}));

    // Resizing keeps the first buffer and its size.
    view->setFrame({50, 60, 180, 150});
    view->setHueValue(0);
    EXPECT_EQ(view->bitmapData(), first);
    EXPECT_EQ(view->xDim(), 100u);
    EXPECT_EQ(view->yDim(), 80u);

    host.step(0.05);
    auto shot = host.snapshot(window);
    ASSERT_TRUE(shot);
    auto at = [&](double x, double y) {
        // The window is 400 points wide, so this is the number of snapshot pixels per point.
        const double scale = static_cast<double>(shot->width()) / 400;
        const auto px = shot->pixel(static_cast<std::size_t>(x * scale), static_cast<std::size_t>(y * scale));
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    // Top right: full red; bottom: dark; top left: nearly white.
    const auto topRight = at(50 + 178, 60 + 2);
    EXPECT_GT(topRight[0], 240);
    EXPECT_LT(topRight[1], 20);
    const auto bottom = at(50 + 90, 60 + 148);
    EXPECT_LT(bottom[0], 20);
    const auto topLeft = at(50 + 1, 60 + 2);
    EXPECT_GT(topLeft[1], 220);
    EXPECT_EQ(view->image(), nullptr) << "drawing keeps no image";
}

TEST_F(SaturationBrightnessSquare, FieldsOfOneRowOrNoneRenderNothing) {
    // The frames are one row high, less than one row high, and without width. The image is checked
    // both after setting the hue and after a host step, so neither path may create one.
    for (const cg::Rect frame : {cg::Rect{0, 0, 100, 1}, cg::Rect{0, 0, 100, 0.5}, cg::Rect{0, 0, 0, 50}}) {
        auto view = place(frame);
        view->setHueValue(0.5f);
        EXPECT_EQ(view->image(), nullptr);
        host.step(0.05);
        EXPECT_EQ(view->image(), nullptr);
        view->removeFromSuperview();
    }
}

}  // namespace
