// The toolbar's colour picker and mini colour slider: where they are placed, when they open and close on
// the broadcast, and which command each picker callback becomes.

#include <string>
#include <vector>

#include "app/Classes/control/commands/color_theme_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "testing/app/recording_color_theme_commands.h"
#include "testing/framework/recording_color_picker_view.h"

namespace {

using kpx::testing::RecordingColorPickerView;

constexpr float kHeaderHeight = 44;
// The factory gives its views this size and the expected anchors are computed from it, so both
// must use the same constant.
const cg::Size kPickerSize{320, 400};

// Takes the drawing screen's place as the toolbar's delegate. Image and capture requests are
// counted rather than flagged, so a request passed on twice would show; the other calls are
// swallowed.
class RecordingNavBar : public NavBarDelegate {
public:
    void composeEmail() override {}
    void chooseImageFromFilePicker() override { ++imageRequests; }
    void closeSketchView() override {}
    void showFullScreen(bool) override {}
    void coverScreenWithButton(const std::shared_ptr<ui::Button>&) override {}
    void didTapColorCaptureButton() override { ++captures; }
    int imageRequests = 0;
    int captures = 0;
};

class ToolbarColorPickersTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        themeCommands = RecordingColorThemeCommands::install();
    }
    // Timers are cancelled while the toolbar is still held, and the toolbar is let go before the
    // theme recorder and the base stage are taken down. The null check covers a test that ended
    // before make() had built one.
    void TearDown() override {
        if (toolbar) toolbar->cancelTimers();
        toolbar.reset();
        RecordingColorThemeCommands::uninstall();
        ToolbarTest::TearDown();
    }
    // The layout is set first because the views read it as they are made. The short step lets the
    // first display settle, and clearing heard afterwards leaves a test with the broadcasts it
    // causes itself.
    void make(bool pad, bool left, int state = NavMainView::kOpen) {
        setLayout(pad, left);
        toolbar = NavMainView::createNavMainView();
        ASSERT_TRUE(toolbar);
        toolbar->setNavBarDelegate(navBar);
        ground->addSubview(toolbar);
        toolbar->positionNavWithVerticalOffset(ground->bounds(), kHeaderHeight);
        toolbar->willBeShown();
        toolbar->showMainNavAnimated(state, false);
        host.step(0.1);
        heard.clear();
    }
    // The cast succeeds because the factory scope supplies recording views. A toolbar without a
    // picker yields null here too, so tests assert the result before using it.
    std::shared_ptr<RecordingColorPickerView> picker() const {
        return std::dynamic_pointer_cast<RecordingColorPickerView>(toolbar->colorPicker());
    }
    std::shared_ptr<RecordingColorPickerView> slider() const {
        return std::dynamic_pointer_cast<RecordingColorPickerView>(toolbar->colorPickerSlider());
    }
    // Takes the key first, while navNotifyKey wants the value first; both are strings, so mind the
    // order when calling either.
    static void post(const char* key, const char* value) { NavMainView::navNotifyKey(std::string(value), key); }
    bool indicatorShown() const { return !toolbar->navSettingsBrush()->previousColorIndicator()->isHidden(); }

    // Built with the fixture, before SetUp runs, and destroyed after TearDown, so it covers the
    // toolbar's whole life.
    kpx::testing::ColorPickerFactoryScope factory{kPickerSize};
    std::shared_ptr<RecordingColorThemeCommands> themeCommands;
    std::shared_ptr<RecordingNavBar> navBar = std::make_shared<RecordingNavBar>();
    std::shared_ptr<NavMainView> toolbar;
};

