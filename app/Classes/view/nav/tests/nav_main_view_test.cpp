// The drawing toolbar: its states and layout on either side, the flyout of the current tool, its reactions to
// edits and view gestures, its own buttons and the timers it cancels.

#include <cmath>

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/flyouts/nav_settings_eraser.h"
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
#include "app/Classes/view/nav/toolbar/pop_out_undo_redo_button.h"
#include "app/Classes/view/nav/toolbar/split_undo_redo_button.h"
#include "platform/foundation/atomic_file.h"
#include "platform/graphics/image.h"
#include "platform/uikit/image.h"

namespace {

// Height given to the toolbar as its vertical offset. The layout test expects the container
// centred in what is left below it: of 1024 points, 980 remain.
constexpr float kHeaderHeight = 44;

class NavMainViewTest : public ToolbarTest {
protected:
    // May be called several times in one test, and each call replaces the toolbar. Tools chosen
    // before the call decide what the new toolbar starts with. A failed assertion in here returns
    // from this helper only, not from the calling test.
    void make(bool pad, bool left) {
        if (toolbar) {
            // Stops the old toolbar's delayed closings first, so that they cannot run while the
            // next layout is under test.
            toolbar->cancelTimers();
            toolbar->removeFromSuperview();
        }
        // Device and side are set before the toolbar is created, because its parts depend on them:
        // the undo and redo control, for one, is of a different class on pad and phone.
        setLayout(pad, left);
        toolbar = NavMainView::createNavMainView();
        ASSERT_TRUE(toolbar);
        ground->addSubview(toolbar);
        toolbar->positionNavWithVerticalOffset(ground->bounds(), kHeaderHeight);
        toolbar->willBeShown();
        toolbar->showMainNavAnimated(NavMainView::kOpen, false);
        // Lets short follow-up work of the showing run. The list of heard notifications is emptied
        // after that, so a test sees just what its own actions post.
        host.step(0.1);
        heard.clear();
    }
    // Timers are cancelled and the toolbar released while the base fixture is still set up; the
    // base is torn down last.
    void TearDown() override {
        if (toolbar) toolbar->cancelTimers();
        toolbar.reset();
        ToolbarTest::TearDown();
    }
    double containerX() const { return toolbar->navContainer()->frame().origin.x; }
    // Width of the empty strip on one side of the bar, which lies centred in the wider container.
    // With a container of 200 and a bar of 80 it is 60, so placing the container at x = -60 brings
    // the bar to 0.
    double inset() const {
        return std::round((toolbar->navContainer()->frame().width() - toolbar->menuBackground()->frame().width()) / 2);
    }
    // The duration of the running frame animation of a view, 0 when none runs.
    static double positionAnimation(const ui::View& view) {
        // A frame change that moves a view shows up on its layer under the key "position". The
        // duration is read from there, so the tests need not time the slide itself.
        auto animation = view.layer()->animationForKey("position");
        return animation ? animation->duration : 0;
    }
    // Compares with exactly 1, while hiddenFlyouts() looks for exactly 0. A flyout with an alpha
    // in between would count as neither shown nor hidden.
    bool shown(const ui::ViewPtr& flyout) const { return flyout->alpha() == 1; }
    // The names come in a fixed order, brush, eraser, bucket, and expected lists must keep to it.
    std::vector<std::string> hiddenFlyouts() const {
        std::vector<std::string> names;
        if (toolbar->navSettingsBrush()->alpha() == 0) names.push_back("brush");
        if (toolbar->navSettingsEraser()->alpha() == 0) names.push_back("eraser");
        if (toolbar->navSettingsPaintBucket()->alpha() == 0) names.push_back("bucket");
        return names;
    }

