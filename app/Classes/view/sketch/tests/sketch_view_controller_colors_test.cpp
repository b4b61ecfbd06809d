/*
 * Checks how the drawing screen's controller opens, feeds and closes the eyedropper loupe and the
 * colour capture screen. Both are recorders: what the controller asks of them lands in one log,
 * calls to the header and toolbar in another, and navigation broadcasts in a list of their own.
 * Results travel back through the delegate calls for a sampled colour, a save or a cancel, and the
 * tests then look at the tool, the brush colour and the saved themes. Each test shows the screen
 * through showWithToolbar(), and those that need a different maker or mode set it before that
 * call.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/sketch/modes/sketch_editing_eyedropper_mode.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/app/recording_color_theme_commands.h"
#include "testing/framework/recording_color_picker_view.h"
#include "testing/framework/recording_color_views.h"

namespace {

class SketchColorsTest : public SketchScreenTest {
protected:
    void SetUp() override {
        SketchScreenTest::SetUp();
        themes = RecordingColorThemeCommands::install();
        // The callback captures the fixture itself, so the token is kept and must be removed
        // before the fixture goes away. Each broadcast's dictionary is stored in order of arrival.
        broadcasts = NotificationCenters::viewCenter()->addObserver(NavNotification::kName, nullptr,
                                                                    [this](const ns::Notification& n) { heard.push_back(n.userInfo()); });
    }
    void TearDown() override {
        // The observer goes first, so broadcasts sent while the screen is being taken down are not
        // recorded.
        broadcasts.remove();
        RecordingColorThemeCommands::uninstall();
        // One test installs the real eyedropper mode. Clearing the maker after every test keeps
        // that mode out of the next one.
        SketchEditingParts::makeEyedropperMode = nullptr;
        SketchScreenTest::TearDown();
    }
    // The screen shown with brush 2 in use and a toolbar that answers a previous colour and a picker.
    void showWithToolbar() {
        // Brush 2 is chosen before the screen appears, which makes it the tool that the eyedropper
        // and the capture return to.
        ToolSelectedCommand::performWithToolSelected("brush2");
        showScreen();
        parts.toolbar->previous = previous;
        parts.toolbar->picker = picker;
        // Showing the screen may record events too. Clearing them leaves only what the test itself
        // causes.
        analytics->clear();
    }
    // A copy is returned, so clearing the log later does not change a list already taken.
    std::vector<std::string> colorCalls() const { return *views.log; }
    std::vector<std::string> screenCallsSince(std::size_t from) {
        // The argument is the size of the call list noted earlier, and the result is what was
        // added since. It is empty if nothing was added; the mark must not be larger than the
        // present size.
        return {calls().begin() + static_cast<std::ptrdiff_t>(from), calls().end()};
    }
    // The newest loupe, or null when none was made. Selecting the eyedropper again after it has
    // closed makes another one, so tests that need the old loupe keep their own pointer.
    std::shared_ptr<RecordingEyedropperView> loupe() const { return views.loupes.empty() ? nullptr : views.loupes.back(); }
    // The last subview is drawn in front of its siblings, so being on top means being last in the
    // list.
    bool onTop(const ui::View& v) { return controller->view()->subviews().back().get() == &v; }
    std::string tool() { return appData().toolSelected(); }

    RecordingColorViews views;
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<RecordingColorThemeCommands> themes;
    KPXColorValuePtr previous = KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f);
    std::shared_ptr<kpx::testing::RecordingColorPickerView> picker =
        std::make_shared<kpx::testing::RecordingColorPickerView>(false, nullptr, cg::Size{320, 400});
    ns::ObserverToken broadcasts;
    std::vector<ns::Dictionary> heard;
};

// --- Eyedropper ------------------------------------------------------------------------------------

TEST_F(SketchColorsTest, TheEyedropperShowsAPreparedLoupeOnTop) {
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    ASSERT_EQ(views.loupes.size(), 1u);
    const auto b = controller->view()->bounds();
    // Below the header's 44-point strip, prepared from the editing view with the colour in use before.
    EXPECT_EQ(colorCalls(), (std::vector<std::string>{ns::format("loupe.create %gx%g 44", b.size.width, b.size.height),
                                                      "loupe.appear", "loupe.prepare 1"}));
    EXPECT_EQ(controller->eyedropperView(), loupe());
    EXPECT_TRUE(onTop(*loupe()));
    // The controller acts as delegate for both the loupe and the capture screen. The cast picks
    // the matching base, so that pointers of the same type are compared.
    EXPECT_EQ(loupe()->delegate().get(), static_cast<KPXEyedropperDelegate*>(controller.get()));
    EXPECT_EQ(loupe()->source, controller->drawingView());
    EXPECT_EQ(loupe()->previousColor, previous);
}

TEST_F(SketchColorsTest, MovesReachTheLoupeInTheRootViewsCoordinates) {
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    // The calls made while opening the loupe are dropped, leaving only the moves.
    views.log->clear();
    // The editing view is moved inside the root so that the conversion shows.
    editingView().setCenter(cg::Point{editingView().center().x + 10, editingView().center().y + 20});
    // With the editing view shifted by (10, 20), its point (100, 200) lies at (110, 220) in the
    // root view. The cancel carries no point.
    controller->beginMoveEyedropper({100, 200});
    controller->continueMoveEyedropper({110, 210});
    controller->endMoveEyedropper({120, 220});
    controller->cancelMoveEyedropper();
    EXPECT_EQ(colorCalls(), (std::vector<std::string>{"loupe.begin 110 220", "loupe.continue 120 230", "loupe.end 130 240",
                                                      "loupe.cancel"}));
}

TEST_F(SketchColorsTest, AOneFingerDragDrivesTheLoupeAndATapSamplesAtOnce) {
    // The real mode is what turns touches into loupe moves, and it has to be installed before the
    // tool is selected.
    SketchEditingEyedropperMode::install();
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    views.log->clear();
    host.drag(window, {300, 300}, {400, 380});
    host.step(0.2);
    // How many moves a drag yields is not fixed, so only the smallest possible run is required: a
    // begin, a continue and an end. The first and last entries are then checked.
    ASSERT_GE(colorCalls().size(), 3u);
    // A search for the prefix that may only match at position 0 gives 0 exactly when the entry
    // starts with it.
    EXPECT_EQ(colorCalls().front().rfind("loupe.begin", 0), 0u);
    EXPECT_EQ(colorCalls().back().rfind("loupe.end", 0), 0u);
    views.log->clear();
    host.tap(window, {500, 500}, 0.03);
    host.step(0.05);
    // The tap is given in window coordinates and the loupe hears it in those of the root view. A
    // quick tap gives a lone end, with no begin before it.
    const cg::Point p = window->convertPointToView({500, 500}, controller->view().get());
    EXPECT_EQ(colorCalls(), std::vector<std::string>{ns::format("loupe.end %g %g", p.x, p.y)});
}

TEST_F(SketchColorsTest, ASampledColourBecomesThePaintingToolsColour) {
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    auto red = KPXColorValue::colorWithRedGreenBlue(1, 0, 0);
    controller->eyedropperDidSampleColor(red);
    // The colour goes to brush 2, the painting tool in use before the eyedropper, although the
    // eyedropper is the selected tool at this moment.
    EXPECT_EQ(appData().brush2Settings()->color(), red);
}

TEST_F(SketchColorsTest, AnotherToolRemovesTheLoupeAndKeepsThatTool) {
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    // The pointer is kept because the controller drops the loupe below, and its state is checked
    // after that.
    auto first = loupe();
    ToolSelectedCommand::performWithToolSelected("eraser");
    // Closing the loupe must not switch back to brush 2 here, since the user has just picked
    // another tool.
    EXPECT_EQ(tool(), "eraser");
    EXPECT_FALSE(controller->eyedropperView());
    EXPECT_FALSE(first->delegate());
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(colorCalls().back(), "loupe.dismiss");
    EXPECT_TRUE(parts.log->contains("toolbar.previousIndicator 0"));
    // Moves go nowhere now.
    views.log->clear();
    controller->beginMoveEyedropper({1, 1});
    EXPECT_TRUE(colorCalls().empty());
}

TEST_F(SketchColorsTest, OnlyAHideAllThatDoesNotSpareTheEyedropperEndsIt) {
    // Each row sends one navigation command and says whether the loupe should go. A hide-all that
    // excludes "Eyedropper" keeps it, one that excludes "BrushSliders" or nothing ends it, and
    // showing a single panel leaves it alone.
    const struct {
        const char* name;
        bool hideAll;
        const char* exclude;
        bool ends;
    } rows[] = {
        {"spares the eyedropper", true, "Eyedropper", false},
        {"a panel command", false, nullptr, false},
        {"spares another panel", true, "BrushSliders", true},
        {"spares nothing", true, nullptr, true},
    };
    showWithToolbar();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Some rows leave the loupe open. Going back to brush 2 closes it, so each row starts with
        // a new loupe and with brush 2 as the tool to return to.
        ToolSelectedCommand::performWithToolSelected("brush2");
        ToolSelectedCommand::performWithToolSelected("eyedropper");
        auto current = loupe();
        ASSERT_TRUE(current && current->superview());
        if (r.hideAll)
            NavMainView::hideAllPanelsExcept(r.exclude);
        else
            NavMainView::navNotifyKey(std::string("Show"), "LayersPanelUI");
        // A loupe without a superview has ended. In that case the tool must be brush 2 again;
        // otherwise it must still be the eyedropper.
        EXPECT_EQ(!current->superview(), r.ends);
        EXPECT_EQ(tool(), r.ends ? "brush2" : "eyedropper");
    }
}

TEST_F(SketchColorsTest, TheLoupeReadsTheDrawingAgainAfterAPanOrZoom) {
    showWithToolbar();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    views.log->clear();
    controller->sketchViewDidEndPanZoom(editingView());
    controller->sketchViewDidFinishInteractiveTransform(editingView());
    // The new view is read on the run loop, after the transform is stored.
    EXPECT_EQ(colorCalls(), std::vector<std::string>{"loupe.endPanZoom"});
    // One step of the run loop lets the postponed reading happen, which then shows up as the last
    // entry in the log.
    host.step(0.05);
    const auto b = controller->view()->bounds();
    EXPECT_EQ(colorCalls().back(), ns::format("loupe.transform 1 %gx%g", b.size.width, b.size.height));

    // A turn of the pad lays it out again for the new orientation.
    views.log->clear();
    controller->updateUiInterface(3);
    EXPECT_EQ(colorCalls(), std::vector<std::string>{ns::format("loupe.rotation 3 %gx%g", b.size.width, b.size.height)});
}

TEST_F(SketchColorsTest, WithoutALoupeTheEyedropperOpensNothing) {
    // The maker is removed before the screen is shown, so selecting the tool finds nothing to
    // create.
    KPXEyedropperView::setMaker(nullptr);
    showWithToolbar();
    const auto before = controller->view()->subviews().size();
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    EXPECT_FALSE(controller->eyedropperView());
    EXPECT_EQ(controller->view()->subviews().size(), before);
    // With no loupe open, moves and finished transforms must simply pass. The step below also runs
    // the work that the transform leaves for the run loop.
    controller->endMoveEyedropper({3, 3});
    controller->sketchViewDidFinishInteractiveTransform(editingView());
    host.step(0.05);
    ToolSelectedCommand::performWithToolSelected("brush1");
    EXPECT_EQ(tool(), "brush1");
}

// --- Colour capture --------------------------------------------------------------------------------

TEST_F(SketchColorsTest, OpeningCaptureHidesTheBarsAndShowsTheScreen) {
    showWithToolbar();
    // The mark is taken after the screen is up, so that the comparison holds only the calls made
    // by opening the capture.
    const auto from = calls().size();
    heard.clear();
    controller->didTapColorCaptureButton();

    EXPECT_EQ(screenCallsSince(from), (std::vector<std::string>{"header.show 1 1 0", "toolbar.show 2 1 hidden=0"}));
    // Opening sends one broadcast, which hides all panels with no exception. By the rule checked
    // for the eyedropper, this would end an open loupe as well.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].count("HideAllPanels"), 1u);
    EXPECT_EQ(heard[0].count("Exclude"), 0u);
    EXPECT_EQ(tool(), "colorCapture");
    ASSERT_EQ(views.captures.size(), 1u);
    auto screen = views.captures[0];
    EXPECT_EQ(controller->colorCaptureView(), screen);
    EXPECT_TRUE(onTop(*screen));
    EXPECT_EQ(screen->delegate().get(), static_cast<KPXColorCaptureDelegate*>(controller.get()));
    EXPECT_EQ(screen->source, controller->drawingView());
    const auto b = controller->view()->bounds();
    EXPECT_EQ(colorCalls(), (std::vector<std::string>{ns::format("capture.create %gx%g 1", b.size.width, b.size.height),
                                                      "capture.source", "capture.showUI"}));
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ColorCaptureOpen"});

    // A second tap reuses the open screen.
    controller->didTapColorCaptureButton();
    // The number of screens stays at one, and the second tap only asks the existing screen to show
    // its controls again.
    EXPECT_EQ(views.captures.size(), 1u);
    EXPECT_EQ(colorCalls().back(), "capture.showUI");
}

TEST_F(SketchColorsTest, SavingACaptureAddsOneThemeAndBringsTheBarsBack) {
    showWithToolbar();
    controller->didTapColorCaptureButton();
    auto screen = views.captures[0];
    const std::vector<KPXColorValuePtr> colors{KPXColorValue::colorWithRedGreenBlue(1, 0, 0),
                                               KPXColorValue::colorWithRedGreenBlue(0, 1, 0)};
    // The call mark, the broadcasts and the events all start afresh once the capture is open, so
    // what follows belongs to the save alone.
    const auto from = calls().size();
    heard.clear();
    analytics->clear();
    // The recorder reports the colours to its delegate, the controller, which does everything
    // checked below within this call.
    screen->save(colors);

    ASSERT_EQ(themes->added.size(), 1u);
    EXPECT_EQ(themes->added[0], colors);
    EXPECT_EQ(picker->scrollsToTop, std::vector<bool>{false});
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ColorCaptureSave"});
    EXPECT_EQ(tool(), "brush2");
    EXPECT_FALSE(controller->colorCaptureView());
    EXPECT_FALSE(screen->delegate());
    EXPECT_FALSE(screen->superview());
    // The order matters in this comparison: the toolbar's indicator is updated first, then the
    // header and the toolbar come back. The capture screen has already left the view tree when
    // save() returns.
    EXPECT_EQ(screenCallsSince(from), (std::vector<std::string>{"toolbar.previousIndicator 1", "header.show 0 1 0.25",
                                                                "toolbar.show 1 1 0.25"}));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (ns::Dictionary{{"ColorPickerUI", ns::Value(std::string("ShowWithDelay"))}}));

    // The next tap makes a new screen.
    controller->didTapColorCaptureButton();
    EXPECT_EQ(views.captures.size(), 2u);
}

TEST_F(SketchColorsTest, CancellingACaptureAddsNothingAndReturnsToThePreviousTool) {
    showWithToolbar();
    controller->didTapColorCaptureButton();
    const auto from = calls().size();
    views.captures[0]->cancel();
    EXPECT_TRUE(themes->added.empty());
    // The colour picker is left alone, whereas a save asks it to scroll once.
    EXPECT_TRUE(picker->scrollsToTop.empty());
    EXPECT_EQ(tool(), "brush2");
    EXPECT_FALSE(controller->colorCaptureView());
    EXPECT_EQ(screenCallsSince(from), (std::vector<std::string>{"toolbar.previousIndicator 1", "header.show 0 1 0.25",
                                                                "toolbar.show 1 1 0.25"}));
    // The events were not cleared after opening, so the list shows that cancelling records none of
    // its own.
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ColorCaptureOpen"});
}

TEST_F(SketchColorsTest, ThePictureUnderCaptureIsTakenAgainAfterAPanZoomOrTurn) {
    showWithToolbar();
    controller->didTapColorCaptureButton();
    views.log->clear();
    controller->sketchViewWillBeginPanZoom(editingView());
    controller->sketchViewDidEndPanZoom(editingView());
    controller->sketchViewDidFinishInteractiveTransform(editingView());
    // During the gesture the capture screen hears only of its start and end. The drawing is read
    // again on the run loop, after the step below.
    EXPECT_EQ(colorCalls(), (std::vector<std::string>{"capture.startPanZoom", "capture.endPanZoom"}));
    host.step(0.05);
    EXPECT_EQ(colorCalls().back(), "capture.source");

    views.log->clear();
    // The status bar is turned before the callback because the callback's argument is the old
    // orientation. The new one, landscape right, reaches the capture screen as 3.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(colorCalls(), std::vector<std::string>{"capture.orientation 3"});
}

TEST_F(SketchColorsTest, WithoutACaptureScreenTheButtonChangesNothing) {
    KPXColorCaptureView::setMaker(nullptr);
    showWithToolbar();
    const auto from = calls().size();
    controller->didTapColorCaptureButton();
    EXPECT_FALSE(controller->colorCaptureView());
    EXPECT_EQ(tool(), "brush2");
    // Without a screen to show, the tap must have no side effects: the bars get no call, the tool
    // stays brush 2 and no event is recorded.
    EXPECT_EQ(calls().size(), from);
    EXPECT_TRUE(analytics->ids().empty());
}

}  // namespace
