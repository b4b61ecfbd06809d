/*
 * Checks a button, a button area, a slider and a tinted mask image on a headless host, so no
 * screen is needed. Images are drawn in memory with known sizes and colours; the button's go as
 * PNG files into a temporary folder that serves as the main bundle, the others are handed over as
 * objects. Results are read from the controls' properties and, where painting matters, from the
 * pixels of a window snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_button.h"
#include "framework/Classes/uikit/kpx_button_area.h"
#include "framework/Classes/uikit/kpx_colorized_image.h"
#include "framework/Classes/uikit/kpx_slider.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

// A solid square image of one colour, as PNG bytes.
ns::Data squarePNG(std::size_t side, const cg::Color& color) {
    auto ctx = cg::BitmapContext::create(side, side, cg::PixelFormat::RGBAPremultiplied);
    ctx->setFillColor(color);
    ctx->fillRect({0, 0, static_cast<cg::Float>(side), static_cast<cg::Float>(side)});
    return *ctx->makeImage()->pngData();
}

// Gives each test an empty folder of its own as the main bundle, so a lookup by name finds just
// the files the test wrote. The main bundle is shared by the whole process, hence the reset in
// TearDown: later tests would otherwise look in this folder.
class OwnBundle : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ns::paths::makeUniqueDirectory("bundle", ns::paths::temporaryDirectory());
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
    }
    void TearDown() override { ns::Bundle::setMain(nullptr); }
    void addImage(const std::string& name, std::size_t side = 10) {
        ASSERT_TRUE(ns::writeFileAtomically(folder + "/" + name, squarePNG(side, cg::Color::rgb(1, 0, 0))));
    }
    std::string folder;
};

TEST_F(OwnBundle, AButtonFindsOnlyTheStateImagesTheBundleHas) {
    addImage("test_btn_normal.png");
    addImage("test_btn_selected.png");
    // Prefix, state suffix and extension are joined: "test_btn" + "_normal" gives
    // "test_btn_normal.png". Without such a file the answer is nullopt, not a name that leads
    // nowhere.
    EXPECT_EQ(KPXButton::fullImageName("test_btn", "_normal"), "test_btn_normal.png");
    EXPECT_EQ(KPXButton::fullImageName("test_btn", "_disabled"), std::nullopt);

    auto button = std::make_shared<KPXButton>(cg::Rect{0, 0, 40, 40});
    button->setImagePrefix("test_btn");
    EXPECT_EQ(button->imagePrefix(), "test_btn");
    const auto normal = button->imageForState(ui::ControlStateNormal);
    ASSERT_TRUE(normal);
    const auto selected = button->imageForState(ui::ControlStateSelected);
    // Checked before the comparison, since a missing image would also differ from the normal one.
    // Both files hold the same red square, so the difference below is one of identity, not of
    // looks.
    ASSERT_TRUE(selected);
    EXPECT_NE(selected, normal);
    // States without an image of their own fall back to the normal one.
    EXPECT_EQ(button->imageForState(ui::ControlStateHighlighted), normal);
    EXPECT_EQ(button->imageForState(ui::ControlStateDisabled), normal);

    button->setBackgroundImagePrefix("test_btn");
    EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal));
    EXPECT_EQ(button->backgroundImagePrefix(), "test_btn");
}

TEST(KPXButtonArea, PressingSwapsTheBackgroundColour) {
    auto area = std::make_shared<KPXButtonArea>(cg::Rect{0, 0, 100, 40}, cg::Color::gray(1));
    area->setHighlightedColor(cg::Color::rgb(0, 0, 1));
    area->setHighlighted(true);
    EXPECT_EQ(area->backgroundColor(), cg::Color::rgb(0, 0, 1));
    area->setHighlighted(false);
    // The highlight replaced the view's background, so the area has to keep the constructor's
    // colour to bring it back here.
    EXPECT_EQ(area->backgroundColor(), cg::Color::gray(1));
}

TEST(KPXButtonArea, DisablingDimsAndCoversOnceAndEnablingUndoesIt) {
    host::HeadlessHost host;
    auto area = std::make_shared<KPXButtonArea>(cg::Rect{0, 0, 100, 40}, cg::Color::gray(1));
    auto content = ui::View::make({0, 0, 20, 20});
    area->addSubview(content);

    // Alpha 1 dims nothing.
    area->setEnabled(false);
    EXPECT_EQ(content->alpha(), 1);
    EXPECT_FALSE(area->disabledView());
    area->setEnabled(true);

    area->setDisabledAlpha(0.5);
    auto ctx = cg::BitmapContext::create(4, 4, cg::PixelFormat::RGBAPremultiplied);
    ctx->setFillColor(cg::Color::gray(0, 0.5));
    ctx->fillRect({0, 0, 4, 4});
    area->setDisabledPattern(std::make_shared<ui::Image>(ctx->makeImage()));
    area->setEnabled(false);
    // A repeated disable must change nothing: dimming again would give 0.5 × 0.5 = 0.25, and a
    // second cover would make three subviews.
    area->setEnabled(false);
    EXPECT_NEAR(content->alpha(), 0.5, 1e-6);
    ASSERT_TRUE(area->disabledView());
    EXPECT_EQ(area->disabledView()->frame(), area->bounds());
    EXPECT_EQ(area->subviews().size(), 2u) << "one cover, however often disabled";
    EXPECT_EQ(area->subviews().back(), area->disabledView());
    // The cover is itself a subview, so the second disable must not dim it along with the content.
    EXPECT_EQ(area->disabledView()->alpha(), 1);
    // The cover repeats the pattern over the whole area: half-black over the white background.
    auto window = host.makeWindow({0, 0, 120, 60});
    window->addSubview(area);
    auto image = host.snapshot(window);
    // Row 30 lies below the 20-point content, so just background and cover meet here: 255 × (1 −
    // 0.5) = 127.5, with 2 allowed for rounding. Drawn once at its own 4 × 4 size in the corner,
    // the pattern would reach none of these points.
    for (std::size_t x : {1u, 50u, 98u}) EXPECT_NEAR(image->pixel(x, 30)[0], 128, 2) << x;
    EXPECT_EQ(image->pixel(110, 30)[0], 0) << "outside the area";

    area->setEnabled(true);
    EXPECT_FALSE(area->disabledView());
    EXPECT_EQ(area->subviews().size(), 1u);
    EXPECT_EQ(content->alpha(), 1);
}

// Holds a slider from 0 to 100 that is 200 points wide. The thumb's 20-point core stays inside the
// track, so its centre runs from 10 to 190 and 180 points of travel stand for the whole range.
// Each value-changed event appends the current value to a list, which lets a test count events.
class Slider : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 200});
        slider = std::make_shared<KPXSlider>(cg::Rect{100, 50, 200, 30});
        slider->setMinimumValue(0);
        slider->setMaximumValue(100);
        // A 30-point thumb image whose visible core is 20 points wide.
        auto ctx = cg::BitmapContext::create(30, 30, cg::PixelFormat::RGBAPremultiplied);
        ctx->setFillColor(cg::Color::gray(0.5));
        ctx->fillRect({5, 5, 20, 20});
        slider->setThumbImage(std::make_shared<ui::Image>(ctx->makeImage()), ui::ControlStateNormal);
        slider->setThumbInsets({5, 5, 5, 5});
        slider->addAction([this](ui::Control&) { values.push_back(slider->value()); }, ui::ControlEventValueChanged);
        window->addSubview(slider);
    }
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<KPXSlider> slider;
    std::vector<float> values;
};

TEST_F(Slider, TheTouchAreaReachesTenPointsBeyondTheSides) {
    // Points are in the slider's own coordinates, with bounds of 200 × 30. Above and below, the
    // limit lies between 7 and 9 points from the edge.
    const struct { cg::Point p; bool inside; } cases[] = {
        {{209, 15}, true}, {{211, 15}, false}, {{-9, 15}, true}, {{-11, 15}, false},
        {{100, -7}, true}, {{100, -9}, false}, {{100, 37}, true}, {{100, 39}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(slider->pointInside(c.p, nullptr), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(slider->thumbOutsets(), (ui::EdgeInsets{-5, -5, -5, -5}));
}

TEST_F(Slider, PositionsMapToValuesAlongTheCore) {
    // The value is (x − 10) / 180 × 100, so x 100 gives 90 / 180 of the range, which is 50.
    EXPECT_FLOAT_EQ(slider->valueForPosition(100), 50);
    EXPECT_FLOAT_EQ(slider->valueForPosition(10), 0);
    EXPECT_FLOAT_EQ(slider->valueForPosition(190), 100);
    EXPECT_EQ(slider->trackRectForBounds(slider->bounds()), slider->bounds());
    // The whole image is drawn, its core on the track position.
    const cg::Rect b = slider->bounds();
    // At 0 the core starts at the track's left end and the image 5 points before it. At 50 the
    // core's centre is at 100, so the image starts at 100 − 15 = 85; at 100 it starts at 190 − 15
    // = 175.
    EXPECT_EQ(slider->thumbRectForBounds(b, b, 0), cg::Rect(-5, 0, 30, 30));
    EXPECT_EQ(slider->thumbRectForBounds(b, b, 50), cg::Rect(85, 0, 30, 30));
    EXPECT_EQ(slider->thumbRectForBounds(b, b, 100), cg::Rect(175, 0, 30, 30));
    // Without insets the thumb is the image's own size, centred on the position.
    slider->setThumbInsets({});
    EXPECT_EQ(slider->thumbRectForBounds(b, b, 50), cg::Rect(85, 0, 30, 30));
    // Value 0 tells the two cases apart: all 30 points now stay within the track, so the image
    // starts at 0 instead of −5.
    EXPECT_EQ(slider->thumbRectForBounds(b, b, 0), cg::Rect(0, 0, 30, 30));
}

TEST_F(Slider, ATrackTouchJumpsThereAndTheThumbFollows) {
    auto touch = host.touchDown(window, {100 + 150, 65});  // x 150 in the slider
    EXPECT_NEAR(slider->value(), 100.0f * 140 / 180, 1e-3);
    ASSERT_EQ(values.size(), 1u) << "value-changed before any dragging";
    host.touchMove(touch, {100 + 100, 65});
    EXPECT_NEAR(slider->value(), 50, 1e-3);
    host.touchUp(touch);
}

// Paints the mask through the view and reads back the pixel in the mask's middle and outside it.
class ColorizedImage : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 100, 100});
        window->setBackgroundColor(cg::Color::clear());
        view = std::make_shared<KPXColorizedImage>(cg::Rect{0, 0, 40, 40});
        // A mask opaque in its left half only.
        auto ctx = cg::BitmapContext::create(40, 40, cg::PixelFormat::RGBAPremultiplied);
        // The mask is black, so white or red in a snapshot can't come from its own pixels; its
        // opacity alone shapes the result.
        ctx->setFillColor(cg::Color::gray(0));
        ctx->fillRect({0, 0, 20, 40});
        view->setMaskImage(std::make_shared<ui::Image>(ctx->makeImage()));
        window->addSubview(view);
    }
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<KPXColorizedImage> view;
};

TEST_F(ColorizedImage, PaintsTheMaskInItsColour) {
    EXPECT_EQ(view->color(), cg::Color::gray(1));
    EXPECT_EQ(view->backgroundColor(), cg::Color::clear());
    auto image = host.snapshot(window);
    // The window is composed on black.
    EXPECT_EQ(image->pixel(10, 20), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(image->pixel(30, 20), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));

    view->setColor(cg::Color::rgb(1, 0, 0, 0.5));
    image = host.snapshot(window);
    const auto half = image->pixel(10, 20);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_EQ(half[1], 0);
    EXPECT_EQ(image->pixel(30, 20), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(ColorizedImage, WithoutAMaskNothingIsPainted) {
    // SetUp has already set a mask, so null must also take the old one away: with it, the pixel
    // read below would be white.
    view->setMaskImage(nullptr);
    auto image = host.snapshot(window);
    EXPECT_EQ(image->pixel(10, 20), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

}  // namespace
