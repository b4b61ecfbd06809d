#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "platform/host/headless_host.h"

// Named: test files share translation units in unity builds.
namespace eyedropper_loupe_test {

class Samples : public KPXEyedropperDelegate {
public:
    void eyedropperDidSampleColor(const KPXColorValuePtr& color) override { colors.push_back(color); }
    std::vector<KPXColorValuePtr> colors;
};

// w × h pixels at scale 1 coloured by place.
ui::ImagePtr paintedPicture(std::size_t w, std::size_t h, const std::function<std::uint32_t(std::size_t, std::size_t)>& rgb) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t c = rgb(x, y);
            bytes.insert(bytes.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255});
        }
    return std::make_shared<ui::Image>(cg::Image::fromPixels(bytes.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied));
}

std::uint32_t packed(const KPXColorValuePtr& c) {
    auto channel = [&](int i) { return static_cast<std::uint32_t>(std::lround(c->component(i) * 255)); };
    return channel(0) << 16 | channel(1) << 8 | channel(2);
}

class LoupeTest : public testing::Test {
protected:
    void SetUp() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }

    std::shared_ptr<KPXEyedropperLoupeView> loupe(const cg::Rect& parent, float header) {
        auto l = KPXEyedropperLoupeView::createEyedropperView(parent, header);
        l->setDelegate(samples);
        return l;
    }

    host::HeadlessHost host;
    std::shared_ptr<Samples> samples = std::make_shared<Samples>();
};

TEST_F(LoupeTest, SizesFollowTheLayout) {
    auto pad = KPXEyedropperLoupeView::createEyedropperView({0, 0, 768, 1024}, 0);
    EXPECT_EQ(pad->bounds().size, (cg::Size{120, 120}));
    EXPECT_EQ(pad->sampleImageRadius(), 50);
    EXPECT_EQ(pad->sampleImageView()->frame(), cg::Rect(10, 10, 100, 100));
    EXPECT_TRUE(pad->isHidden());
    EXPECT_EQ(pad->touchPoint(), (cg::Point{0.5, 0.5}));
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto phone = KPXEyedropperLoupeView::createEyedropperView({0, 0, 320, 480}, 0);
    EXPECT_EQ(phone->bounds().size, (cg::Size{106, 106}));
    EXPECT_EQ(phone->sampleImageRadius(), 42);
}

// On the pad the loupe's half height r is 60 and the reach R = r + 30 is 90.
TEST_F(LoupeTest, TheLoupeSitsAboveTheFingerMovesAsideNearTheTopAndStaysBelowTheHeader) {
    const double shift = std::sqrt(90.0 * 90.0 - 50.0 * 50.0);  // about 74.8
    const struct {
        cg::Point finger;
        double centreX;
        double lowerEdge;
    } cases[] = {
        {{100, 10}, 100 + shift, 44 + 120},   // left half: aside to the right, held below the header
        {{700, 10}, 700 - shift, 44 + 120},   // right half: aside to the left
        {{300, 150}, 300, 164},               // y ≥ r + R: straight above, no shift
        {{300, 600}, 300, 570},               // 30 above the finger
        {{5, 600}, 60, 570},                  // the centre kept within [r, width − r]
        {{765, 600}, 708, 570},
        {{300, 1024}, 300, 994},              // still 30 above the finger at the parent's foot
        {{300, -40}, 300, 164},               // above the parent: no shift past the reach, no NaN
    };
    auto l = loupe({0, 0, 768, 1024}, 44);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        l->beginMoveEyedropperToPosition(c.finger);
        EXPECT_NEAR(l->center().x, c.centreX, 1e-6);
        EXPECT_NEAR(l->frame().maxY(), c.lowerEdge, 1e-6);
        EXPECT_GE(l->frame().maxY(), 44 + 120);
    }
    EXPECT_TRUE(samples->colors.empty());  // no source: nothing sampled
}

TEST_F(LoupeTest, TouchPointsTurnWithTheInterface) {
    const struct {
        cg::Point uv;
        int from, to;
        cg::Point want;
    } cases[] = {
        {{0.2, 0.3}, 1, 3, {0.3, 0.8}}, {{0.3, 0.8}, 3, 1, {0.2, 0.3}}, {{0.2, 0.3}, 1, 2, {0.8, 0.7}},
        {{0.2, 0.3}, 1, 4, {0.7, 0.2}}, {{0.7, 0.2}, 4, 1, {0.2, 0.3}}, {{0.2, 0.3}, 3, 4, {0.8, 0.7}},
        {{0.2, 0.3}, 1, 7, {0.2, 0.3}},
    };
    for (const auto& c : cases) {
        const cg::Point got = KPXEyedropperLoupeView::touchPointForOrientation(c.uv, c.from, c.to);
        EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.from << "->" << c.to;
    }
}

