/*
 * Drives a tabbed colour picker in a headless window by taps and drags, and checks which tab is
 * shown and which colour each slider tab holds. Colour flows both ways: the picker reads the
 * coordinator's current colour when a tab is switched or setSelectedColor is called, and passes
 * picked colours back to the coordinator, which records them. The tests change
 * coordinator->current first and then trigger an update, so what a tab shows afterwards tells
 * whether it read the coordinator. The device idiom decides the layout and has to be set before
 * the picker is built.
 */
#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/colorPicker/kpx_tabbed_color_picker_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

using kpx::testing::RecordingColorPickerCoordinator;

// A tabbed picker in a window with a recording coordinator, on the pad or the phone.
class TabbedPicker : public ::testing::Test {
protected:
    // Host strings and idiom are set through free functions and outlive the fixture, so they are
    // put back for the next test. One test also calls this inside its loop, which means it has to
    // bear being run more than once.
    void TearDown() override {
        kpx::RegisterHostStrings(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }
    // The order matters: idiom and strings come before the picker, whose layout and button titles
    // depend on them, and the coordinator's colour is set before it is passed in as the initial
    // one. The height is that of tab area plus button row: 316 + 60 = 376 on the pad, 309 + 45 =
    // 354 on the phone.
    void build(int idiom, double width) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        coordinator = std::make_shared<RecordingColorPickerCoordinator>();
        coordinator->current = KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f);
        tabbed = KPXTabbedColorPickerView::createTabbedViewWithFrame({0, 0, width, idiom == 1 ? 376.0 : 354.0},
                                                                     coordinator->current);
        tabbed->setColorPickerViewCoordinator(coordinator);
        root->view()->addSubview(tabbed);
        host.step(0.05);
    }
    // A null target view converts the button's centre to window coordinates, which is what the
    // host's tap expects. The step afterwards gives the picker time to react before the test looks
    // at it.
    void tapButton(const ui::View& button) {
        host.tap(window, button.convertPointToView({button.bounds().midX(), button.bounds().midY()}, nullptr));
        host.step(0.05);
    }
    static void expectComponents(const KPXColorValuePtr& c, const KPXColorSpacePtr& space, float a, float b, float d) {
        ASSERT_TRUE(c);
        // Spaces are compared by pointer, so a tab has to hold one of the shared default spaces.
        EXPECT_EQ(c->colorSpace(), space);
        EXPECT_NEAR(c->component(0), a, 1e-4);
        EXPECT_NEAR(c->component(1), b, 1e-4);
        EXPECT_NEAR(c->component(2), d, 1e-4);
    }

    // Members are destroyed in reverse order, so the host, declared first, outlasts the fixture's
    // references to the window, views and coordinator.
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingColorPickerCoordinator> coordinator;
    std::shared_ptr<KPXTabbedColorPickerView> tabbed;
};

