/*
 * Runs a real colour picker in a headless window and checks its panel from the outside. Build
 * places the picker over a larger button, whose tap count shows which touches pass through, and
 * gives it one recorder as both delegate and themes provider. Calls and taps go in at the picker;
 * frames, flags and the recorder's log come out. Animated cases step the host's clock, so states
 * can be read before, during and after a slide. The loops rebuild the picker for each round.
 */
#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_tabbed_color_picker_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_host.h"

namespace {

using kpx::testing::RecordingColorPickerHost;
using Colors = std::vector<KPXColorValuePtr>;

// Red runs 0, 0.2, 0.4, 0.6, 0.8; the green argument sets one list apart from another.
Colors fivePickerColors(float green) {
    Colors colors;
    for (int i = 0; i < 5; ++i) colors.push_back(KPXColorValue::colorWithRedGreenBlue(0.2f * i, green, 0.5f));
    return colors;
}

// A real picker in a window over a plain button, with a recording host.
class ColorPickerPanel : public ::testing::Test {
protected:
    // Puts the global idiom back to pad; the loops that rebuild the picker also call it between
    // rounds.
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    void build(int idiom, bool right) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        // Large enough to lie under the whole picker, even after the anchor test moves it: 40 +
        // 480 = 520 and 60 + 386 = 446.
        beneath = std::make_shared<ui::Button>(cg::Rect{0, 0, 600, 500});
        beneath->addAction([this](ui::Control&) { ++tapsBeneath; }, ui::ControlEventTouchUpInside);
        root->view()->addSubview(beneath);
        recorder = std::make_shared<RecordingColorPickerHost>();
        // The starting red comes back as the slider's start colour in the last test.
        picker = KPXColorPickerView::newColorPickerView(right, KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
        picker->setPickerDelegate(recorder);
        picker->setThemesProvider(recorder);
        root->view()->addSubview(picker);
        host.step(0.05);
    }
    void tapCentre(const ui::View& v) {
        host.tap(window, v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr));
        host.step(0.05);
    }
    cg::Rect border() const { return picker->colorPickerBorder()->frame(); }
    cg::Rect container() const { return picker->colorPickerContainer()->frame(); }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Button> beneath;
    int tapsBeneath = 0;
    std::shared_ptr<RecordingColorPickerHost> recorder;
    std::shared_ptr<KPXColorPickerView> picker;
};

// The border is the bar, or the bar plus the tabs, with 5 points around it: on the pad 105 + 10 =
// 115 collapsed and 105 + 365 + 10 = 480 expanded. It overhangs the picker's outer edge by 5,
// starting at x -5 on the left or ending at 370 + 115 = 485 on the right, where the picker's
// clipping cuts it off.
TEST_F(ColorPickerPanel, FramesOfANewPickerExpandedAndCollapsedBySide) {
    const struct {
        int idiom;
        bool right;
        cg::Rect picker, collapsed, expanded, tabbed;
        double containerHeight;
    } cases[] = {
        {kpx::kUserInterfaceIdiomPad, false, {0, 0, 480, 386}, {-5, 0, 115, 386}, {-5, 0, 480, 386}, {105, 0, 365, 376}, 376},
        {kpx::kUserInterfaceIdiomPad, true, {0, 0, 480, 386}, {370, 0, 115, 386}, {5, 0, 480, 386}, {105, 0, 365, 376}, 376},
        {kpx::kUserInterfaceIdiomPhone, false, {0, 0, 250, 364}, {-5, 0, 80, 364}, {-5, 0, 250, 364}, {70, 0, 170, 354}, 354},
        {kpx::kUserInterfaceIdiomPhone, true, {0, 0, 250, 364}, {175, 0, 80, 364}, {5, 0, 250, 364}, {70, 0, 170, 354}, 354},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.idiom) + (c.right ? " right" : " left"));
        build(c.idiom, c.right);
        EXPECT_EQ(picker->frame(), c.picker);
        EXPECT_FALSE(picker->isExpanded());
        EXPECT_EQ(border(), c.collapsed);
        EXPECT_EQ(container(), (cg::Rect{5, 5, c.collapsed.width() - 10, c.containerHeight}));
        // On the pad the tabs start at x 105, just where the collapsed container ends, so clipping
        // hides them until it widens.
        EXPECT_EQ(picker->tabbedView()->frame(), c.tabbed);
        EXPECT_EQ(picker->colorPaletteView()->frame().origin, (cg::Point{0, 0}));
        EXPECT_TRUE(picker->clipsToBounds());
        EXPECT_TRUE(picker->colorPickerContainer()->clipsToBounds());
        EXPECT_EQ(picker->currentTabSelection(), 0);

        picker->expandColorPickerAnimated(true, true);
        EXPECT_TRUE(picker->isExpanded()) << "set before the animation";
        // Half a second is enough for the slide to finish; the unanimated collapse below needs no
        // step.
        host.step(0.5);
        EXPECT_EQ(border(), c.expanded);
        EXPECT_EQ(container().width(), c.expanded.width() - 10);
        picker->expandColorPickerAnimated(false, false);
        EXPECT_EQ(border(), c.collapsed);
        TearDown();
    }
}