    std::shared_ptr<NavMainView> toolbar;
};

TEST_F(NavMainViewTest, ContainerPlaceForEachStateAndSide) {
    for (bool left : {true, false}) {
        make(true, left);
        const double W = toolbar->bounds().width();
        const double w = toolbar->menuBackground()->frame().width();
        const cg::Rect tab = toolbar->openNavButton()->frame();
        // Expected container positions. Collapsed and hidden share one place and differ only in
        // whether the tab is visible. On the right, a tab spanning 130 to 160 in the container and
        // W = 1024 give x = 864, so the tab ends at 864 + 160 = 1024.
        const struct {
            int state;
            double x;
            bool tabHidden;
        } cases[] = {
            {NavMainView::kOpen, left ? -inset() : W - w - inset(), true},
            {NavMainView::kCollapsed, left ? -tab.minX() : W - tab.maxX(), false},
            {NavMainView::kHidden, left ? -tab.minX() : W - tab.maxX(), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "left " << left << " state " << c.state);
            // Not animated, so the frames can be read at once. The states follow one another on
            // the same toolbar, which also tries the changes from open to collapsed and from
            // collapsed to hidden.
            toolbar->showMainNavAnimated(c.state, false);
            EXPECT_EQ(containerX(), c.x);
            EXPECT_EQ(toolbar->openNavButton()->isHidden(), c.tabHidden);
            EXPECT_EQ(toolbar->mainNavViewState(), c.state);
            if (c.state == NavMainView::kOpen) {
                // Open, the background lies flush against the screen edge.
                const cg::Rect bg = toolbar->menuBackground()->convertRectToView(toolbar->menuBackground()->bounds(), nullptr);
                EXPECT_EQ(left ? bg.minX() : bg.maxX(), left ? 0 : 1024);
            } else {
                // Runs for the hidden state as well: the tab is invisible there but must still lie
                // at the edge.
                const cg::Rect t = toolbar->openNavButton()->convertRectToView(toolbar->openNavButton()->bounds(), nullptr);
                EXPECT_EQ(left ? t.minX() : t.maxX(), left ? 0 : 1024);
            }
        }
    }
}

TEST_F(NavMainViewTest, AnimatedStatesTakeTheirDurationsAndTheTabSlidesInAfterACollapse) {
    // Durations are read from the attached animations right after each call, before the clock is
    // stepped.
    make(true, true);
    toolbar->closeNav();
    EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kCollapsed);
    EXPECT_DOUBLE_EQ(positionAnimation(*toolbar->navContainer()), NavMainView::kCollapseDuration);
    // The tab must not show while the bar is still sliding away; it appears only once the collapse
    // has ended.
    EXPECT_TRUE(toolbar->openNavButton()->isHidden());
    // Long enough for the collapse to end and the tab's slide to begin, yet short enough that this
    // slide is still attached when its duration is read below.
    host.step(0.27);
    // The tab comes out from beyond the edge.
    EXPECT_FALSE(toolbar->openNavButton()->isHidden());
    EXPECT_DOUBLE_EQ(positionAnimation(*toolbar->openNavButton()), NavMainView::kTabSlideDuration);
    // Lets the tab's slide end, so that reopening starts from a resting state.
    host.step(0.3);
    toolbar->openNav();
    EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen);
    EXPECT_DOUBLE_EQ(positionAnimation(*toolbar->navContainer()), NavMainView::kOpenDuration);
    EXPECT_TRUE(toolbar->openNavButton()->isHidden());
    EXPECT_FALSE(toolbar->closeNavButton()->isHidden());
    host.step(0.5);
    // An animated hide takes the opening duration, not the collapsing one.
    toolbar->showMainNavAnimated(NavMainView::kHidden, true);
    EXPECT_DOUBLE_EQ(positionAnimation(*toolbar->navContainer()), NavMainView::kOpenDuration);
    // Past the end of the slide, where a collapse would have brought the tab out. After a hide it
    // has to stay away.
    host.step(0.45);
    EXPECT_TRUE(toolbar->openNavButton()->isHidden());
}