TEST_F(TabbedPicker, ANewPickerShowsHSBWithItsButtonSelectedAndTheRowBeneathTheTabs) {
    // The column edges are rounded, not the widths. At 365 the thirds fall at 121.67 and 243.33,
    // which round to 122 and 243 and give widths of 122, 121 and 122. At 170 they fall at 56.67
    // and 113.33, giving 57, 56 and 57. The buttons therefore meet without gaps and fill the row
    // exactly.
    const struct {
        int idiom;
        double width, tabHeight;
        cg::Rect rgb, hsb, themes;
        double titleSize;
        double titleTop;
    } cases[] = {
        {kpx::kUserInterfaceIdiomPad, 365, 316, {0, 316, 122, 60}, {122, 316, 121, 60}, {243, 316, 122, 60}, 13, 20},
        {kpx::kUserInterfaceIdiomPhone, 170, 309, {0, 309, 57, 45}, {57, 309, 56, 45}, {113, 309, 57, 45}, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        build(c.idiom, c.width);
        EXPECT_EQ(tabbed->currentTabSelection(), 0);
        EXPECT_FALSE(tabbed->hsbTabView()->isHidden());
        EXPECT_TRUE(tabbed->rgbTabView()->isHidden());
        EXPECT_TRUE(tabbed->themePickerTabView()->isHidden());
        EXPECT_TRUE(tabbed->hsbButton()->isSelected());
        EXPECT_FALSE(tabbed->rgbButton()->isSelected());
        EXPECT_FALSE(tabbed->tintraButton()->isSelected());
        EXPECT_EQ(tabbed->rgbButton()->frame(), c.rgb);
        EXPECT_EQ(tabbed->hsbButton()->frame(), c.hsb);
        EXPECT_EQ(tabbed->tintraButton()->frame(), c.themes);
        // Hidden tabs are laid out as well, so switching needs no new layout. The casts give the
        // three different view classes one element type for the list.
        for (const ui::View* tab : {static_cast<const ui::View*>(tabbed->hsbTabView().get()),
                                    static_cast<const ui::View*>(tabbed->rgbTabView().get()),
                                    static_cast<const ui::View*>(tabbed->themePickerTabView().get())})
            EXPECT_EQ(tab->frame(), (cg::Rect{0, 0, c.width, c.tabHeight}));
        // The expected titles are string keys, so these checks depend on the table registered in
        // build.
        EXPECT_EQ(tabbed->rgbButton()->titleForState(ui::ControlStateNormal), "tabbedColorPickerViewRGBLabel");
        EXPECT_EQ(tabbed->hsbButton()->titleForState(ui::ControlStateNormal), "tabbedColorPickerViewHSBLabel");
        EXPECT_EQ(tabbed->tintraButton()->titleForState(ui::ControlStateNormal), "tabbedColorPickerViewThemesLabel");
        EXPECT_EQ(tabbed->rgbButton()->backgroundImagePrefix(), "kpx_btn_rgb");
        EXPECT_EQ(tabbed->hsbButton()->backgroundImagePrefix(), "kpx_btn_hsb");
        EXPECT_EQ(tabbed->tintraButton()->backgroundImagePrefix(), "kpx_btn_themes");
        EXPECT_EQ(tabbed->hsbButton()->titleEdgeInsets().top, c.titleTop);
        EXPECT_EQ(tabbed->hsbButton()->titleColorForState(ui::ControlStateNormal), kpx::UIColorWithHex(0x454545, 1));
        EXPECT_EQ(tabbed->hsbButton()->titleColorForState(ui::ControlStateHighlighted),
                  kpx::UIColorWithHex(0x262626, 1));
        EXPECT_EQ(tabbed->hsbButton()->titleColorForState(ui::ControlStateDisabled),
                  kpx::UIColorWithHex(0x454545, 0.5f));
        // The initial colour is on the HSB tab already.
        expectComponents(tabbed->hsbTabView()->currentColor(), KPXColorSpace::defaultHSB(),
                         KPXColorSpace::defaultHSB()->convert(*coordinator->current)->component(0),
                         KPXColorSpace::defaultHSB()->convert(*coordinator->current)->component(1),
                         KPXColorSpace::defaultHSB()->convert(*coordinator->current)->component(2));
        // Resets strings and idiom before the next device is built. The test framework calls it
        // once more after the loop.
        TearDown();
    }
}

TEST_F(TabbedPicker, TappingTheShownTabPassesNothingAndSwitchingShowsTheCoordinatorsColourConverted) {
    build(kpx::kUserInterfaceIdiomPad, 365);
    // Kept as a pointer: the coordinator's colour changes next, so finding the same object after
    // the tap proves that the tab was given nothing.
    const auto before = tabbed->hsbTabView()->currentColor();
    // Picked in the HSB tab: the coordinator now holds an HSB colour (pure green at half brightness).
    coordinator->current = KPXColorValue::colorWithHueSaturationBrightness(1.0f / 3, 1, 0.5f);
    tapButton(*tabbed->hsbButton());
    EXPECT_EQ(tabbed->hsbTabView()->currentColor(), before);
    EXPECT_EQ(tabbed->currentTabSelection(), 0);

    // A real switch reads the coordinator's colour and converts it for each slider tab. Hue 1/3 is
    // 120 degrees, so at half brightness the RGB tab gets 0, 0.5, 0.
    tapButton(*tabbed->rgbButton());
    EXPECT_EQ(tabbed->currentTabSelection(), 1);
    EXPECT_FALSE(tabbed->rgbTabView()->isHidden());
    EXPECT_TRUE(tabbed->hsbTabView()->isHidden());
    EXPECT_TRUE(tabbed->rgbButton()->isSelected());
    EXPECT_FALSE(tabbed->hsbButton()->isSelected());
    expectComponents(tabbed->rgbTabView()->currentColor(), KPXColorSpace::defaultRGB(), 0, 0.5f, 0);
    // The hidden HSB tab caught up too.
    expectComponents(tabbed->hsbTabView()->currentColor(), KPXColorSpace::defaultHSB(), 1.0f / 3, 1, 0.5f);
    // Switching tabs only reads from the coordinator. An entry here would mean that showing a
    // colour had been reported as picking one.
    EXPECT_TRUE(coordinator->log.empty());
}

TEST_F(TabbedPicker, TheThemesTabIgnoresTheSelectedColourUntilASliderTabIsShownAgain) {
    build(kpx::kUserInterfaceIdiomPhone, 170);
    tapButton(*tabbed->tintraButton());
    ASSERT_EQ(tabbed->currentTabSelection(), 2);
    EXPECT_FALSE(tabbed->themePickerTabView()->isHidden());
    EXPECT_TRUE(tabbed->hsbTabView()->isHidden());
    EXPECT_TRUE(tabbed->rgbTabView()->isHidden());
    const auto hsbBefore = tabbed->hsbTabView()->currentColor();
    const auto rgbBefore = tabbed->rgbTabView()->currentColor();
    coordinator->current = KPXColorValue::colorWithRedGreenBlue(1, 0, 0);
    // While the themes tab is shown, the call leaves both slider tabs with the very objects they
    // had, so red reaches neither.
    tabbed->setSelectedColor();
    EXPECT_EQ(tabbed->hsbTabView()->currentColor(), hsbBefore);
    EXPECT_EQ(tabbed->rgbTabView()->currentColor(), rgbBefore);

    coordinator->current = KPXColorValue::colorWithRedGreenBlue(0, 0, 1);
    // Leaving the themes tab passes on the colour current at that moment, blue, with hue 240/360 =
    // 2/3. The red set in between is never shown.
    tapButton(*tabbed->hsbButton());
    expectComponents(tabbed->hsbTabView()->currentColor(), KPXColorSpace::defaultHSB(), 2.0f / 3, 1, 1);
    // Shown again, the visible tab follows the coordinator.
    coordinator->current = KPXColorValue::colorWithRedGreenBlue(1, 1, 0);
    // Here only the visible tab is updated: HSB moves to yellow, hue 60/360 = 1/6, while the
    // hidden RGB tab keeps the blue from the last switch. A tab switch, by contrast, updates both.
    tabbed->setSelectedColor();
    expectComponents(tabbed->hsbTabView()->currentColor(), KPXColorSpace::defaultHSB(), 1.0f / 6, 1, 1);
    EXPECT_TRUE(tabbed->rgbTabView()->currentColor() != nullptr);
    expectComponents(tabbed->rgbTabView()->currentColor(), KPXColorSpace::defaultRGB(), 0, 0, 1);
}

TEST_F(TabbedPicker, ASliderDragReachesTheCoordinatorThroughTheTab) {
    build(kpx::kUserInterfaceIdiomPad, 365);
    // The drag runs up the slider's middle, from 80% to 30% of its height, in window coordinates.
    // One drag may report several colours, so the test asks for at least one and not for a fixed
    // number.
    auto slider = tabbed->hsbTabView()->hueSlider();
    const cg::Rect r = slider->convertRectToView(slider->bounds(), nullptr);
    host.drag(window, {r.midX(), r.minY() + r.height() * 0.8}, {r.midX(), r.minY() + r.height() * 0.3});
    host.step(0.05);
    ASSERT_FALSE(coordinator->selected.empty());
    // A direct call takes the same way to the coordinator. Looking at the last log entry sets it
    // apart from whatever the drag recorded before.
    tabbed->selectColor(KPXColorValue::colorWithRedGreenBlue(0, 0, 0));
    EXPECT_EQ(coordinator->log.back(), "selectColor RGB: 0 0 0");
}

}  // namespace