// A picture whose colour tells the column: the sampled colour says where the loupe settled.
TEST_F(LoupeTest, LiftingSettlesWhereTheFingerWasAFifthOfASecondBefore) {
    auto columns = paintedPicture(200, 100, [](std::size_t x, std::size_t) { return static_cast<std::uint32_t>(x) << 16; });
    auto l = loupe({0, 0, 200, 100}, 0);
    l->prepareEyedropperWithOrientationSourceImagePreviousColor(1, columns, nullptr);
    auto& loop = ns::RunLoop::main();
    auto settledColumn = [&] { return packed(samples->colors.back()) >> 16; };

    // Every entry younger than 0.2 s: the oldest one.
    l->beginMoveEyedropperToPosition({10, 50});
    for (double x : {20.0, 30.0, 40.0}) {
        loop.advance(0.05);
        l->continueMoveEyedropperToPosition({x, 50});
    }
    loop.advance(0.05);
    l->endMoveEyedropperToPosition({45, 50});
    EXPECT_EQ(settledColumn(), 20u);
    EXPECT_FALSE(l->isTracking());

    // A pause longer than 0.2 s before lifting: the newest.
    l->beginMoveEyedropperToPosition({10, 50});
    l->continueMoveEyedropperToPosition({60, 50});
    loop.advance(0.05);
    l->continueMoveEyedropperToPosition({70, 50});
    loop.advance(0.3);
    l->endMoveEyedropperToPosition({90, 50});
    EXPECT_EQ(settledColumn(), 70u);

    // Entries older than 0.2 s leave the history as new ones come.
    l->beginMoveEyedropperToPosition({10, 50});
    for (int i = 0; i < 10; ++i) {
        loop.advance(0.06);
        l->continueMoveEyedropperToPosition({100.0 + i, 50});
    }
    EXPECT_EQ(l->sampleQueue().size(), 4u);
    EXPECT_EQ(l->sampleQueue().front().x, 109);

    // Begin then end: it stays, and only the begin reported.
    const std::size_t before = samples->colors.size();
    l->beginMoveEyedropperToPosition({150, 50});
    l->endMoveEyedropperToPosition({190, 50});
    EXPECT_EQ(samples->colors.size(), before + 1);
    EXPECT_EQ(settledColumn(), 150u);
    EXPECT_NEAR(l->touchPoint().x, 0.75, 1e-9);

    // Not tracking: the end moves straight to its point; a cancel stops the tracking.
    l->endMoveEyedropperToPosition({40, 50});
    EXPECT_EQ(settledColumn(), 40u);
    l->beginMoveEyedropperToPosition({10, 50});
    l->cancelMoveEyedropper();
    EXPECT_FALSE(l->isTracking());
}

TEST_F(LoupeTest, PreparingReportsTheColourAtTheParentsMiddleAndNoSourceReportsNothing) {
    auto quarters = paintedPicture(100, 100, [](std::size_t x, std::size_t y) {
        return x < 50 ? 0xFF0000u : (y < 50 ? 0x00FF00u : 0x0000FFu);
    });
    auto l = loupe({0, 0, 100, 100}, 0);
    auto previous = KPXColorValue::colorWithRedGreenBlue(0, 0, 0);
    l->prepareEyedropperWithOrientationSourceImagePreviousColor(1, quarters, previous);
    ASSERT_EQ(samples->colors.size(), 1u);
    EXPECT_EQ(packed(samples->colors[0]), 0x0000FFu);  // (50, 50) rounds into the blue quarter
    EXPECT_EQ(l->previousSampleColor(), previous);

    auto empty = loupe({0, 0, 100, 100}, 0);
    samples->colors.clear();
    empty->prepareEyedropperWithOrientationSourceImagePreviousColor(1, nullptr, previous);
    empty->beginMoveEyedropperToPosition({10, 10});
    empty->continueMoveEyedropperToPosition({20, 20});
    empty->endMoveEyedropperToPosition({30, 30});
    EXPECT_TRUE(samples->colors.empty());
    EXPECT_EQ(empty->sampleColor(), nullptr);
    EXPECT_TRUE(!empty->pixelData() || empty->pixelData()->xsize() == 0);
}

