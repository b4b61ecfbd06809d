/*
 * Builds an RGB tab, an HSB tab, a theme picker and a palette in one 1280 by 420 window, takes a
 * snapshot and compares chosen pixels with the colours they should have. A recording coordinator
 * supplies the themes and the palette, so the expected colours come from the same data the views
 * draw. Host strings and the device idiom are global and are set before the views are created. The
 * snapshot is taken only after the views have their data and the host has stepped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_theme_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_hsb_color_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_rgb_color_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "platform/foundation/paths.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

// The channel letters the application answers.
struct LetterStrings : kpx::testing::TestHostStrings {
    std::string rgbColorPickerViewRLabel() const override { return "R"; }
    std::string rgbColorPickerViewGLabel() const override { return "G"; }
    std::string rgbColorPickerViewBLabel() const override { return "B"; }
    std::string hsbColorPickerViewHLabel() const override { return "H"; }
    std::string hsbColorPickerViewSLabel() const override { return "S"; }
    std::string hsbColorPickerViewBLabel() const override { return "B"; }
};

// The pieces side by side in one window, read back as the screen shows them. Set DORVO_PICTURE_DIR to
// keep the picture ("color_picker_pieces.png") for a look.
TEST(ColorPickerPiecesPicture, TheWindowShowsStripsLabelsTilesAndSwatchesInTheirColours) {
    kpx::RegisterHostStrings(std::make_shared<LetterStrings>());
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1280, 420});
    auto root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(window, root);
    root->view()->setBackgroundColor(cg::Color::rgb(1, 1, 1, 1));
    auto coordinator = std::make_shared<kpx::testing::RecordingColorPickerCoordinator>();
    // Each theme starts at its own hue, then gains 0.04 of hue and loses 0.15 of brightness per
    // colour. Theme 1's third colour is therefore hue 0.2 + 0.08 = 0.28 at brightness 0.7,
    // distinct from its neighbours, so a band drawn in the wrong place shows up below.
    for (float h : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}) {
        std::vector<KPXColorValuePtr> theme;
        for (int i = 0; i < 5; ++i)
            theme.push_back(KPXColorValue::colorWithHueSaturationBrightness(h + 0.04f * i, 0.8f, 1 - 0.15f * i));
        coordinator->themes.push_back(theme);
    }
    coordinator->palette = coordinator->themes[2];

    auto rgb = KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {10, 10, 365, 316}, KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
    auto hsb = KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(
        {385, 10, 365, 316}, KPXColorValue::colorWithHueSaturationBrightness(0.6f, 0.7f, 0.9f));
    auto themes = KPXThemePickerTabView::createInstanceWithFrame({760, 10, 365, 316});
    // The coordinator goes in before the reload, because it holds the themes that the tiles are
    // expected to show.
    themes->setColorPickerViewCoordinator(coordinator);
    themes->reloadGridData();
    auto palette = KPXColorPaletteThemeView::createColorPaletteThemeView({1160, 60, 75, 200});
    palette->setColorPickerViewCoordinator(coordinator);
    palette->setSwatches();
    for (const ui::ViewPtr& v : std::vector<ui::ViewPtr>{rgb, hsb, themes, palette}) root->view()->addSubview(v);
    host.step(0.1);
    cg::ImagePtr shot = host.snapshot(window);
    ASSERT_TRUE(shot);
    // Positions are in points but the snapshot is in pixels. An image 2560 wide gives a scale of
    // 2, so point (100, 50) is read at pixel (200, 100).
    const double scale = shot->width() / 1280.0;
    auto px = [&](cg::Point p) { return shot->pixel(static_cast<std::size_t>(p.x * scale), static_cast<std::size_t>(p.y * scale)); };
    // Alpha is ignored and each channel may be off by two levels. The bytes are promoted to int
    // before subtracting, so a negative difference does not wrap.
    auto near = [](std::array<std::uint8_t, 4> got, int r, int g, int b) {
        return std::abs(got[0] - r) <= 2 && std::abs(got[1] - g) <= 2 && std::abs(got[2] - b) <= 2;
    };
    // The RGB tab's green strip for red runs from red at its foot to yellow at its head, beside the marker.
    const cg::Rect green = rgb->greenSlider()->convertRectToView(rgb->greenSlider()->bounds(), nullptr);
    EXPECT_TRUE(near(px({green.minX() + 3, green.maxY() - 3}), 255, 0, 0));
    EXPECT_TRUE(near(px({green.minX() + 3, green.minY() + 3}), 255, 255, 0));
    // The hue strip: red at the foot, the hue a third of the way up is green.
    const cg::Rect hue = hsb->hueSlider()->convertRectToView(hsb->hueSlider()->bounds(), nullptr);
    EXPECT_TRUE(near(px({hue.minX() + 3, hue.maxY() - 3}), 255, 0, 0));
    // The ramp leaves out the marker's half height o at both ends, so a third of the hue range
    // lies o plus a third of the remaining height above the foot. A plain third of the full height
    // would miss pure green.
    const double o = hsb->hueSlider()->halfMarkerHeightOffset();
    // (the hue changes by several levels a point there, so only the dominant channel is checked)
    const auto third = px({hue.minX() + 3, hue.maxY() - o - (hue.size.height - 2 * o) / 3});
    EXPECT_GT(third[1], 240);
    EXPECT_LT(third[0], 20);
    EXPECT_LT(third[2], 20);
    // A theme tile's third band and the palette's third swatch in their colours.
    for (const auto& v : themes->themePickerGridView()->gridView()->tileContainerView()->subviews()) {
        auto tile = std::dynamic_pointer_cast<KPXThemePickerTileView>(v);
        if (!tile || tile->index() != 1) continue;
        const cg::Rect band = tile->themeView()->frameForColor(2);
        // The expected colour comes as fractions of 1, so it is scaled by 255 and rounded to match
        // the snapshot's bytes.
        const auto want = coordinator->themes[1][2]->asUIColorWithOpacity(1).rgba();
        EXPECT_TRUE(near(px(tile->themeView()->convertPointToView({band.midX(), band.midY()}, nullptr)),
                         int(std::lround(want[0] * 255)), int(std::lround(want[1] * 255)), int(std::lround(want[2] * 255))));
    }
    const auto swatch = coordinator->palette[2]->asUIColorWithOpacity(1).rgba();
    // The point is the middle of the 75 by 200 palette view placed at (1160, 60), where the third
    // of five stacked swatches lies.
    EXPECT_TRUE(near(px({1160 + 37, 60 + 100}), int(std::lround(swatch[0] * 255)), int(std::lround(swatch[1] * 255)),
                     int(std::lround(swatch[2] * 255))));
    if (const char* dir = std::getenv("DORVO_PICTURE_DIR")) {
        auto png = shot->pngData();
        ASSERT_TRUE(png);
        std::ofstream(std::string(dir) + "/color_picker_pieces.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    // The strings are registered globally, so they are cleared to keep these letters out of later
    // tests.
    kpx::RegisterHostStrings(nullptr);
}

}  // namespace