TEST_F(NavMainViewTest, LayoutCentresTheButtonsBelowTheHeaderAndKeepsTheState) {
    make(true, false);
    toolbar->showMainNavAnimated(NavMainView::kCollapsed, false);
    // Lays out a collapsed toolbar anew for a narrower, taller area. No state is set afterwards,
    // so the positions below show that the layout itself kept the collapsed place.
    toolbar->positionNavWithVerticalOffset({0, 0, 768, 1024}, kHeaderHeight);
    const cg::Rect c = toolbar->navContainer()->frame();
    // A container 600 high, for example, would start at 44 + (1024 - 44 - 600) / 2 = 234.
    EXPECT_EQ(c.minY(), kHeaderHeight + std::round((1024 - kHeaderHeight - c.height()) / 2));
    EXPECT_EQ(toolbar->bounds().size, cg::Size(768, 1024));
    // The collapsed place on the right: the tab's right edge falls on x = 768, the new width.
    EXPECT_EQ(c.minX(), 768 - toolbar->openNavButton()->frame().maxX());
    EXPECT_EQ(toolbar->parentBounds(), cg::Rect(0, 0, 768, 1024));
}

TEST_F(NavMainViewTest, FlyoutsFollowThePaintingToolAndStayForOtherTools) {
    make(true, true);
    EXPECT_EQ(toolbar->currentToolSettings(), kBrush1);
    EXPECT_EQ(hiddenFlyouts(), (std::vector<std::string>{"eraser", "bucket"}));
    const cg::Rect brushShown = toolbar->navSettingsBrush()->frame();
    EXPECT_EQ(brushShown.minX(),
              std::round((toolbar->navContainer()->frame().width() - brushShown.width()) / 2));
    // The flyout's top lies 35 points above the lower edge of the undo control: with that edge at
    // 400 it is 400 + 1 - 36 = 365.
    EXPECT_EQ(brushShown.minY(), toolbar->undoRedoButton()->frame().maxY() + 1 - 36);

    // The selection reaches the toolbar synchronously, so the button and the current settings are
    // checked without stepping the clock.
    ToolSelectedCommand::performWithToolSelected(kEraser);
    EXPECT_TRUE(toolbar->eraseButton()->isSelected());
    EXPECT_EQ(toolbar->currentToolSettings(), kEraser);
    // The brush flyout slides away first, then the eraser's comes in.
    EXPECT_EQ(toolbar->navSettingsBrush()->frame().minX(), brushShown.minX() - toolbar->menuBackground()->frame().width());
    EXPECT_FALSE(shown(toolbar->navSettingsEraser()));
    // Just past the outgoing slide. The eraser flyout already has its full alpha here, although
    // its own slide may still be running; the next step lets that end.
    host.step(0.14);
    EXPECT_TRUE(shown(toolbar->navSettingsEraser()));
    host.step(0.2);
    EXPECT_EQ(hiddenFlyouts(), (std::vector<std::string>{"brush", "bucket"}));

    // These tools have no flyout of their own. The eraser's stays and currentToolSettings() keeps
    // naming the eraser, so it can differ from the selected tool, while the eraser button does
    // lose its selection.
    for (const std::string* tool : {&kPan, &kMove, &kEyedropper}) {
        ToolSelectedCommand::performWithToolSelected(*tool);
        host.step(0.3);
        EXPECT_EQ(toolbar->currentToolSettings(), kEraser);
        EXPECT_EQ(hiddenFlyouts(), (std::vector<std::string>{"brush", "bucket"}));
        EXPECT_FALSE(toolbar->eraseButton()->isSelected());
    }
}

