// The toolbar's hosting of the layers panel: where it is placed and how it is set up, when the broadcast
// and the page's edits open and close it, and what it asks of the drawing screen.

#include <cmath>
#include <string>
#include <vector>

#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "testing/framework/recording_color_picker_view.h"

namespace {

// Checks how the toolbar hosts the layers panel, with this delegate counting the image requests
// that get through to the drawing screen. The fixture's make() replaces any earlier toolbar, so a
// test can loop over layouts, and it clears the broadcast record before handing over. Tests open
// the panel directly or through the broadcast, step the manual clock so that animations finish,
// and then read the panel's state. The panel is made on first opening, so panel() is null before
// that and open() allows for it.
class ImageRequests : public NavBarDelegate {
public:
    void composeEmail() override {}
    void chooseImageFromFilePicker() override { ++count; }
    void closeSketchView() override {}
    void showFullScreen(bool) override {}
    void coverScreenWithButton(const std::shared_ptr<ui::Button>&) override {}
    void didTapColorCaptureButton() override {}
    int count = 0;
};

class ToolbarLayersPanelTest : public ToolbarTest {
protected:
    void TearDown() override {
        drop();
        ToolbarTest::TearDown();
    }
    // Safe to call with no toolbar, as the first make() does. The toolbar leaves its superview
    // before the pointer is cleared, since the ground would otherwise go on holding it.
    void drop() {
        if (!toolbar) return;
        toolbar->cancelTimers();
        toolbar->removeFromSuperview();
        toolbar.reset();
    }
    // Drops the earlier toolbar first and sets the layout before creating the new one, because the
    // views read the layout as they are made.
    void make(bool pad, bool left, int state = NavMainView::kOpen) {
        drop();
        setLayout(pad, left);
        toolbar = NavMainView::createNavMainView();
        ASSERT_TRUE(toolbar);
        toolbar->setNavBarDelegate(navBar);
        ground->addSubview(toolbar);
        toolbar->positionNavWithVerticalOffset(ground->bounds(), 44);
        toolbar->willBeShown();
        toolbar->showMainNavAnimated(state, false);
        host.step(0.1);
        heard.clear();
    }
    std::shared_ptr<LayersPanel> panel() const { return toolbar->layersSettings(); }
    bool open() const { return panel() && panel()->displayed(); }
    // The largest height not above the given one that is a whole number of units plus 2. On the
    // pad, 500 gives floor(498 / 45) = 11 units, so 11 * 45 + 2 = 497; on the phone, 300 gives 8 *
    // 37 + 2 = 298.
    static float snapped(float height, bool pad) {
        const float unit = pad ? 45 : 37;
        return unit * std::floor((height - 2) / unit) + 2;
    }

    std::shared_ptr<ImageRequests> navBar = std::make_shared<ImageRequests>();
    std::shared_ptr<NavMainView> toolbar;
};

// A fresh toolbar for each of the four layouts, since layout and side are fixed when the views are
// made.
TEST_F(ToolbarLayersPanelTest, MadeOnFirstOpeningBehindTheBarAndPlacedForLayoutAndSide) {
    for (bool pad : {true, false}) {
        for (bool left : {true, false}) {
            SCOPED_TRACE(std::string(pad ? "pad " : "phone ") + (left ? "left" : "right"));
            make(pad, left);
            EXPECT_EQ(panel(), nullptr);
            toolbar->showLayersPanel();
            host.step(1);
            ASSERT_TRUE(open());
            auto p = panel();
            EXPECT_EQ(toolbar->subviews().front(), p);
            EXPECT_EQ(p->layersDelegate().get(), static_cast<LayersPanelDelegate*>(toolbar.get()));
            const cg::Rect container = toolbar->navContainer()->frame();
            // The pad offers the container's full height and the phone 0.6 of it, and either is
            // then rounded down to whole units.
            EXPECT_EQ(p->maximumHeight(), snapped(static_cast<float>(pad ? container.height() : 0.6 * container.height()), pad));
            EXPECT_EQ(p->thumbnailExtent(), static_cast<float>(toolbar->parentBounds().height()));
            EXPECT_EQ(p->tableHeader()->frame().origin.x, left ? 0 : 5);

            const double w = toolbar->menuBackground()->bounds().width();
            const double R = toolbar->parentBounds().maxX();
            const double v = p->frame().width();
            const double y = pad ? container.maxY() - 5 : container.maxY();
            // The anchor is the panel's left edge, so on the right the panel's width v is taken
            // off as well, and its right edge then meets the bar. Collapsing drops w and v from
            // the sum and leaves 0 or R.
            EXPECT_EQ(p->anchorPoint(), (cg::Point{left ? w : R - w - v, y}));
            EXPECT_EQ(p->frame().maxY(), y) << "its bottom edge sits on the anchor";
            toolbar->showMainNavAnimated(NavMainView::kCollapsed, false);
            EXPECT_EQ(p->anchorPoint(), (cg::Point{left ? 0 : R, y}));
        }
    }
}

// Starts from a collapsed bar with the colour picker showing, so one broadcast has to open the
// bar, select the button and close the picker.
TEST_F(ToolbarLayersPanelTest, ShowOpensACollapsedBarSelectsTheButtonAndTracksWhenShown) {
    make(true, true, NavMainView::kCollapsed);
    kpx::testing::ColorPickerFactoryScope pickers;
    NavMainView::navNotifyKey(std::string(NavNotification::kShow), NavNotification::kColorPickerUI);
    ASSERT_TRUE(toolbar->colorPicker());
    // Forgets what opening the picker may have tracked, so the later comparison sees the panel's
    // event alone.
    analytics->clear();

    NavMainView::navNotifyKey(std::string(NavNotification::kShow), NavNotification::kLayersPanelUI);
    EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen);
    EXPECT_TRUE(toolbar->layersButton()->isSelected());
    EXPECT_FALSE(toolbar->colorPicker()->isShowing());
    EXPECT_TRUE(open());
    EXPECT_EQ(panel()->panelRows().size(), 3u);
    EXPECT_TRUE(analytics->ids().empty()) << "tracked once the panel has finished showing";
    host.step(0.5);
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ShowLayers"});