// Runs the four combinations of side and state, and in each moves the bar to its other state with
// the picker still open.
TEST_F(ToolbarColorPickersTest, PickerAnchorsForBothSidesOpenAndCollapsed) {
    for (bool left : {true, false}) {
        for (bool open : {true, false}) {
            SCOPED_TRACE(std::string(left ? "left" : "right") + (open ? " open" : " collapsed"));
            make(true, left, open ? NavMainView::kOpen : NavMainView::kCollapsed);
            post(NavNotification::kColorPickerUI, NavNotification::kShow);
            auto p = picker();
            ASSERT_TRUE(p);
            const double w = toolbar->menuBackground()->bounds().width();
            const double R = toolbar->parentBounds().maxX();
            // An open bar pushes the picker inwards by its own width; a collapsed one leaves it at
            // the screen edge. With w at 100 and R at 1024, the right side gives 1024 - 100 - 320
            // = 604 when open and 1024 when collapsed, where the picker starts at the edge itself.
            const double x = left ? (open ? w : 0) : (open ? R - w - kPickerSize.width : R);
            const cg::Rect container = toolbar->navContainer()->frame();
            // The picker is centred on the container's height: a container 600 high puts it (600 -
            // 400) * 0.5 = 100 below the container's top.
            EXPECT_EQ(p->anchorPoint(), (cg::Point{x, container.minY() + (container.height() - kPickerSize.height) * 0.5}));
            EXPECT_EQ(p->right, !left);
            // Opening or collapsing the bar carries the picker along.
            toolbar->showMainNavAnimated(open ? NavMainView::kCollapsed : NavMainView::kOpen, false);
            // The same four positions with open and collapsed swapped, since the bar has just
            // changed state.
            const double moved = left ? (open ? 0 : w) : (open ? R : R - w - kPickerSize.width);
            EXPECT_EQ(p->anchorPoint().x, moved);
            // make() in this fixture does not remove an earlier toolbar, so each pass takes its
            // own off the ground before the next one is built.
            toolbar->cancelTimers();
            toolbar->removeFromSuperview();
        }
    }
}

// Show, hide, show is the shortest sequence that can tell a picker that is kept from one that is
// rebuilt at each opening.
TEST_F(ToolbarColorPickersTest, TheFullPickerIsMadeOnceBehindTheBarWithThePageAndTheThemes) {
    make(true, true);
    EXPECT_EQ(toolbar->colorPicker(), nullptr);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    post(NavNotification::kColorPickerUI, NavNotification::kHide);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    // The factory notes each view it makes, so one entry after two openings means the first view
    // was used again.
    ASSERT_EQ(factory.made.size(), 1u);
    auto p = picker();
    ASSERT_TRUE(p);
    // The front of the subview list is the rearmost view, which lets the picker slide out from
    // behind the bar.
    EXPECT_EQ(toolbar->subviews().front(), p);
    EXPECT_EQ(p->pickerDelegate().get(), static_cast<KPXColorPickerDelegate*>(toolbar.get()));
    EXPECT_EQ(p->themesProvider().get(), static_cast<KPXColorPickerThemesProvider*>(toolbar.get()));
    EXPECT_TRUE(p->eyeDropperButtonEnabled());
    EXPECT_TRUE(p->themeExtractionButtonEnabled());
    EXPECT_TRUE(p->colorPickerExpandedViewEnabled());
    EXPECT_FALSE(p->colorSliderEnabled());
    EXPECT_EQ(p->palette(), page->palette()->colors());
    EXPECT_EQ(p->themeReloads, 1);
    EXPECT_EQ(p->color(), appData().activeBrushSettings()->color());
    // Made closed without animation, then opened, closed and opened again at once.
    ASSERT_EQ(p->showCalls.size(), 4u);
    // Call 0 is the closing at creation; calls 1 to 3 answer the three posts, so index 3 is the
    // second show.
    EXPECT_FALSE(p->showCalls[0].show);
    EXPECT_FALSE(p->showCalls[0].animated);
    EXPECT_TRUE(p->showCalls[3].show);
    EXPECT_TRUE(p->showCalls[3].animated);
    EXPECT_EQ(p->showCalls[3].delay, 0);
    EXPECT_TRUE(toolbar->navSettingsBrush()->btnColor()->isSelected());
    EXPECT_TRUE(toolbar->navSettingsBrush()->colorPickerVisible());
    // Two syncs after show, hide, show: one for each opening.
    EXPECT_EQ(themeCommands->syncs, 2);
    // A themes change reloads them.
    model->colorThemes()->addTheme();
    // The count goes from 1 to 2 with no new show posted, so the reload comes from the model's
    // change and not from opening the picker.
    EXPECT_EQ(p->themeReloads, 2);
}