// The brush slots share one flyout, so the same view has to slide out and come back. It stops
// observing on the way out and starts again when the way in begins.
TEST_F(NavMainViewTest, SwitchingBrushSlotsPausesTheBrushFlyoutBetweenTheSlides) {
    make(true, true);
    auto brush = toolbar->navSettingsBrush();
    ASSERT_TRUE(brush->isObserving());
    ToolSelectedCommand::performWithToolSelected(kBrush2);
    EXPECT_FALSE(brush->isObserving());
    // The alpha is already 0 when the slide out starts, since the property holds the target value
    // and not the one on screen.
    EXPECT_EQ(brush->alpha(), 0);
    host.step(0.14);
    EXPECT_TRUE(brush->isObserving());
    host.step(0.2);
    EXPECT_EQ(brush->alpha(), 1);
    EXPECT_EQ(toolbar->currentToolSettings(), kBrush2);
}

TEST_F(NavMainViewTest, TwoToolChangesWithinASlideShowOnlyTheLaterFlyout) {
    make(true, false);
    ToolSelectedCommand::performWithToolSelected(kEraser);
    // Falls inside the first slide, which takes up to 0.14 seconds, so the eraser flyout is still
    // waiting to come in when the paint bucket is chosen.
    host.step(0.05);
    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    // Enough for both changes to run out. If the first change's second half still ran, the eraser
    // flyout would show up here beside the bucket's.
    host.step(0.6);
    EXPECT_EQ(toolbar->currentToolSettings(), kPaintBucket);
    EXPECT_EQ(hiddenFlyouts(), (std::vector<std::string>{"brush", "eraser"}));
    // Right side: hidden flyouts wait towards the screen edge.
    const auto eraser = toolbar->navSettingsEraser()->frame();
    EXPECT_EQ(eraser.minX(), std::round((toolbar->navContainer()->frame().width() - eraser.width()) / 2) +
                                 toolbar->menuBackground()->frame().width());
}

TEST_F(NavMainViewTest, WakingWithPanShowsTheLastPaintingToolsFlyoutAtOnce) {
    // Both tools are chosen before the toolbar exists. It can learn of the paint bucket only from
    // the stored state, as the selected tool is pan by then.
    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    ToolSelectedCommand::performWithToolSelected(kPan);
    make(true, true);
    EXPECT_EQ(toolbar->currentToolSettings(), kPaintBucket);
    // Only the 0.1 seconds in make() have passed, less than a change of flyouts needs, so the
    // right one was in place from the start.
    EXPECT_EQ(hiddenFlyouts(), (std::vector<std::string>{"brush", "eraser"}));
    EXPECT_TRUE(toolbar->panMoveButton()->panButton()->isSelected());
}