    // A tap on the selected button closes it, and it stays closed.
    tap(*toolbar->layersButton());
    host.step(0.5);
    EXPECT_FALSE(open());
    EXPECT_FALSE(toolbar->layersButton()->isSelected());
    // The panel object is kept after closing, but its rows are given up.
    EXPECT_TRUE(panel()->panelRows().empty());
}

// The panel has its own rule for the exclude name, which depends on device and edit mode; each row
// of the table is one combination and its outcome. A null and an empty name both spare nothing.
TEST_F(ToolbarLayersPanelTest, HideAllSparesThePanelByNameOnThePadOnlyDuringAMergeOnThePhone) {
    const struct {
        bool pad;
        bool mergePending;
        const char* exclude;
        bool staysOpen;
    } cases[] = {
        {true, false, "LayersPanelUI", true},  {true, false, "UndoRedo", true},
        {true, false, "PanMove", true},        {true, false, "BrushSliders", false},
        {true, false, nullptr, false},         {true, false, "", false},
        {false, false, "LayersPanelUI", false}, {false, false, "PanMove", false},
        {false, true, "LayersPanelUI", true},  {false, true, "BrushSliders", false},
    };
    for (const auto& c : cases) {
        // The null name is replaced by a word because adding a null pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + (c.mergePending ? "merge " : "") + (c.exclude ? c.exclude : "nil"));
        make(c.pad, true);
        toolbar->showLayersPanel();
        host.step(1);
        ASSERT_TRUE(open());
        // Set after the panel has opened, so the mode is judged at the moment of the hide-all.
        state().setEditMode(c.mergePending ? PageEditState::kEditModeMergePending : PageEditState::kEditModeNone);
        NavMainView::hideAllPanelsExcept(c.exclude);
        host.step(1);
        EXPECT_EQ(open(), c.staysOpen);
        EXPECT_EQ(toolbar->layersButton()->isSelected(), c.staysOpen);
        // The page state outlives the toolbar that each case rebuilds, so the mode is put back for
        // the next one.
        state().setEditMode(PageEditState::kEditModeNone);
    }
}

TEST_F(ToolbarLayersPanelTest, AnEditClosesThePanelUnlessThePanelAskedToStayOpen) {
    for (bool delay : {false, true}) {
        SCOPED_TRACE(delay ? "delayed" : "plain");
        make(true, true);
        toolbar->showLayersPanel();
        host.step(1);
        // Asks the panel to outlast the coming edit. The flag is spent by that edit: it reads
        // false afterwards in both passes, so it has to be set again for another.
        panel()->setDelayClosing(delay);
        ASSERT_EQ(state().beginEditingCanUndo(&layer(2), true), nullptr);
        host.step(1);
        EXPECT_EQ(open(), delay);
        EXPECT_FALSE(panel()->delayClosing());
        // Ends the edit so that the second pass can begin its own on the same page.
        ASSERT_EQ(state().endEditing(), nullptr);
        host.step(1);
    }
}

TEST_F(ToolbarLayersPanelTest, ThePhotoRowsRequestReachesTheDrawingScreen) {
    make(true, true);
    toolbar->showLayersPanel();
    host.step(1);
    // Calls the toolbar in its role as the panel's delegate, which must hand the request on to its
    // own delegate exactly once.
    panel()->layersDelegate()->handleChooseImageFromFilePickerAction();
    EXPECT_EQ(navBar->count, 1);
}

}  // namespace