// The delay is handed to the picker as part of its show call. The toolbar does not wait it out, so
// the call is already recorded without any step of the clock.
TEST_F(ToolbarColorPickersTest, ShowWithDelayOpensAfterTwoThirdsOfASecondAndHideAllClosesBoth) {
    make(true, true);
    post(NavNotification::kColorPickerUI, NavNotification::kShowWithDelay);
    auto p = picker();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->showCalls.back().show);
    EXPECT_FLOAT_EQ(p->showCalls.back().delay, 0.65f);
    post(NavNotification::kColorPickerSliderUI, NavNotification::kShow);
    auto s = slider();
    ASSERT_TRUE(s);
    // The two pop-ups exclude each other: showing the slider has closed the picker, and the brush
    // flyout's two flags have swapped with it.
    EXPECT_FALSE(p->isShowing());
    EXPECT_TRUE(s->isShowing());
    EXPECT_TRUE(toolbar->navSettingsBrush()->colorSliderVisible());
    EXPECT_FALSE(toolbar->navSettingsBrush()->colorPickerVisible());
    // Naming the slider as the exception does not spare it; it closes all the same.
    NavMainView::hideAllPanelsExcept(NavNotification::kColorPickerSliderUI);
    EXPECT_FALSE(s->isShowing());
    EXPECT_FALSE(toolbar->navSettingsBrush()->colorSliderVisible());
}

// Follows one slider through two openings, with a palette change made while it is closed.
TEST_F(ToolbarColorPickersTest, TheMiniSliderHasNoThemesAndStartsAfreshEachTime) {
    make(true, false);
    post(NavNotification::kColorPickerSliderUI, NavNotification::kShow);
    auto s = slider();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->colorSliderEnabled());
    EXPECT_EQ(s->themesProvider(), nullptr);
    EXPECT_EQ(s->sliderResets, 1);
    EXPECT_EQ(s->palette(), page->palette()->colors());
    // The offset reaches the slider unchanged, sign included.
    toolbar->handleColorSliderTouchesMoved(-12.5f);
    EXPECT_EQ(s->sliderMoves, std::vector<float>{-12.5f});
    post(NavNotification::kColorPickerSliderUI, NavNotification::kHide);
    // Changed while the slider is closed, so the match after reopening shows that the palette is
    // read again at each opening.
    page->palette()->setSwatchColor2(KPXColorValue::colorWithRedGreenBlue(0, 1, 0));
    post(NavNotification::kColorPickerSliderUI, NavNotification::kShow);
    EXPECT_EQ(s->sliderResets, 2);
    EXPECT_EQ(s->palette(), page->palette()->colors());
    // Always animated, never delayed.
    for (std::size_t i = 1; i < s->showCalls.size(); ++i) {
        // Counting from 1 leaves out the first recorded call, which for a new picker is the
        // unanimated closing at creation.
        EXPECT_TRUE(s->showCalls[i].animated);
        EXPECT_EQ(s->showCalls[i].delay, 0);
    }
}

// Whether the indicator survives a closing depends on two things: whether a picker was open at
// all, and which tool is selected at the moment it closes.
TEST_F(ToolbarColorPickersTest, ThePreviousColourIndicatorOnClosing) {
    make(true, true);
    toolbar->showPreviousColorIndicator(true);
    // Never opened: closing changes nothing.
    NavMainView::hideAllPanelsExcept(nullptr);
    EXPECT_TRUE(indicatorShown());
    // Closed with the eyedropper as the tool: it stays.
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    // The tool is changed while the picker is open, so it is the tool at closing time that counts,
    // not the one at opening.
    ToolSelectedCommand::performWithToolSelected(kEyedropper);
    post(NavNotification::kColorPickerUI, NavNotification::kHide);
    EXPECT_TRUE(indicatorShown());
    // Closed with a brush: it goes.
    ToolSelectedCommand::performWithToolSelected(kBrush1);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    post(NavNotification::kColorPickerUI, NavNotification::kHide);
    EXPECT_FALSE(indicatorShown());
}