// With the expanded view disabled the pad's 376-point container loses the 60-point disclosure row,
// leaving 316, and another 25 without the eyedropper, leaving 291; the phone goes 354 - 45 = 309
// and 309 - 24 = 285. Slider mode has its own heights, 380 and 360. The picker adds 10 in each
// case.
TEST_F(ColorPickerPanel, TheColourSliderModeAndTheDisabledExpandedViewChangeTheHeights) {
    const struct {
        int idiom;
        bool eyedropper;
        bool sliderMode;
        double pickerHeight, containerHeight;
    } cases[] = {
        {kpx::kUserInterfaceIdiomPad, true, true, 390, 380},
        {kpx::kUserInterfaceIdiomPhone, true, true, 370, 360},
        {kpx::kUserInterfaceIdiomPad, true, false, 326, 316},
        {kpx::kUserInterfaceIdiomPad, false, false, 301, 291},
        {kpx::kUserInterfaceIdiomPhone, true, false, 319, 309},
        {kpx::kUserInterfaceIdiomPhone, false, false, 295, 285},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.idiom) + (c.eyedropper ? " eyedropper" : "") + (c.sliderMode ? " slider" : ""));
        build(c.idiom, false);
        picker->setEyeDropperButtonEnabled(c.eyedropper);
        EXPECT_EQ(picker->colorPaletteView()->eyedropperButton()->isHidden(), !c.eyedropper);
        if (c.sliderMode) {
            picker->setColorSliderEnabled(true);
        } else {
            picker->setColorPickerExpandedViewEnabled(false);
            EXPECT_TRUE(picker->colorPaletteView()->disclosureButton()->isHidden());
        }
        EXPECT_EQ(picker->frame().height(), c.pickerHeight);
        EXPECT_EQ(border().height(), c.pickerHeight);
        EXPECT_EQ(container().height(), c.containerHeight);
        if (c.sliderMode) {
            // Leaving slider mode does not shrink anything back, so a picker that has been in it
            // stays at the greater height.
            picker->setColorSliderEnabled(false);
            EXPECT_EQ(picker->colorPaletteView()->frame().height(), c.containerHeight) << "the bar keeps its height";
            EXPECT_EQ(picker->frame().height(), c.pickerHeight);
        } else {
            picker->setColorPickerExpandedViewEnabled(true);
            EXPECT_EQ(picker->frame().height(), c.pickerHeight) << "enabling changes no frame";
        }
        TearDown();
    }
}

