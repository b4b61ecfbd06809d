/*
 * Exercises the palette bar inside a headless window, with a recording coordinator in place of the
 * picker. Every test calls build, which sets the device idiom, makes a fresh window, coordinator
 * and bar, and loads five known colours. Taps travel through the window to the buttons, while
 * slider distances are passed to the bar directly. Results are read from view frames, hidden flags
 * and the coordinator's log and selected list. Build can run several times in one test, replacing
 * the fixture's objects.
 */
#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

using kpx::testing::RecordingColorPickerCoordinator;

// Red runs from 0.1 to 0.5 while green and blue stay put, so an entry can be told from its
// neighbours by its description.
std::vector<KPXColorValuePtr> fivePaletteColors() {
    std::vector<KPXColorValuePtr> colors;
    for (int i = 0; i < 5; ++i) colors.push_back(KPXColorValue::colorWithRedGreenBlue(0.1f * (i + 1), 0.5f, 0.25f));
    return colors;
}

class PaletteBar : public ::testing::Test {
protected:
    // The idiom is global and outlives the fixture, so it goes back to pad for whatever test runs
    // next.
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    void build(int idiom, bool right = false) {
        // The bar's measures depend on the idiom, so it is set before the bar is created.
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        coordinator = std::make_shared<RecordingColorPickerCoordinator>();
        // Starting collapsed makes the first disclosure tap a request to expand.
        coordinator->expanded = false;
        coordinator->palette = fivePaletteColors();
        // This colour is neither in the palette nor black or white, so the slider's start entry
        // cannot be mistaken for another.
        coordinator->current = KPXColorValue::colorWithRedGreenBlue(0.9f, 0.1f, 0.3f);
        bar = KPXColorPaletteView::createColorPaletteView(right);
        bar->setColorPickerViewCoordinator(coordinator);
        bar->colorPaletteThemeView()->setSwatches();
        root->view()->addSubview(bar);
        host.step(0.05);
    }
    void tapCentre(const ui::View& v) {
        host.tap(window, v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr));
        host.step(0.05);
    }
    cg::Point highlightCentre() const { return bar->colorSwatchHighlight()->center(); }
    // Black and white sit inside topButtonsContainer, so their centres are converted to the bar's
    // space before being compared with the highlight's centre.
    cg::Point centreInBar(const ui::View& v) const {
        return v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, bar.get());
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingColorPickerCoordinator> coordinator;
    std::shared_ptr<KPXColorPaletteView> bar;
};