TEST_F(NavMainViewTest, EditingReactionSparesByToolAndMode) {
    make(true, true);
    // The move tool spares the layers panel in both modes. The painting tools spare the brush
    // sliders while editing and post no hide-all at all while a merge is pending.
    const struct {
        const std::string* tool;
        int mode;
        std::vector<std::string> spared;  // the hide-alls posted, by spared name
    } cases[] = {
        {&kMove, PageEditState::kEditModeEditing, {"LayersPanelUI"}},
        {&kBrush1, PageEditState::kEditModeEditing, {"BrushSliders"}},
        {&kEraser, PageEditState::kEditModeEditing, {"BrushSliders"}},
        {&kBrush1, PageEditState::kEditModeMergePending, {}},
        {&kMove, PageEditState::kEditModeMergePending, {"LayersPanelUI"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << *c.tool << " " << c.mode);
        ToolSelectedCommand::performWithToolSelected(*c.tool);
        host.step(0.3);
        // Drops whatever the tool change posted, so that only the mode change is judged.
        heard.clear();
        state().setEditMode(c.mode);
        std::vector<std::string> spared;
        // Notifications other than hide-alls are passed over. Comparing the whole list also fails
        // the test if a hide-all is posted twice.
        for (const Heard& h : heard) {
            if (h.hideAll) spared.push_back(h.exclude);
        }
        EXPECT_EQ(spared, c.spared);
        EXPECT_FALSE(toolbar->navSettingsBrush()->opacitySliderEnabled());
        heard.clear();
        // Leaving the mode posts nothing, but it does enable the opacity slider again, which both
        // modes disable whatever the tool.
        state().setEditMode(PageEditState::kEditModeNone);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(toolbar->navSettingsBrush()->opacitySliderEnabled());
    }
}

TEST_F(NavMainViewTest, AViewGestureSparesTheEyedropperOnlyWhileItIsTheTool) {
    make(true, true);
    for (const std::string* tool : {&kEyedropper, &kBrush3, &kPan}) {
        ToolSelectedCommand::performWithToolSelected(*tool);
        heard.clear();
        state().setViewBeingTransformed(true);
        // An assertion that ends the test, because the next lines index into the list.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].hideAll);
        // Compares addresses, not text, which works because the loop runs over pointers to the
        // constants themselves. Pan counts with the brushes here.
        EXPECT_EQ(heard[0].exclude, tool == &kEyedropper ? "Eyedropper" : "BrushSliders");
        heard.clear();
        state().setViewBeingTransformed(false);
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(NavMainViewTest, EraserAndLayersButtons) {
    make(true, true);
    std::string toolWhenHidden;
    // Records the selected tool at the moment of a hide-all, which the list of heard notifications
    // cannot tell. The last hide-all wins, so finding the brush below proves that the panels were
    // hidden before the tool changed.
    auto probe = NotificationCenters::viewCenter()->addObserver(NavNotification::kName, nullptr, [&](const ns::Notification& n) {
        if (NavNotification::isHideAll(n)) toolWhenHidden = appData().toolSelected();
    });
    tap(*toolbar->eraseButton());
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard[0].hideAll);
    EXPECT_EQ(heard[0].exclude, "");
    EXPECT_EQ(toolWhenHidden, kBrush1);
    EXPECT_EQ(appData().toolSelected(), kEraser);
    EXPECT_TRUE(toolbar->eraseButton()->isSelected());

    heard.clear();
    // Opening the layers panel takes two notifications in this order: the hide-all first, then the
    // show. The other way round, the hide-all would follow the request to show.
    tap(*toolbar->layersButton());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].hideAll);
    EXPECT_FALSE(heard[1].hideAll);
    EXPECT_EQ(NavNotification::command(ns::Notification("", nullptr, heard[1].userInfo), "LayersPanelUI"), "Show");

    heard.clear();
    // A selected button turns the tap into a closing: the hide-all goes out alone, with no show
    // after it.
    toolbar->layersButton()->setSelected(true);
    tap(*toolbar->layersButton());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].hideAll);
    // A sender that is no button is ignored.
    heard.clear();
    // Passes a plain view as the sender; neither a hide-all nor a show may come of it.
    toolbar->navButtonAction(toolbar->menuBackground());
    EXPECT_TRUE(heard.empty());
}