// A view source is pictured as it shows; on the desktop's landscape window it is not turned.
TEST_F(LoupeTest, AViewSourceIsSampledWhereItShowsTheColour) {
    auto window = host.makeWindow({0, 0, 400, 300});
    auto source = ui::View::make({0, 0, 400, 300});
    source->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    auto red = ui::View::make({300, 0, 100, 100});
    red->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    source->addSubview(red);
    window->addSubview(source);
    auto l = loupe({0, 0, 400, 300}, 0);
    window->addSubview(l);
    l->prepareEyedropperWithOrientationSourceViewPreviousColor(3, source, nullptr);
    EXPECT_EQ(l->currentOrientation(), 1);
    l->beginMoveEyedropperToPosition({350, 50});
    EXPECT_EQ(packed(samples->colors.back()), 0xFF0000u);
    l->endMoveEyedropperToPosition({50, 250});  // no moves between: it stays
    EXPECT_EQ(packed(samples->colors.back()), 0xFF0000u);
    l->beginMoveEyedropperToPosition({50, 250});
    EXPECT_EQ(packed(samples->colors.back()), 0x0000FFu);
    // The window turns: the picture is taken again and the loupe stays over the same place.
    l->rotationDidFinishWithOrientationBounds(1, {0, 0, 400, 300});
    EXPECT_NEAR(l->touchPoint().x, 0.125, 1e-9);
    EXPECT_NEAR(l->touchPoint().y, 250.0 / 300, 1e-9);
}

// The magnified circle shows the r × r square around the touch point at twice its size, black where the
// square reaches past the source.
TEST_F(LoupeTest, TheMagnifiedCircleShowsTheSquareAroundTheTouchPointAndBlackPastTheEdge) {
    auto window = host.makeWindow({0, 0, 400, 400});
    auto halves = paintedPicture(400, 400, [](std::size_t x, std::size_t) { return x < 200 ? 0xFF0000u : 0x00FF00u; });
    auto l = loupe({0, 0, 400, 400}, 0);
    window->addSubview(l);
    l->prepareEyedropperWithOrientationSourceImagePreviousColor(1, halves, nullptr);
    l->appear();
    host.step(0.3);
    auto pixelAt = [&](cg::Point inSample) {
        cg::ImagePtr shot = host.snapshot(window);
        const double scale = shot->width() / 400.0;
        const cg::Point p = l->sampleImageView()->convertPointToView(inSample, nullptr);
        return shot->pixel(static_cast<std::size_t>(p.x * scale), static_cast<std::size_t>(p.y * scale));
    };
    using Pixel = std::array<std::uint8_t, 4>;
    // At the boundary between the halves: red on the circle's left, green on its right.
    l->beginMoveEyedropperToPosition({200, 300});
    host.step(0.05);
    EXPECT_EQ(pixelAt({30, 50}), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt({70, 50}), (Pixel{0, 255, 0, 255}));
    // At the top-left corner of the source: black above and left of it, red below and right.
    l->continueMoveEyedropperToPosition({0, 0});
    host.step(0.05);
    EXPECT_EQ(pixelAt({30, 30}), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt({70, 70}), (Pixel{255, 0, 0, 255}));
}

// The magnified square as the loupe showed it when it drew the whole picture on its margin once and cut
// every square from that: the picture turned upright on a transparent margin of r picture pixels, the square
// 2r pixels a side around the touch point.
cg::ImagePtr squareCutFromTheWholeMarginedPicture(const ui::ImagePtr& picture, long r, long cx, long cy) {
    const cg::Image& bitmap = *picture->cgImage();
    const cg::Size upright = kpx::UIImageSize(bitmap);
    const auto width = std::size_t(upright.width) + 2 * std::size_t(r);
    const auto height = std::size_t(upright.height) + 2 * std::size_t(r);
    auto canvas = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    canvas->translateCTM(double(r), double(r));
    canvas->concatCTM(kpx::UIImageOrientationTransform(bitmap));
    canvas->drawImage(cg::Rect(0, 0, double(bitmap.width()), double(bitmap.height())), bitmap);
    const cg::Rect square = cg::Rect(double(cx), double(cy), double(2 * r), double(2 * r))
                                .intersection(cg::Rect(0, 0, double(width), double(height)));
    return kpx::UIImageCreateSubImage(canvas->makeImage(), square);
}