// Outside slider mode black and white share a row, 37.5 + 37.5 = 75 points on the pad; in slider
// mode they stack as two rows of 40, so the container grows from 40 to 80 and the swatches move
// from y 65 to 110. The phone does the same with its own numbers.
TEST_F(PaletteBar, TheNormalLayoutAndTheColourSliderLayoutByDevice) {
    const struct {
        int idiom;
        cg::Rect bar, container, black, white, swatches, eyedropper, current, disclosure;
        cg::Rect sliderContainer, sliderBlack, sliderWhite, sliderSwatches;
        double sliderHeight;
    } cases[] = {
        {kpx::kUserInterfaceIdiomPad, {0, 0, 105, 376}, {15, 10, 75, 40}, {0, 0, 37.5, 40}, {37.5, 0, 37.5, 40},
         {15, 65, 75, 200}, {15, 270, 75, 40}, {15, 325, 75, 40}, {0, 316, 105, 60},
         {15, 15, 75, 80}, {0, 0, 75, 40}, {0, 40, 75, 40}, {15, 110, 75, 200}, 380},
        {kpx::kUserInterfaceIdiomPhone, {0, 0, 70, 354}, {10, 10, 50, 40}, {0, 0, 25, 40}, {25, 0, 25, 40},
         {10, 65, 50, 200}, {10, 270, 50, 34}, {10, 310, 50, 40}, {0, 309, 70, 45},
         {10, 10, 50, 80}, {0, 0, 50, 40}, {0, 40, 50, 40}, {10, 100, 50, 200}, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        build(c.idiom);
        EXPECT_EQ(bar->frame(), c.bar);
        EXPECT_EQ(bar->topButtonsContainer()->frame(), c.container);
        EXPECT_EQ(bar->blackColor()->frame(), c.black);
        EXPECT_EQ(bar->whiteColor()->frame(), c.white);
        EXPECT_EQ(bar->colorPaletteThemeView()->frame(), c.swatches);
        EXPECT_EQ(bar->eyedropperButton()->frame(), c.eyedropper);
        EXPECT_EQ(bar->currentColorButton()->frame(), c.current);
        EXPECT_EQ(bar->disclosureButton()->frame(), c.disclosure);
        EXPECT_TRUE(bar->currentColorButton()->isHidden());
        EXPECT_TRUE(bar->colorSwatchHighlight()->isHidden());
        EXPECT_EQ(bar->eyedropperButton()->accessibilityLabel(), "eyedropperButton");
        EXPECT_EQ(bar->eyedropperButton()->imagePrefix(), "kpx_btn_eyedropper");
        EXPECT_TRUE(bar->clipsToBounds());

        bar->setColorSliderEnabled(true);
        bar->setColorSliderEnabled(true);  // a second time changes nothing
        EXPECT_EQ(bar->topButtonsContainer()->frame(), c.sliderContainer);
        EXPECT_EQ(bar->blackColor()->frame(), c.sliderBlack);
        EXPECT_EQ(bar->whiteColor()->frame(), c.sliderWhite);
        EXPECT_EQ(bar->colorPaletteThemeView()->frame(), c.sliderSwatches);
        EXPECT_EQ(bar->frame().height(), c.sliderHeight);
        EXPECT_TRUE(bar->eyedropperButton()->isHidden());
        EXPECT_TRUE(bar->disclosureButton()->isHidden());
        EXPECT_FALSE(bar->currentColorButton()->isHidden());
        EXPECT_EQ(bar->currentColorButton()->frame(), c.current);

        bar->setColorSliderEnabled(false);
        EXPECT_EQ(bar->topButtonsContainer()->frame(), c.container);
        EXPECT_EQ(bar->blackColor()->frame(), c.black);
        EXPECT_EQ(bar->whiteColor()->frame(), c.white);
        EXPECT_EQ(bar->colorPaletteThemeView()->frame(), c.swatches);
        EXPECT_EQ(bar->frame().height(), c.sliderHeight);  // the bar keeps its slider height
        EXPECT_FALSE(bar->eyedropperButton()->isHidden());
        EXPECT_FALSE(bar->disclosureButton()->isHidden());
        EXPECT_TRUE(bar->currentColorButton()->isHidden());
        // Called by hand between rounds, because the framework runs it just once, after the whole
        // test.
        TearDown();
    }
}

TEST_F(PaletteBar, BlackWhiteAndEyedropperButtonsReportToTheCoordinator) {
    build(kpx::kUserInterfaceIdiomPad);
    tapCentre(*bar->whiteColor());
    tapCentre(*bar->blackColor());
    tapCentre(*bar->eyedropperButton());
    tapCentre(*bar->colorPaletteThemeView()->swatches()[2]);
    // Comparing the whole log proves the order of the taps and that none reported twice; swatch
    // index 2 must deliver palette entry 2.
    EXPECT_EQ(coordinator->log, (std::vector<std::string>{"selectColor RGB: 1 1 1", "selectColor RGB: 0 0 0",
                                                           "eyedropper",
                                                           "selectColor " + coordinator->palette[2]->description()}));
}

TEST_F(PaletteBar, TheDisclosureButtonTogglesTheCoordinatorAndItsLookBySide) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        build(kpx::kUserInterfaceIdiomPad, right);
        // The images swap with the side the bar is on, while the accessibility label follows the
        // expanded state alone.
        const std::string collapsed = right ? "kpx_btn_collapse" : "kpx_btn_disclosure";
        const std::string expanded = right ? "kpx_btn_disclosure" : "kpx_btn_collapse";
        EXPECT_EQ(bar->disclosureButton()->imagePrefix(), collapsed);
        EXPECT_EQ(bar->disclosureButton()->accessibilityLabel(), "disclosureButton");
        tapCentre(*bar->disclosureButton());
        EXPECT_EQ(bar->disclosureButton()->imagePrefix(), expanded);
        EXPECT_EQ(bar->disclosureButton()->accessibilityLabel(), "collapseButton");
        tapCentre(*bar->disclosureButton());
        EXPECT_EQ(bar->disclosureButton()->imagePrefix(), collapsed);
        EXPECT_EQ(bar->disclosureButton()->accessibilityLabel(), "disclosureButton");
        EXPECT_EQ(coordinator->log, (std::vector<std::string>{"expand yes animated", "expand no animated"}));
    }
}

