/*
 * Builds small pictures with known pixels, copies them into pixel buffers and compares bytes or
 * sampled colours with values worked out by hand. The first tests cover buffer sizes, compositing,
 * orientation, sampling and refused sizes. The later ones take a picture of a live view, plain or
 * tiled, and send it through the same copy. The colour pattern used for orientation and sampling
 * encodes a pixel's column and row, so a wrong pixel shows where it came from.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "platform/graphics/image.h"
#include "platform/quartz/tiled_layer.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view.h"

// Named: test files share translation units in unity builds.
namespace image_pixel_data_test {

using Rgba = std::array<std::uint8_t, 4>;

// A picture whose stored pixels are given by `pixel(column, row)`, premultiplied RGBA.
ui::ImagePtr picture(std::size_t w, std::size_t h, const std::function<Rgba(std::size_t, std::size_t)>& pixel,
                     cg::ImageOrientation orientation = cg::ImageOrientation::Up, double scale = 1) {
    // Rows are appended from the top without gaps, which matches the stride of w * 4 passed below.
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const Rgba p = pixel(x, y);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
    // The scale changes only the size in points; the stored bitmap stays w x h.
    return std::make_shared<ui::Image>(
        cg::Image::fromPixels(bytes.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied, orientation), scale);
}

Rgba at(const KPXImagePixelData& data, std::uint32_t x, std::uint32_t y) {
    // Uses the buffer's own steps, so a wrong step shows up as a wrong colour.
    const std::uint8_t* p = data.data() + y * data.ystep() + x * data.xstep();
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel a colour of its own, its place readable from its colour.
Rgba placeColour(std::size_t x, std::size_t y) {
    // Columns and rows up to 12 fit in a byte (20 * 12 + 2 = 242); at 13 the value would wrap and
    // places would no longer be distinct.
    return {std::uint8_t(20 * x + 1), std::uint8_t(20 * y + 2), 200, 255};
}

std::array<int, 3> sampled(const KPXColorValuePtr& colour) {
    // Components are bytes divided by 255 and stored as floats; rounding the product recovers the
    // exact byte.
    return {int(std::lround(colour->component(0) * 255)), int(std::lround(colour->component(1) * 255)),
            int(std::lround(colour->component(2) * 255))};
}

TEST(KPXImagePixelData, BufferSidesAreThePointSizesDividedByTheFactorRoundedUp) {
    struct Case {
        std::size_t w, h;
        double scale;
        float factor;
        std::uint32_t xsize, ysize;
    };
    // The cases cover a quotient rounded up (100 / 3 to 34), one that divides evenly (9 / 1.5 =
    // 6), a scale that halves the points (200 pixels at scale 2 give 100) and a factor so large
    // that a side would vanish without rounding up (1 / 1000 to 1).
    for (const Case& c : {Case{100, 50, 1, 3, 34, 17}, Case{100, 50, 1, 1, 100, 50}, Case{7, 3, 1, 2, 4, 2},
                          Case{200, 100, 2, 1, 100, 50}, Case{1, 1, 1, 1000, 1, 1}, Case{9, 9, 1, 1.5f, 6, 6}}) {
        const auto data = KPXImagePixelData::createFromImageReductionFactor(
            picture(c.w, c.h, [](auto, auto) { return Rgba{9, 9, 9, 255}; }, cg::ImageOrientation::Up, c.scale),
            c.factor);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->xsize(), c.xsize) << c.w << " x " << c.h << " / " << c.factor;
        EXPECT_EQ(data->ysize(), c.ysize) << c.w << " x " << c.h << " / " << c.factor;
        EXPECT_EQ(data->xstep(), 4u);
        EXPECT_EQ(data->ystep(), c.xsize * 4);
    }
}

TEST(KPXImagePixelData, PixelsAreCompositedOverWhite) {
    // Transparent, half-covering red, opaque blue; premultiplied as stored.
    const Rgba pixels[] = {{0, 0, 0, 0}, {128, 0, 0, 128}, {0, 0, 255, 255}};
    const auto data = KPXImagePixelData::createFromImageReductionFactor(
        picture(3, 1, [&](std::size_t x, std::size_t) { return pixels[x]; }), 1);
    ASSERT_NE(data, nullptr);
    // Over white, a premultiplied pixel gains 255 - alpha in each colour. The half-covering red
    // thus becomes 128 + 127 = 255 in red and 0 + 127 in green and blue. The tolerance of 1 below
    // leaves room for rounding.
    const Rgba expected[] = {{255, 255, 255, 255}, {255, 127, 127, 255}, {0, 0, 255, 255}};
    for (std::uint32_t x = 0; x < 3; ++x) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(at(*data, x, 0)[k], expected[x][k], 1) << "pixel " << x << " byte " << k;
    }
    EXPECT_EQ(sampled(data->pointSampleColorAtXY({0, 0})), (std::array<int, 3>{255, 255, 255}));
}

TEST(KPXImagePixelData, EveryOrientationIsCopiedUpright) {
    // How the upright picture (W' × H') reads the stored one (W × H) for each orientation.
    using Map = std::function<std::array<std::size_t, 2>(std::size_t x, std::size_t y, std::size_t W, std::size_t H)>;
    struct Case {
        cg::ImageOrientation orientation;
        bool turned;
        Map stored;
    };
    // The lambdas take an output place and return the stored one. With W = 5 and H = 3, output (0,
    // 0) comes from stored (4, 0) for Left and from (0, 2) for Right.
    const Case cases[] = {
        {cg::ImageOrientation::Up, false, [](auto x, auto y, auto, auto) { return std::array{x, y}; }},
        {cg::ImageOrientation::Down, false, [](auto x, auto y, auto W, auto H) { return std::array{W - 1 - x, H - 1 - y}; }},
        {cg::ImageOrientation::Left, true, [](auto x, auto y, auto W, auto) { return std::array{W - 1 - y, x}; }},
        {cg::ImageOrientation::Right, true, [](auto x, auto y, auto, auto H) { return std::array{y, H - 1 - x}; }},
        {cg::ImageOrientation::UpMirrored, false, [](auto x, auto y, auto W, auto) { return std::array{W - 1 - x, y}; }},
        {cg::ImageOrientation::DownMirrored, false, [](auto x, auto y, auto, auto H) { return std::array{x, H - 1 - y}; }},
        {cg::ImageOrientation::LeftMirrored, true, [](auto x, auto y, auto, auto) { return std::array{y, x}; }},
        {cg::ImageOrientation::RightMirrored, true,
         [](auto x, auto y, auto W, auto H) { return std::array{W - 1 - y, H - 1 - x}; }},
    };
    // Unequal sides make a swapped width and height visible; a square would hide it.
    const std::size_t W = 5, H = 3;
    for (const Case& c : cases) {
        const auto data = KPXImagePixelData::createFromImageReductionFactor(picture(W, H, placeColour, c.orientation), 1);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->xsize(), c.turned ? H : W) << int(c.orientation);
        ASSERT_EQ(data->ysize(), c.turned ? W : H) << int(c.orientation);
        for (std::uint32_t y = 0; y < data->ysize(); ++y)
            for (std::uint32_t x = 0; x < data->xsize(); ++x) {
                const auto [sx, sy] = c.stored(x, y, W, H);
                // Compared exactly, because turning or mirroring at factor 1 must not blend
                // neighbouring pixels.
                EXPECT_EQ(at(*data, x, y), placeColour(sx, sy)) << "orientation " << int(c.orientation) << " at " << x
                                                                << ", " << y;
            }
    }
}

TEST(KPXImagePixelData, SamplingClampsAndRoundsHalvesAwayFromZero) {
    const auto data = KPXImagePixelData::createFromImageReductionFactor(picture(10, 10, placeColour), 1);
    ASSERT_NE(data, nullptr);
    // Undoes the place pattern: a red of 61 gives column (61 - 1) / 20 = 3, a green of 82 gives
    // row (82 - 2) / 20 = 4.
    auto place = [](const KPXColorValuePtr& colour) {
        const auto rgb = sampled(colour);
        return std::array<int, 2>{(rgb[0] - 1) / 20, (rgb[1] - 2) / 20};
    };
    struct Case {
        double x, y;
        int column, row;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves go up (2.5 to 3, 3.5 to 4, 0.5 to 1) and 2.49 goes down to 2. Values outside 0 to 9
    // land on the nearest edge, and a coordinate that is not a number lands on the last column.
    for (const Case& c : {Case{-5, 2.5, 0, 3}, Case{1000, 1000, 9, 9}, Case{2.49, 3.5, 2, 4}, Case{0.5, -0.5, 1, 0},
                          Case{8.6, 9.4, 9, 9}, Case{-1e30, 1e30, 0, 9}, Case{nan, 0, 9, 0}}) {
        EXPECT_EQ(place(data->pointSampleColorAtXY({c.x, c.y})), (std::array<int, 2>{c.column, c.row}))
            << c.x << ", " << c.y;
    }
    // The corner (1, 1) maps to (10, 10), one past the last pixel, and is clamped to 9; the middle
    // maps to exactly 5.
    EXPECT_EQ(place(data->pointSampleColorAtUV({1, 1})), (std::array<int, 2>{9, 9}));
    EXPECT_EQ(place(data->pointSampleColorAtUV({0.5, 0.5})), (std::array<int, 2>{5, 5}));
    EXPECT_EQ(place(data->pointSampleColorAtUV({0, 0})), (std::array<int, 2>{0, 0}));
    // The sample is an RGB value of the bytes divided by 255.
    const auto colour = data->pointSampleColorAtXY({3, 4});
    // Column 3, row 4 holds the bytes 61, 82 and 200, which are the expected fractions below.
    EXPECT_EQ(colour->colorSpace(), KPXColorSpace::defaultRGB());
    EXPECT_FLOAT_EQ(colour->component(0), float(61 / 255.0));
    EXPECT_FLOAT_EQ(colour->component(1), float(82 / 255.0));
    EXPECT_FLOAT_EQ(colour->component(2), float(200 / 255.0));
}

TEST(KPXImagePixelData, ABufferWithoutPixelsAnswersNoColour) {
    const auto none = KPXImagePixelData::createFromImageReductionFactor(nullptr, 1);
    // A missing image still gives an object, with zero sides; only the colour lookups answer null.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->xsize(), 0u);
    EXPECT_EQ(none->ysize(), 0u);
    EXPECT_EQ(none->pointSampleColorAtXY({0, 0}), nullptr);
    EXPECT_EQ(none->pointSampleColorAtUV({0.5, 0.5}), nullptr);
    // A row of pixels without height has nothing to read either.
    const KPXImagePixelData flat(nullptr, 7, 0);
    EXPECT_EQ(flat.pointSampleColorAtXY({3, 0}), nullptr);
}

TEST(KPXImagePixelData, SizesNoBufferCanHoldGiveNone) {
    // Two pixels divided by the smallest positive double overflow to infinity, which makes the
    // first case below.
    const auto tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* what;
        double scale;
        float factor;
    };
    // The other scales fail at different checks. At 1e-12 a side is 2e12 pixels, too long by
    // itself. At 1e-6 the sides of 2,000,000 pass, but their product times 4 is 1.6e13 bytes. The
    // factor -2 gives a side of -1.
    for (const Case& c : {Case{"infinite points", tiny, 1}, Case{"a factor that is not a number", 1, std::nanf("")},
                          Case{"a negative factor", 1, -2}, Case{"sides beyond a bitmap", 1e-12, 1},
                          Case{"a byte count beyond a bitmap", 1e-6, 1}}) {
        EXPECT_EQ(KPXImagePixelData::createFromImageReductionFactor(
                      picture(2, 2, [](auto, auto) { return Rgba{1, 2, 3, 255}; }, cg::ImageOrientation::Up, c.scale),
                      c.factor),
                  nullptr)
            << c.what;
    }
}

class ViewSnapshotTest : public testing::Test {
protected:
    // The main screen is shared by the whole process, so a scale set in one test must not reach
    // the next.
    void TearDown() override { ui::Screen::resetForTesting(); }
};

TEST_F(ViewSnapshotTest, AViewIsPicturedAtTheScreensScaleAndWrappedAtScaleOne) {
    ui::Screen::mainScreen()->setScale(2);
    // The origin is away from zero on purpose: the picture must start at the view's own corner,
    // not at its place in a parent.
    auto view = ui::View::make({100, 200, 40, 30});
    view->setBackgroundColor(cg::Color::rgb(1, 1, 1));
    auto square = ui::View::make({10, 5, 10, 10});
    square->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    view->addSubview(square);

    const auto image = KPXImagePixelData::createSourceImageWithView(view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->size(), (cg::Size{80, 60}));
    const auto data = KPXImagePixelData::createFromImageReductionFactor(image, 1);
    ASSERT_EQ(data->xsize(), 80u);
    ASSERT_EQ(data->ysize(), 60u);
    for (std::uint32_t y = 0; y < 60; ++y)
        for (std::uint32_t x = 0; x < 80; ++x) {
            // The square's 10 to 20 by 5 to 15 points become 20 to 40 by 10 to 30 pixels at scale
            // 2. Its edges fall between pixels, so there is no blended border and the colours can
            // be compared exactly.
            const bool inSquare = x >= 20 && x < 40 && y >= 10 && y < 30;
            ASSERT_EQ(at(*data, x, y), (inSquare ? Rgba{255, 0, 0, 255} : Rgba{255, 255, 255, 255})) << x << ", " << y;
        }
}

// Draws its whole area green, tile by tile on the tile threads.
class GreenTiledView : public ui::View {
public:
    // The view is given its tiled layer at construction, so its content is drawn through tiles
    // from the start.
    GreenTiledView() : ui::View(cg::Rect{0, 0, 50, 40}, makeLayer()) {}
    void drawRect(const cg::Rect&) override {
        cg::Context* ctx = currentContext();
        ctx->setFillColor(cg::Color::rgb(0, 1, 0));
        // Fills just the clip of the current call, so a tile that is not drawn cannot be covered
        // by a neighbour's drawing.
        ctx->fillRect(ctx->clipBoundingBox());
    }

private:
    // Static, because it runs to supply an argument to the base constructor, before the view
    // itself exists.
    static ca::LayerPtr makeLayer() {
        auto tiled = ca::TiledLayer::make();
        // At 16 x 16, an area of 50 x 40 needs 4 columns and 3 rows, with the last column 2 wide
        // and the last row 8 high, so partly filled tiles are tested too.
        tiled->setTileSize({16, 16});
        return tiled;
    }
};

TEST_F(ViewSnapshotTest, TiledContentIsPicturedInFull) {
    auto view = std::make_shared<GreenTiledView>();
    const auto image = KPXImagePixelData::createSourceImageWithView(view);
    ASSERT_NE(image, nullptr);
    const auto data = KPXImagePixelData::createFromImageReductionFactor(image, 1);
    ASSERT_EQ(data->xsize(), 50u);
    // Undrawn parts would come out white from the compositing, so a tile missing from the snapshot
    // fails at its first pixel.
    for (std::uint32_t y = 0; y < data->ysize(); ++y)
        for (std::uint32_t x = 0; x < data->xsize(); ++x) ASSERT_EQ(at(*data, x, y), (Rgba{0, 255, 0, 255})) << x << ", " << y;
}

}  // namespace image_pixel_data_test