// For random pictures in each of the four orientations and touch points anywhere (edges and corners included),
// the magnified square is the one cut from the whole margined picture; upright, it holds exactly the picture's
// pixels around the touch point (taken from the full-size pixel copy), transparent past its edges.
TEST_F(LoupeTest, TheMagnifiedSquareIsThePictureAroundTheTouchPointOnItsMargin) {
    std::mt19937 random(1311);
    for (int turn = 1; turn <= 4; ++turn) {
        // Sides of powers of two, so that touch points turn into fractions of the parent and back exactly.
        const std::size_t w = std::size_t(64) << (random() % 2), h = std::size_t(64) << (random() % 2);
        auto stored = paintedPicture(w, h, [&](std::size_t, std::size_t) { return std::uint32_t(random() & 0xFFFFFF); });
        auto picture = KPXEyedropperLoupeView::rotateImageOrientation(stored, turn);
        const bool sideways = turn == 3 || turn == 4;
        const std::size_t uw = sideways ? h : w, uh = sideways ? w : h;
        const auto upright = KPXImagePixelData::createFromImageReductionFactor(picture, 1);
        ASSERT_EQ(upright->xsize(), uw);
        // The parent is half the picture: the square is 2r picture pixels a side, its margin r.
        const cg::Rect parent(0, 0, double(uw / 2), double(uh / 2));
        auto l = loupe(parent, 0);
        l->prepareEyedropperWithOrientationSourceImagePreviousColor(1, picture, nullptr);
        const long r = std::lround(l->sampleImageRadius());
        std::vector<cg::Point> touches{{0, 0}, {parent.maxX(), parent.maxY()}, {0, parent.maxY()}, {parent.maxX(), 0}};
        for (int i = 0; i < 12; ++i)
            touches.push_back({double(random() % (uw / 2 + 1)), double(random() % (uh / 2 + 1))});
        for (const cg::Point& touch : touches) {
            SCOPED_TRACE("turn " + std::to_string(turn) + " touch " + std::to_string(touch.x) + "," +
                         std::to_string(touch.y));
            l->beginMoveEyedropperToPosition(touch);
            const cg::ImagePtr piece = l->sampleImageView()->image()->cgImage();
            // The square's corner in the margined picture, and its part inside the picture's own pixels.
            const long cx = 2 * std::lround(touch.x), cy = 2 * std::lround(touch.y);
            const cg::ImagePtr before = squareCutFromTheWholeMarginedPicture(picture, r, cx, cy);
            ASSERT_EQ(piece->width(), before->width());
            ASSERT_EQ(piece->height(), before->height());
            for (std::size_t y = 0; y < piece->height(); ++y)
                for (std::size_t x = 0; x < piece->width(); ++x) ASSERT_EQ(piece->pixel(x, y), before->pixel(x, y));
            if (turn != 1) continue;
            for (std::size_t y = 0; y < piece->height(); ++y)
                for (std::size_t x = 0; x < piece->width(); ++x) {
                    const long px = cx + long(x) - r, py = cy + long(y) - r;
                    std::array<std::uint8_t, 4> want{0, 0, 0, 0};
                    if (px >= 0 && py >= 0 && px < long(uw) && py < long(uh)) {
                        const std::uint8_t* p = upright->data() + (std::size_t(py) * uw + std::size_t(px)) * 4;
                        want = {p[0], p[1], p[2], 255};
                    }
                    ASSERT_EQ(piece->pixel(x, y), want) << x << "," << y;
                }
        }
    }
}

TEST_F(LoupeTest, TouchesPassThroughTheLoupeAndDismissingRemovesIt) {
    auto window = host.makeWindow({0, 0, 400, 400});
    auto l = loupe({0, 0, 400, 400}, 0);
    window->addSubview(l);
    l->appear();
    host.step(0.3);
    EXPECT_EQ(l->transform(), cg::AffineTransform::identity());
    EXPECT_EQ(l->hitTest({60, 60}, nullptr), nullptr);
    l->dismiss();
    EXPECT_TRUE(l->superview());
    host.step(0.3);
    EXPECT_FALSE(l->superview());
    EXPECT_EQ(l->transform(), cg::AffineTransform::identity());
}

}  // namespace eyedropper_loupe_test