// Calls the delegate methods directly, as the picker would, and looks for the effect of each in
// the model, the theme recorder, the delegate or the broadcast.
TEST_F(ToolbarColorPickersTest, EveryCallbackBecomesItsCommand) {
    make(true, true);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    auto p = picker();
    ASSERT_TRUE(p);
    const auto green = KPXColorValue::colorWithRedGreenBlue(0, 1, 0);
    std::vector<KPXColorValuePtr> five;
    // Dividing by 4.0f keeps the fractions, giving reds of 0, 0.25, 0.5, 0.75 and 1, so the five
    // colours differ and a changed order would show.
    for (int i = 0; i < 5; ++i) five.push_back(KPXColorValue::colorWithRedGreenBlue(i / 4.0f, 0, 1));

    toolbar->didSelectColorInColorPicker(green, *p);
    EXPECT_EQ(appData().activeBrushSettings()->color(), green);
    EXPECT_EQ(p->color(), green) << "a shown picker follows the tool's colour";

    toolbar->paletteColorChangedIndexInColorPicker(green, 3, *p);
    // Index 3 lands in swatch 3: the callback's index is the swatch's own number, with no shift
    // from zero.
    EXPECT_EQ(page->palette()->swatchColor3(), green);

    toolbar->paletteChangedInColorPicker(five, *p);
    ASSERT_EQ(themeCommands->themesSet.size(), 1u);
    EXPECT_EQ(themeCommands->themesSet[0], five);

    toolbar->addThemeInColorPicker(five, *p);
    toolbar->deleteThemeAtIndexInColorPicker(2, *p);
    ASSERT_EQ(themeCommands->added.size(), 1u);
    EXPECT_EQ(themeCommands->added[0], five);
    EXPECT_EQ(themeCommands->deleted, std::vector<int>{2});

    toolbar->didTapColorCaptureButton(*p);
    EXPECT_EQ(navBar->captures, 1);

    // Emptied so that the last entry read below stems from the eyedropper tap; the check for
    // emptiness must come before back(), which needs an element.
    heard.clear();
    toolbar->didTapEyedropperButtonInColorPicker(*p);
    EXPECT_EQ(appData().toolSelected(), kEyedropper);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.back().hideAll);
    EXPECT_EQ(heard.back().exclude, NavNotification::kEyedropper);
    EXPECT_FALSE(p->isShowing());

    // The paint bucket's colour once its flyout is the current one.
    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    // The flyout change needs time on the clock. Colours go to the current flyout's tool, so
    // without the step the bucket's flyout might not yet be the current one.
    host.step(1);
    const auto blue = KPXColorValue::colorWithRedGreenBlue(0, 0, 1);
    toolbar->didSelectColorInColorPicker(blue, *p);
    EXPECT_EQ(appData().paintBucketSettings()->color(), blue);
    EXPECT_EQ(toolbar->currentColor(), blue);
    EXPECT_EQ(toolbar->previousColor(), toolbar->navSettingsPaintBucket()->previousColor());
}

// Fills one new theme with five distinct greens and reads it back through the provider methods.
TEST_F(ToolbarColorPickersTest, ThemesAreReadFromTheModel) {
    make(true, true);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    auto p = picker();
    ASSERT_TRUE(p);
    auto theme = model->colorThemes()->addTheme();
    std::vector<KPXColorValuePtr> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(KPXColorValue::colorWithRedGreenBlue(0, i / 4.0f, 0));
        theme->setThemeColor(i, five.back());
    }
    EXPECT_EQ(toolbar->numberOfThemesInColorPicker(*p), model->colorThemes()->numberOfThemes());
    // addTheme returns the theme and not its position, so the position is searched for by
    // identity. A result of -1 means it was not found, and the assertion then stops the test
    // before it is used as an index.
    int index = -1;
    for (int i = 0; i < model->colorThemes()->numberOfThemes(); ++i)
        if (model->colorThemes()->getThemeAtIndex(i) == theme) index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(toolbar->getThemeAtIndexInColorPicker(index, *p), five);
}

TEST_F(ToolbarColorPickersTest, WithoutTheColourSubsystemNoPickerOpens) {
    // Replaces the factory that the fixture installed. It must happen before the first show,
    // because that is when a picker would be made.
    KPXColorPickerView::setFactory(nullptr);
    make(true, true);
    post(NavNotification::kColorPickerUI, NavNotification::kShow);
    post(NavNotification::kColorPickerSliderUI, NavNotification::kShow);
    NavMainView::hideAllPanelsExcept(nullptr);
    EXPECT_EQ(toolbar->colorPicker(), nullptr);
    EXPECT_EQ(toolbar->colorPickerSlider(), nullptr);
    // With no picker to open, the theme sync that goes with an opening does not happen either.
    EXPECT_EQ(themeCommands->syncs, 0);
}

}  // namespace