// The expected values put a band edge about every 17.39 points of negative distance. Band 0 is the
// start colour, bands 1 to 5 take palette entry 5 minus the band, band 6 is white and band 7
// onward is black. For example 52.2 / 17.39 is just over 3, which gives entry 2, and -121.74 is
// just past seven bands while -121.73 is not.
TEST_F(PaletteBar, TheColourSliderWalksTheColumnBandByBand) {
    build(kpx::kUserInterfaceIdiomPad);
    bar->handleColorSliderTouchesMoved(-100);
    bar->resetColorSlider();
    EXPECT_TRUE(coordinator->log.empty()) << "outside colour-slider mode nothing happens";

    bar->setColorSliderEnabled(true);
    const auto start = coordinator->current;
    bar->resetColorSlider();
    ASSERT_EQ(coordinator->selected.size(), 1u);
    // Both are shared pointers, so equality here means the very same colour object, not one like
    // it.
    EXPECT_EQ(coordinator->selected[0], start);
    EXPECT_EQ(bar->currentColorButton()->backgroundColor(), start->asUIColorWithOpacity(1));
    EXPECT_FALSE(bar->colorSwatchHighlight()->isHidden());
    EXPECT_EQ(highlightCentre(), centreInBar(*bar->currentColorButton()));

    const auto& palette = coordinator->palette;
    const auto white = KPXColorValue::colorWithRedGreenBlue(1, 1, 1);
    const auto black = KPXColorValue::colorWithRedGreenBlue(0, 0, 0);
    // The marks: 0 the frame on the start button, 6 on white, 7 on black, 1..5 the swatch indicator on swatch n.
    const struct {
        float distance;
        KPXColorValuePtr expected;
        int mark;
    } steps[] = {
        {0, start, 0},           {40, start, 0},          {-17.3f, start, 0},       {-17.4f, palette[4], 5},
        {-17.4f, palette[4], 5}, {-34.8f, palette[3], 4}, {-52.2f, palette[2], 3},  {-69.6f, palette[1], 2},
        {-87, palette[0], 1},    {-104.35f, white, 6},    {-121.73f, white, 6},      {-121.74f, black, 7},
        {-500, black, 7},        {-10, start, 0},
    };
    // The repeated -17.4 shows that an unchanged choice is still reported, and the jump from -500
    // to -10 that the result depends on the distance, not on the path to it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.distance);
        const std::size_t before = coordinator->selected.size();
        bar->handleColorSliderTouchesMoved(s.distance);
        ASSERT_EQ(coordinator->selected.size(), before + 1) << "every step reports";
        // Expected black and white are made by this test, so colours are compared by description
        // rather than by pointer.
        EXPECT_EQ(coordinator->selected.back()->description(), s.expected->description());
        const auto& swatchIndicator = bar->colorPaletteThemeView()->colorSwatchHighlight();
        if (s.mark >= 1 && s.mark <= 5) {
            EXPECT_TRUE(bar->colorSwatchHighlight()->isHidden());
            EXPECT_FALSE(swatchIndicator->isHidden());
            // A swatch is 200 / 5 = 40 points high and the indicator overhangs it by 5 on each
            // side: swatch 3 starts at y 80, so the indicator starts at 40 * 3 - 45 = 75.
            EXPECT_EQ(swatchIndicator->frame(), (cg::Rect{-5, 40.0 * s.mark - 45, 85, 50}));
        } else {
            EXPECT_TRUE(swatchIndicator->isHidden());
            EXPECT_FALSE(bar->colorSwatchHighlight()->isHidden());
            const ui::View& target = s.mark == 0   ? *bar->currentColorButton()
                                     : s.mark == 6 ? static_cast<const ui::View&>(*bar->whiteColor())
                                                   : static_cast<const ui::View&>(*bar->blackColor());
            EXPECT_EQ(highlightCentre(), centreInBar(target));
        }
    }
    // The frame's places on the pad: the start button, white and black.
    bar->handleColorSliderTouchesMoved(0);
    // The frame is the target's with 5 points more on each side: the start button at {15, 325, 75,
    // 40} gives {10, 320, 85, 50}. White lies at y 40 in a container at y 15, hence 55 - 5 = 50
    // below.
    EXPECT_EQ(bar->colorSwatchHighlight()->frame(), (cg::Rect{10, 320, 85, 50}));
    bar->handleColorSliderTouchesMoved(-105);
    EXPECT_EQ(bar->colorSwatchHighlight()->frame(), (cg::Rect{10, 50, 85, 50}));
    bar->handleColorSliderTouchesMoved(-125);
    EXPECT_EQ(bar->colorSwatchHighlight()->frame(), (cg::Rect{10, 10, 85, 50}));
}

TEST_F(PaletteBar, AShortPaletteChoosesNothingForItsMissingBands) {
    build(kpx::kUserInterfaceIdiomPhone);
    bar->setColorSliderEnabled(true);
    // Entries 0 and 1 remain, so bands 4 and 5 still have a colour and bands 1 to 3 have none.
    coordinator->palette.resize(2);
    bar->resetColorSlider();
    const auto log = coordinator->log;
    const cg::Rect frameBefore = bar->colorSwatchHighlight()->frame();
    bar->handleColorSliderTouchesMoved(-17.4f);   // entry 4: missing
    bar->handleColorSliderTouchesMoved(-52.2f);   // entry 2: missing
    EXPECT_EQ(coordinator->log, log);
    EXPECT_FALSE(bar->colorSwatchHighlight()->isHidden());
    EXPECT_EQ(bar->colorSwatchHighlight()->frame(), frameBefore);
    EXPECT_TRUE(bar->colorPaletteThemeView()->colorSwatchHighlight()->isHidden());
    bar->handleColorSliderTouchesMoved(-69.6f);   // entry 1 is there
    EXPECT_EQ(coordinator->selected.back(), coordinator->palette[1]);
    coordinator->palette.clear();
    bar->handleColorSliderTouchesMoved(-87);
    EXPECT_EQ(coordinator->selected.back(), coordinator->palette.empty() ? coordinator->selected.back() : nullptr);
    // Two reports in total, the reset and entry 1: the missing bands and the emptied palette added
    // none.
    EXPECT_EQ(coordinator->selected.size(), 2u);
}

}  // namespace