TEST_F(NavMainViewTest, CancelTimersStopsTheChainButNotThePanMoveClosing) {
    // Each delayed closing in turn: started, the chain cancelled, then well past its time.
    const struct {
        const char* what;
        // The functions capture the fixture by reference and look the toolbar up when called, so
        // the table can be built before make() replaces the toolbar for each case.
        std::function<void()> start;
        std::function<bool()> isOpen;
        // True where cancelTimers() reaches the closing. The pan and move control times its
        // closing apart from the chain, so it still closes.
        bool staysOpen;
    } cases[] = {
        {"fold of the undo and redo control",
         [&] {
             strokes(1);
             tap(*std::dynamic_pointer_cast<PopOutUndoRedoButton>(toolbar->undoRedoButton())->undoButton());
         },
         [&] { return std::dynamic_pointer_cast<PopOutUndoRedoButton>(toolbar->undoRedoButton())->isExpanded(); },
         true},
        {"brush size slider", [&] { tap(*toolbar->navSettingsBrush()->sizeTouchSlider()); },
         [&] { return toolbar->navSettingsBrush()->showSizeSlider(); }, true},
        {"drawing-tool menu", [&] { tap(*toolbar->drawingToolButton()); },
         [&] { return toolbar->drawingToolButton()->drawMenuIsOpen(); }, true},
        {"pan and move pop-out",
         [&] {
             // Pan has to be the tool already, since the first tap on an unselected button only
             // selects it and opens nothing.
             ToolSelectedCommand::performWithToolSelected(kPan);
             tap(*toolbar->panMoveButton()->panButton());
         },
         [&] { return toolbar->panMoveButton()->showMoveButtonFlag(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(true, true);
        c.start();
        // Without this check, the last case would pass even if its pop-out had never opened.
        ASSERT_TRUE(c.isOpen());
        toolbar->cancelTimers();
        // Longer than the five seconds after which the pan and move pop-out closes.
        host.step(6);
        EXPECT_EQ(c.isOpen(), c.staysOpen);
    }
}

// The container is wider than the visible bar, so its empty parts must let a touch fall through to
// the view below, while the buttons keep theirs.
TEST_F(NavMainViewTest, TouchesOnEmptyPartsReachTheDrawing) {
    make(true, true);
    const cg::Rect bg = toolbar->menuBackground()->convertRectToView(toolbar->menuBackground()->bounds(), nullptr);
    // Beside the bar, inside the toolbar and its container.
    EXPECT_EQ(window->hitTest({bg.maxX() + 100, 400}, nullptr), ground);
    // On a button.
    EXPECT_NE(window->hitTest(centerOf(*toolbar->eraseButton()), nullptr), ground);
}

TEST_F(NavMainViewTest, PhoneRightSideMirrorsTheColumnsAndSquaresTheBackgroundWhileAMenuIsOut) {
    // The left frames are kept as copies, because the second make() replaces the toolbar they come
    // from.
    make(false, true);
    const cg::Rect drawLeft = toolbar->drawingToolButton()->frame();
    const cg::Rect panLeft = toolbar->panMoveButton()->frame();
    const cg::Rect eraserLeft = toolbar->eraseButton()->frame();
    const cg::Rect undoLeft = toolbar->undoRedoButton()->frame();
    const cg::Rect layersLeft = toolbar->layersButton()->frame();
    const cg::Rect closeLeft = toolbar->closeNavButton()->frame();
    EXPECT_TRUE(std::dynamic_pointer_cast<SplitUndoRedoButton>(toolbar->undoRedoButton()));
    make(false, false);
    // The columns trade places in pairs: drawing tool with pan and move, eraser with undo, layers
    // with close. Whole frames are compared, so the partners must also agree in size.
    EXPECT_EQ(toolbar->drawingToolButton()->frame(), panLeft);
    EXPECT_EQ(toolbar->panMoveButton()->frame(), drawLeft);
    EXPECT_EQ(toolbar->eraseButton()->frame(), undoLeft);
    EXPECT_EQ(toolbar->undoRedoButton()->frame(), eraserLeft);
    EXPECT_EQ(toolbar->layersButton()->frame(), closeLeft);
    EXPECT_EQ(toolbar->closeNavButton()->frame(), layersLeft);
    // Before any menu has opened, the name carries no device suffix; once a menu has closed again,
    // it does.
    EXPECT_EQ(toolbar->menuBackgroundImageName(), "toolbar_bg_right.png");

    ToolSelectedCommand::performWithToolSelected(kPan);
    tap(*toolbar->panMoveButton()->panButton());
    EXPECT_EQ(toolbar->menuBackgroundImageName(), "toolbar_bg_right_squared~iphone.png");
    // Past the five-second closing of the pop-out, which must bring the unsquared background back.
    host.step(5.5);
    EXPECT_EQ(toolbar->menuBackgroundImageName(), "toolbar_bg_right~iphone.png");
    ToolSelectedCommand::performWithToolSelected(kBrush1);
    tap(*toolbar->drawingToolButton());
    EXPECT_EQ(toolbar->menuBackgroundImageName(), "toolbar_bg_right_squared~iphone.png");
}

}  // namespace

namespace {

// The toolbar as drawn: the bar's dark background against the screen edge, the white drawing beside it, and
// the buttons' plates on the bar. With DORVO_TOOLBAR_PNG_DIR set, the pictures are written there.
TEST_F(NavMainViewTest, DrawsTheOpenBarAgainstItsEdge) {
    for (bool pad : {true, false}) {
        for (bool left : {true, false}) {
            SCOPED_TRACE(testing::Message() << "pad " << pad << " left " << left);
            make(pad, left);
            strokes(1);
            auto image = host.snapshot(window);
            ASSERT_TRUE(image);
            const cg::Rect bg = toolbar->menuBackground()->convertRectToView(toolbar->menuBackground()->bounds(), nullptr);
            // Cuts window coordinates down to whole pixels, taking one pixel for each point.
            auto at = [&](double x, double y) { return image->pixel(std::size_t(x), std::size_t(y)); };
            // Two points in from the screen edge, where the bar lies when open: x = 2 on the left,
            // 1021 of 1024 on the right.
            const auto edge = at(left ? 2 : 1021, bg.midY());
            // The sum of three channels, so the limit means an average below 90. The drawing
            // beside the bar must average above 240.
            EXPECT_LT(edge[0] + edge[1] + edge[2], 3 * 90);
            const auto drawing = at(left ? bg.maxX() + 40 : bg.minX() - 40, bg.midY());
            EXPECT_GT(drawing[0] + drawing[1] + drawing[2], 3 * 240);
            // Without the variable nothing is written and the pixel checks alone count. A file is
            // named after its layout, such as toolbar_pad_left.png.
            if (const char* dir = std::getenv("DORVO_TOOLBAR_PNG_DIR")) {
                auto png = image->pngData();
                ASSERT_TRUE(png);
                ns::writeFileAtomically(std::string(dir) + "/toolbar_" + (pad ? "pad" : "phone") + (left ? "_left" : "_right") + ".png", *png);
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(NavMainViewTest, EveryPictureTheToolbarNamesIsInTheBundle) {
    // Names that do not depend on the side come first. The loops below add the rest by joining
    // their parts, 65 names in all.
    std::vector<std::string> names = {"toolbar_bg~ipad", "btn_eraser_highlighted", "btn_layers_selected",
                                      "btn_undo_expand_normal", "btn_undo_expand_highlighted"};
    for (const char* side : {"_left", "_right"}) {
        for (const char* stem : {"toolbar_bg", "btn_eraser", "btn_eraser_selected", "btn_layers", "btn_layers_highlighted",
                                 "btn_nav_hide", "btn_nav_hide_highlighted", "btn_nav_show", "btn_nav_show_highlighted"})
            names.push_back(std::string(stem) + side);
        names.push_back(std::string("toolbar_bg") + side + "~iphone");
        names.push_back(std::string("toolbar_bg") + side + "_squared~iphone");
        // Ten names for each side. The highlighted pictures occur here with a side, as the phone
        // asks for them, and again below without one, as the pad does.
        for (const char* tool : {"pan", "move"}) {
            for (const char* state : {"normal", "selected", "highlighted", "normal_open", "selected_open"})
                names.push_back(std::string("btn_") + tool + "_" + state + side);
        }
    }
    for (const char* tool : {"pan", "move"}) {
        for (const char* look : {"_highlighted", "_highlighted_open", "_normal_flyout"})
            names.push_back(std::string("btn_") + tool + look);
    }
    for (const char* stem : {"btn_undo", "btn_redo", "btn_undo_split", "btn_redo_split"}) {
        for (const char* state : {"_normal", "_highlighted", "_disabled"}) names.push_back(std::string(stem) + state);
    }
    // Goes on after a failure, so one run lists all missing pictures by name.
    for (const std::string& name : names) EXPECT_TRUE(ui::Image::imageNamed(name + ".png")) << name;
}

}  // namespace