TEST_F(ColorPickerPanel, ShowingAndHidingSlideThePanelAndHideTheViewWhenTheSlideEnds) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        build(kpx::kUserInterfaceIdiomPad, right);
        // Hidden is the shown place moved outward by the collapsed width of 115: -5 - 115 = -120
        // on the left, 370 + 115 = 485 on the right.
        const double hiddenX = right ? 485 : -120, shownX = right ? 370 : -5;
        picker->setHidden(true);
        picker->showColorPickerAnimatedDelay(false, false, 0);
        EXPECT_FALSE(picker->isShowing());
        EXPECT_TRUE(picker->isHidden());
        EXPECT_EQ(border().minX(), hiddenX);
        // Wholly outside the clipped bounds.
        EXPECT_TRUE(border().maxX() <= 0 || border().minX() >= picker->bounds().maxX());

        picker->showColorPickerAnimatedDelay(true, true, 0.65f);
        EXPECT_TRUE(picker->isShowing()) << "at once, before the slide";
        EXPECT_FALSE(picker->isHidden());
        // The frame already holds its final value while the 0.65 second delay is still running.
        EXPECT_EQ(border().minX(), shownX);
        // Covers the delay and the slide, so the hide below starts from rest.
        host.step(1.2);

        picker->showColorPickerAnimatedDelay(false, true, 0);
        EXPECT_FALSE(picker->isShowing());
        EXPECT_FALSE(picker->isHidden()) << "hidden only when the slide ends";
        // Two looks at the slide: it is not over after 0.1 seconds but is by 0.4, and the view is
        // hidden at its end and not before.
        host.step(0.1);
        EXPECT_FALSE(picker->isHidden());
        host.step(0.3);
        EXPECT_TRUE(picker->isHidden());

        // A show that cuts a hide short leaves the picker visible.
        picker->showColorPickerAnimatedDelay(true, false, 0);
        picker->showColorPickerAnimatedDelay(false, true, 0);
        host.step(0.1);
        picker->showColorPickerAnimatedDelay(true, true, 0);
        // Longer than the interrupted hide would have needed, so a late completion that hid the
        // picker would show up here.
        host.step(0.6);
        EXPECT_FALSE(picker->isHidden());
        EXPECT_EQ(border().minX(), shownX);

        picker->showColorPickerAnimatedDelay(false, false, 0);
        EXPECT_TRUE(picker->isHidden());
        TearDown();
    }
}

TEST_F(ColorPickerPanel, TheAnchorMovesThePickerOnceAndTouchesBesideThePanelReachTheViewBeneath) {
    build(kpx::kUserInterfaceIdiomPad, false);
    picker->setAnchorPoint({40, 60});
    EXPECT_EQ(picker->frame(), (cg::Rect{40, 60, 480, 386}));
    // Setting the same anchor again must not add the offset twice.
    picker->setAnchorPoint({40, 60});
    EXPECT_EQ(picker->frame(), (cg::Rect{40, 60, 480, 386}));
    picker->showColorPickerAnimatedDelay(true, false, 0);
    host.step(0.05);
    // The collapsed panel covers the left 110 points; the rest of the picker is see-through.
    host.tap(window, {40 + 300, 60 + 200});
    EXPECT_EQ(tapsBeneath, 1);
    // The panel takes this touch itself: the count beneath stays at 1, and the empty log shows
    // that it chose nothing.
    host.tap(window, {40 + 2, 60 + 200});  // on the panel's border
    EXPECT_EQ(tapsBeneath, 1);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(ColorPickerPanel, ChoicesReachTheHostAndSetColourReportsNothing) {
    build(kpx::kUserInterfaceIdiomPad, false);
    picker->setPalette(fivePickerColors(0.3f));
    const auto blue = KPXColorValue::colorWithRedGreenBlue(0, 0, 1);
    // setColor updates the picker silently, while selectColor is reported to the host each time,
    // even for the same colour.
    picker->setColor(blue);
    EXPECT_EQ(picker->color(), blue);
    EXPECT_TRUE(recorder->log.empty());
    picker->selectColor(blue);
    picker->selectColor(blue);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didSelectColor RGB: 0 0 1", "didSelectColor RGB: 0 0 1"}));
    recorder->log.clear();

    picker->showColorPickerAnimatedDelay(true, false, 0);
    host.step(0.05);
    const auto& bar = picker->colorPaletteView();
    tapCentre(*bar->whiteColor());
    tapCentre(*bar->colorPaletteThemeView()->swatches()[1]);
    tapCentre(*bar->eyedropperButton());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didSelectColor RGB: 1 1 1",
                                                       "didSelectColor " + picker->palette()[1]->description(),
                                                       "eyedropper"}));
    EXPECT_EQ(picker->color(), picker->palette()[1]);
    // The HSB tab follows the chosen colour.
    EXPECT_EQ(picker->tabbedView()->hsbTabView()->currentColor()->description(),
              KPXColorSpace::defaultHSB()->convert(*picker->palette()[1])->description());
}

TEST_F(ColorPickerPanel, TheDisclosureButtonWidensThePanelAndTheTabsReachTheHost) {
    build(kpx::kUserInterfaceIdiomPad, true);
    recorder->themes = {fivePickerColors(0.1f)};
    // The provider has just gained a theme, and this call tells the picker so.
    picker->themesDidChange();
    picker->showColorPickerAnimatedDelay(true, false, 0);
    host.step(0.05);
    const auto& disclosure = picker->colorPaletteView()->disclosureButton();
    EXPECT_EQ(disclosure->imagePrefix(), "kpx_btn_collapse");
    tapCentre(*disclosure);
    EXPECT_TRUE(picker->isExpanded());
    host.step(0.5);
    // The right edge stays at 485 while the left moves from 370 to 5, a gain of 365, the width of
    // the tabs.
    EXPECT_EQ(border(), (cg::Rect{5, 0, 480, 386}));
    EXPECT_EQ(disclosure->imagePrefix(), "kpx_btn_disclosure");
    EXPECT_EQ(disclosure->accessibilityLabel(), "collapseButton");

    // Tapped after the slide, since the tab buttons lie in the part that is clipped while
    // collapsed.
    tapCentre(*picker->tabbedView()->tintraButton());
    EXPECT_EQ(picker->currentTabSelection(), 2);
    tapCentre(*picker->tabbedView()->themePickerTabView()->themeExtractionButton());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"capture"}));
    picker->setThemeExtractionButtonEnabled(false);
    EXPECT_TRUE(picker->tabbedView()->themePickerTabView()->themeExtractionButton()->isHidden());

    tapCentre(*disclosure);
    EXPECT_FALSE(picker->isExpanded());
    host.step(0.5);
    EXPECT_EQ(border(), (cg::Rect{370, 0, 115, 386}));
    EXPECT_EQ(disclosure->accessibilityLabel(), "disclosureButton");
}

// paletteColorChangedIndex counts swatches from 1, so index 3 replaces entry 2 of the vector.
// Rejected input leaves both the palette and the log as they were: indexes 0, 6 and -1, a theme of
// four colours and an empty one.
TEST_F(ColorPickerPanel, PaletteChangesAcceptOnlySwatchesOneToFiveAndThemesOfFive) {
    build(kpx::kUserInterfaceIdiomPad, false);
    const auto green = KPXColorValue::colorWithRedGreenBlue(0, 1, 0);
    picker->setPalette({});
    picker->paletteColorChangedIndex(green, 3);  // no open page: no palette to change
    EXPECT_TRUE(recorder->log.empty());

    picker->setPalette(fivePickerColors(0.3f));
    const Colors before = picker->palette();
    for (int index : {0, 6, -1}) picker->paletteColorChangedIndex(green, index);
    Colors four = fivePickerColors(0.9f);
    four.pop_back();
    picker->paletteChanged(four);
    picker->paletteChanged({});
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_EQ(picker->palette(), before);

    picker->paletteColorChangedIndex(green, 3);
    Colors expected = before;
    expected[2] = green;
    EXPECT_EQ(picker->palette(), expected);
    const Colors theme = fivePickerColors(0.7f);
    picker->paletteChanged(theme);
    EXPECT_EQ(picker->palette(), theme);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"paletteColorChanged 3 RGB: 0 1 0", "paletteChanged 5"}));

    // Themes pass straight through; without a host the questions answer nothing.
    recorder->themes = {theme, before};
    EXPECT_EQ(picker->numberOfThemesInColorPicker(), 2);
    EXPECT_EQ(picker->getThemeAtIndex(1), before);
    picker->addTheme(theme);
    picker->deleteThemeAtIndex(1);
    EXPECT_EQ(recorder->log.back(), "deleteTheme 1");
    // Dropping the test's pointer ends the host, since the picker does not keep it alive; the
    // calls after this run without one.
    recorder.reset();
    EXPECT_EQ(picker->numberOfThemesInColorPicker(), 0);
    EXPECT_TRUE(picker->getThemeAtIndex(0).empty());
    // Nothing to check but that choosing a colour without a host returns normally.
    picker->selectColor(green);
}

TEST_F(ColorPickerPanel, TheSliderCallsDoNothingOutsideColourSliderMode) {
    build(kpx::kUserInterfaceIdiomPad, false);
    picker->setPalette(fivePickerColors(0.3f));
    picker->resetColorSlider();
    picker->handleColorSliderTouchesMoved(-50);
    EXPECT_TRUE(recorder->log.empty());
    picker->setColorSliderEnabled(true);
    picker->resetColorSlider();
    // This distance is one band past the start, and the walk begins at the palette's far end, so
    // entry 4 is chosen.
    picker->handleColorSliderTouchesMoved(-17.4f);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"didSelectColor RGB: 1 0 0",
                                                       "didSelectColor " + picker->palette()[4]->description()}));
}

}  // namespace
