/*
 * Exercises the sketch screen's controller with bars, a pen-tip menu and a brush display that
 * write their calls to one shared log, so order can be checked as well as state. Model changes
 * reach the editing view through the controller's observers, while bar, stylus and rotation events
 * are given by calling the controller directly. Tasks run on the main queue, and tests that depend
 * on their completion step the host or wait for the queue to empty. Settings such as toolbar side,
 * idiom and status bar orientation are global and are put in place before the calls that depend on
 * them.
 */
#include <cmath>
#include <numbers>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "app/Classes/view/components/notification_centers.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "platform/foundation/file_manager.h"
#include "platform/uikit/application.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

// Compares all six entries. The translation gets a wider tolerance, as its numbers are usually
// much larger than those of the turn and scale.
bool near(const cg::AffineTransform& a, const cg::AffineTransform& b) {
    return std::abs(a.a - b.a) < 1e-4 && std::abs(a.b - b.b) < 1e-4 && std::abs(a.c - b.c) < 1e-4 && std::abs(a.d - b.d) < 1e-4 &&
           std::abs(a.tx - b.tx) < 1e-3 && std::abs(a.ty - b.ty) < 1e-3;
}

// Returns the number of subviews when the child is absent, a value that is never a valid index.
std::size_t indexOf(const ui::View& parent, const ui::View* child) {
    const auto& subviews = parent.subviews();
    for (std::size_t i = 0; i < subviews.size(); ++i)
        if (subviews[i].get() == child) return i;
    return subviews.size();
}

}  // namespace

using SketchViewControllerTest = SketchScreenTest;

TEST_F(SketchViewControllerTest, PushedScreenShowsThePageInItsViewsInOrder) {
    showScreen();
    auto& root = *controller->view();
    // Editing view, toolbar, pen-tip menu, header, brush display, bottom to top.
    ASSERT_EQ(root.subviews().size(), 5u);
    EXPECT_EQ(root.subviews()[0].get(), controller->drawingView().get());
    EXPECT_EQ(root.subviews()[1].get(), parts.toolbar.get());
    EXPECT_EQ(root.subviews()[2].get(), parts.penTipMenu.get());
    EXPECT_EQ(root.subviews()[3].get(), parts.header.get());
    EXPECT_EQ(root.subviews()[4].get(), parts.brushHUD.get());
    // The brush display is in place from the start but stays hidden until enableBrushHUD asks for
    // it.
    EXPECT_TRUE(parts.brushHUD->isHidden());

    EXPECT_EQ(editingView().target(), &drawing().layers());
    EXPECT_EQ(editingView().frameRect(), page->contents()->drawingBounds());
    EXPECT_EQ(editingView().activeChild(), state().activeLayer());
    // The page's view transform is not used raw; the editing view converts it with
    // viewFromWorldTransform first.
    EXPECT_TRUE(near(editingView().targetToViewTransform(), editingView().viewFromWorldTransform(state().viewTransform())));

    // Header and toolbar hold the controller weakly, so the pointer has to be locked before it is
    // compared.
    EXPECT_EQ(parts.header->delegate.lock().get(), static_cast<NavBarDelegate*>(controller.get()));
    EXPECT_EQ(parts.header->owner.lock(), controller);
    EXPECT_EQ(parts.toolbar->delegate.lock().get(), static_cast<NavBarDelegate*>(controller.get()));
    EXPECT_EQ(editingView().delegate().get(), static_cast<SketchEditingViewDelegate*>(controller.get()));
    auto stylus = STYStylusManager::instance();
    EXPECT_EQ(stylus->delegate().get(), static_cast<STYStylusManagerDelegate*>(controller.get()));
    EXPECT_TRUE(controller->observing());

    // Loading first (toolbar hidden), then the appeared arrangement with the toolbar shown.
    std::vector<std::string> shows;
    // The prefix also matches calls such as toolbar.showLayers, so an unexpected one of those
    // would fail the comparison too.
    for (const auto& c : calls())
        if (c.rfind("toolbar.show", 0) == 0 || c.rfind("header.show", 0) == 0) shows.push_back(c);
    EXPECT_EQ(shows, (std::vector<std::string>{"header.show 0 0 0", "toolbar.show 0 1 hidden=1", "header.show 0 0 0",
                                               "toolbar.show 1 1 hidden=0"}));
    // The toolbar sits below the header's strip.
    const auto b = root.bounds();
    EXPECT_TRUE(parts.log->contains(ns::format("toolbar.positionNav %gx%g 44", b.size.width, b.size.height)));
}

TEST_F(SketchViewControllerTest, LeftHandedFollowsTheToolbarSide) {
    for (int side : {1, 0}) {
        appData().setToolbarPosition(side);
        showScreen();
        EXPECT_EQ(STYStylusManager::instance()->isLeftHanded(), side == 1) << side;
        // The screen is popped and its controller dropped, so the next round starts with a new one
        // that meets the other toolbar side.
        nav->popViewControllerAnimated(false);
        host.step(0.5);
        controller.reset();
    }
}

TEST_F(SketchViewControllerTest, ModelChangesReachTheEditingView) {
    showScreen();
    // View transform.
    const auto turned = cg::concat(cg::AffineTransform::makeScale(2, 2), cg::AffineTransform::makeTranslation(30, -40));
    // No host step lies between this change and its check, here and below: the editing view has to
    // follow at once.
    state().setViewTransform(turned);
    EXPECT_TRUE(near(editingView().targetToViewTransform(), editingView().viewFromWorldTransform(turned)));
    // Active layer.
    state().makeLayerActive(&layer(1));
    EXPECT_EQ(editingView().activeChild(), &layer(1));
    // A new drawing.
    page->contents()->setArtwork(page_testing::drawingWithLayers(4));
    // drawing() is asked again here, so the comparison is with the new artwork's layers and not
    // the old ones.
    EXPECT_EQ(editingView().target(), &drawing().layers());
    // Stroking, with fast stroking on (the default).
    state().setIsStroking(true);
    EXPECT_TRUE(editingView().isStroking());
    state().setIsStroking(false);
    EXPECT_FALSE(editingView().isStroking());
}

TEST_F(SketchViewControllerTest, WithoutFastStrokingTheEditingViewNeverHearsOfAStroke) {
    // Switched off before the screen is shown, so the setting already holds when observing begins.
    appData().setFastStroking(false);
    showScreen();
    state().setIsStroking(true);
    EXPECT_FALSE(editingView().isStroking());
}

TEST_F(SketchViewControllerTest, ObservationsRegisterAndEndOnceEach) {
    showScreen();
    // Showing the screen has already registered the observers, so this second call must add
    // nothing.
    controller->addObservers();
    int refreshes = 0;
    auto count = [&] {
        int n = 0;
        // The comparison counts as 0 or 1, so n is the number of title refreshes logged so far.
        for (const auto& c : calls()) n += c == "header.refreshSketchTitle";
        return n;
    };
    refreshes = count();
    // One registration: one reaction per change, however often added.
    state().makeLayerActive(&layer(1));
    EXPECT_EQ(editingView().activeChild(), &layer(1));
    // Clearing the document refreshes the title. A double registration would log two refreshes
    // here instead of one.
    model->setDocumentBeingEdited(nullptr);
    EXPECT_EQ(count(), refreshes + 1);

    // Removing twice must be harmless as well; the second call finds nothing registered.
    controller->removeObservers();
    controller->removeObservers();
    EXPECT_FALSE(controller->observing());
    state().makeLayerActive(&layer(2));
    // The model has moved on to layer 2, but without observers the editing view still has layer 1.
    EXPECT_EQ(editingView().activeChild(), &layer(1));
    controller->addObservers();
    EXPECT_TRUE(controller->observing());
    state().makeLayerActive(&layer(1));
    EXPECT_EQ(editingView().activeChild(), &layer(1));
}

TEST_F(SketchViewControllerTest, WithNoPageTheViewsStayAsTheyAre) {
    showScreen();
    const auto* target = editingView().target();
    const auto transform = editingView().targetToViewTransform();
    auto* active = editingView().activeChild();
    // The page stays alive (its drawing too); only the model no longer holds it as the open one.
    model->setSketchEditingState(nullptr);
    model->setSketchBeingEdited(nullptr);
    // With no page open, each of these must leave the editing view with its last values instead of
    // reading through a null state.
    controller->updatePageContentsArtwork();
    controller->updateViewTransform();
    controller->updateActiveLayer();
    controller->updateIsStroking();
    EXPECT_EQ(editingView().target(), target);
    EXPECT_TRUE(near(editingView().targetToViewTransform(), transform));
    EXPECT_EQ(editingView().activeChild(), active);
}

TEST_F(SketchViewControllerTest, RunningTasksShowTheBlockerExceptDuringColourCapture) {
    showScreen();
    auto queue = KPXModelTaskQueue::mainQueue();
    // A HeldTask stays unfinished until it is released, so the blocker can be looked at while work
    // is pending.
    auto first = std::make_shared<HeldTask>();
    queue->scheduleTask(first);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    first->release();
    // Releasing alone is not enough: the step lets the queue notice the finished task and lower
    // its count.
    host.step(0.1);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());

    appData().setToolSelected("colorCapture");
    auto second = std::make_shared<HeldTask>();
    queue->scheduleTask(second);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    // Another tool while the task runs: the blocker waits for the next change of the count.
    appData().setToolSelected("brush1");
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    // The second task is still held, so this raises the count from 1 to 2. That change makes the
    // controller decide again, now with a brush selected.
    auto third = std::make_shared<HeldTask>();
    queue->scheduleTask(third);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    // The tasks are released in the order they were scheduled, and the blocker is checked only
    // when both are done.
    second->release();
    host.step(0.1);
    third->release();
    host.step(0.1);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
}

TEST_F(SketchViewControllerTest, ArrangementsSetTheBars) {
    showScreen();
    struct Case {
        int arrangement;
        bool loading;
        bool animate;
        std::vector<std::string> want;
    };
    // Loading wins over the other arguments: arrangement 3 with animation asked for still gives an
    // unanimated header and a hidden toolbar. Arrangement 7 is unknown and sends no show calls,
    // though toolbar.willBeShown is still logged and the hidden flag still set.
    const std::vector<Case> cases = {
        {0, false, true, {"header.show 2 1 0", "toolbar.show 0 1 hidden=0"}},
        {1, false, false, {"header.show 0 0 0", "toolbar.show 1 1 hidden=0"}},
        {1, false, true, {"header.show 0 1 0", "toolbar.show 1 1 hidden=0"}},
        {2, false, true, {"header.show 2 1 0", "toolbar.show 2 1 hidden=0"}},
        {3, true, true, {"header.show 0 0 0", "toolbar.show 0 1 hidden=1"}},
        {7, false, true, {}},
    };
    for (const auto& c : cases) {
        parts.log->calls.clear();
        controller->showUIIsLoadingFlagAnimateHeaderBar(c.arrangement, c.loading, c.animate);
        std::vector<std::string> shows;
        // The trailing space in the search text keeps toolbar.willBeShown and the layers panel
        // calls out of the list.
        for (const auto& call : calls())
            if (call.find(".show ") != std::string::npos) shows.push_back(call);
        EXPECT_EQ(shows, c.want) << c.arrangement;
        EXPECT_EQ(calls().front(), "toolbar.willBeShown") << c.arrangement;
        EXPECT_EQ(parts.toolbar->isHidden(), c.loading);
    }
    // The bars are built once.
    EXPECT_EQ(controller->view()->subviews().size(), 5u);

    parts.log->calls.clear();
    controller->showFullScreen(true);
    controller->showFullScreen(false);
    // Full screen on logs the same as arrangement 2 with animation, and off the same as
    // arrangement 1 with animation.
    EXPECT_EQ(calls(), (std::vector<std::string>{"toolbar.willBeShown", "header.show 2 1 0", "toolbar.show 2 1 hidden=0",
                                                 "toolbar.willBeShown", "header.show 0 1 0", "toolbar.show 1 1 hidden=0"}));
}

TEST_F(SketchViewControllerTest, CoverAndHiddenLayerEdits) {
    showScreen();
    auto cover = std::make_shared<ui::Button>(cg::Rect(0, 0, 10, 10));
    controller->coverScreenWithButton(cover);
    auto& root = *controller->view();
    // Subviews run from bottom to top, so the cover lies directly beneath the header, which stays
    // on top of it. With the cover at index 3 the header is at 4.
    EXPECT_EQ(indexOf(root, cover.get()) + 1, indexOf(root, parts.header.get()));

    parts.log->calls.clear();
    controller->sketchViewDidBeginEditOnHiddenLayer(editingView());
    // Both calls are expected in this order: the layers panel opens first, then the header comes
    // back with animation.
    EXPECT_EQ(calls(), (std::vector<std::string>{"toolbar.showLayersPanel", "header.show 0 1 0"}));
}

TEST_F(SketchViewControllerTest, CloseWhileAnEditIsOpenKeepsThePage) {
    showScreen();
    // An open edit makes the close give up early: the editing state stays, the toolbar's timers
    // keep running and no task is queued.
    state().setEditMode(PageEditState::kEditModeEditing);
    controller->closeSketchView();
    host.step(0.5);
    EXPECT_TRUE(model->sketchEditingState());
    EXPECT_FALSE(parts.log->contains("toolbar.cancelTimers"));
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    // Ends the edit again, so the fixture is not torn down with one open.
    state().setEditMode(PageEditState::kEditModeNone);
}

TEST_F(SketchViewControllerTest, CloseCancelsAPendingMergeFirst) {
    showScreen();
    MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
    ASSERT_EQ(state().editMode(), PageEditState::kEditModeMergePending);
    // Keeps the page within reach for the checks after the close, when the model lets go of its
    // editing state.
    auto kept = page;
    controller->closeSketchView();
    // The merge is rolled back before the page is written.
    EXPECT_EQ(kept->editState()->editMode(), PageEditState::kEditModeNone);
    // Read before the queue is run, so the rollback must happen inside closeSketchView itself.
    // Three layers mean that none was merged away.
    EXPECT_EQ(kept->contents()->artwork()->layers().numChildren(), 3u);
    EXPECT_TRUE(parts.log->contains("toolbar.cancelTimers"));
    kpx::testing::runMainLoopUntil([&] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    EXPECT_FALSE(model->sketchEditingState());
}

TEST_F(SketchViewControllerTest, CloseSavesThePageAndClearsTheEditingState) {
    showScreen();
    // Read before the close, because the path is needed after the model has dropped the page's
    // editing state.
    const std::string folder = page->dirPath();
    controller->closeSketchView();
    EXPECT_TRUE(parts.log->contains("toolbar.cancelTimers"));
    // The close finishes on the task queue, so the editing state and the page file are checked
    // only when it is empty.
    kpx::testing::runMainLoopUntil([&] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    EXPECT_FALSE(model->sketchEditingState());
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(folder + "/" + PageInstance::PAGE_FILE()));
}

TEST_F(SketchViewControllerTest, PadRotationTurnsTheViewsAndTheDrawingOnlyForARealTurn) {
    // A portrait screen whose interface turns sideways: the device itself turned.
    host.resizeWindow(window, {768, 1024});
    showScreen();
    const auto before = state().viewTransform();
    // A turn to the orientation that is already current changes nothing.
    controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(near(state().viewTransform(), before));

    // The did-rotate callback is told only the orientation turned from, so the current one has to
    // be in place before it runs.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    controller->willAnimateRotationToInterfaceOrientation(3, 0.3);
    EXPECT_TRUE(near(editingView().transform(), cg::AffineTransform::makeRotation(-std::numbers::pi / 2)));
    // Turned to stay fixed to the device while filling the root view.
    const auto b = controller->view()->bounds();
    const auto f = editingView().frame();
    EXPECT_NEAR(f.origin.x, b.origin.x, 1e-3);
    EXPECT_NEAR(f.origin.y, b.origin.y, 1e-3);
    EXPECT_NEAR(f.size.width, b.size.width, 1e-3);
    EXPECT_NEAR(f.size.height, b.size.height, 1e-3);
    // The frame fills the root view, but the view's own bounds have their sides exchanged: a root
    // of w by h gives bounds of h by w.
    EXPECT_EQ(editingView().bounds().size, (cg::Size{b.size.height, b.size.width}));
    controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    // The drawing turns a quarter the opposite way to the editing view, added after the transform
    // it already had.
    EXPECT_TRUE(near(state().viewTransform(), cg::concat(before, cg::AffineTransform::makeRotation(std::numbers::pi / 2))));
    // Only the presence of each call is checked here, not the order among them.
    for (const char* call : {"toolbar.willAnimateRotation", "header.willAnimateRotation", "penTip.willAnimateRotation",
                             "hud.willAnimateRotation", "toolbar.didAnimateRotation", "header.didRotate", "penTip.didAnimateRotation"})
        EXPECT_TRUE(parts.log->contains(call)) << call;
}

TEST_F(SketchViewControllerTest, PhoneKeepsItsLayoutAndTurnsTheDrawingOnlyWhenTheAnglesDiffer) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    showScreen();
    EXPECT_TRUE(controller->viewSupportsInterfaceOrientation(1));
    EXPECT_FALSE(controller->viewSupportsInterfaceOrientation(3));
    const auto transform = editingView().transform();
    // On a phone the same call that turns the editing view on a pad must leave its transform
    // alone.
    controller->updateUiInterface(3);
    EXPECT_TRUE(near(editingView().transform(), transform));

    const auto before = state().viewTransform();
    const float a = angleOfViewInWorld(controller->view().get());
    for (int previous : {1, 2, 3, 4}) {
        // Each round starts from the same transform, or the turns would add up over the four
        // orientations.
        state().setViewTransform(before);
        controller->didNotRotateFromInterfaceOrientation(previous);
        const float c = angleForOrientation(previous);
        // Equal angles mean no turn at all; otherwise the drawing turns by the difference. With a
        // = 0 and c = pi / 2, for example, it turns by -pi / 2.
        if (a == c)
            EXPECT_TRUE(near(state().viewTransform(), before)) << previous;
        else
            EXPECT_TRUE(near(state().viewTransform(), cg::concat(before, cg::AffineTransform::makeRotation(a - c)))) << previous;
    }
}

TEST_F(SketchViewControllerTest, StylusButtons) {
    showScreen();
    struct Case {
        const char* tool;
        int button;
        bool menu;
        bool undo;
    };
    // Button 1 toggles the pen-tip menu unless colorCapture is selected; button 2 takes back a
    // step with either tool.
    const Case cases[] = {
        {"brush1", 1, true, false}, {"colorCapture", 1, false, false}, {"brush1", 2, false, true}, {"colorCapture", 2, false, true}};
    for (const auto& c : cases) {
        appData().setToolSelected(c.tool);
        // One undo step to take back.
        state().makeLayerActive(&layer(2));
        layer_testing::addRectangle(layer(2), 50, 50, 60, 60);
        // The erase goes through a command and so can be undone. The rectangle coming back is what
        // proves the undo.
        EraseAllArtworkInLayerCommand::perform();
        ASSERT_EQ(layer(2).numChildren(), 0u);
        parts.log->calls.clear();
        controller->stylusHardwareButtonClick(c.button);
        EXPECT_EQ(parts.log->contains("penTip.showHideMenu"), c.menu) << c.tool << " " << c.button;
        EXPECT_EQ(layer(2).numChildren() > 0, c.undo) << c.tool << " " << c.button;
    }
    parts.log->calls.clear();
    // Double clicks and long presses are ignored, so the log must stay empty.
    controller->stylusHardwareButtonDoubleClick(1);
    controller->stylusHardwareButtonLongPress(1);
    EXPECT_TRUE(calls().empty());
    // The menu opened more than once above, yet only one was ever made.
    EXPECT_EQ(parts.penTipMenusMade, 1);
}

TEST_F(SketchViewControllerTest, BrushDisplayIsMadeOnceAndGetsRootViewPoints) {
    host.resizeWindow(window, {768, 1024});
    showScreen();
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    // Lays the editing view out turned, so its coordinates differ from the root view's and a point
    // passed on unconverted would be noticed.
    controller->updateUiInterface(3);
    const cg::Point p{100, 50};
    parts.log->calls.clear();
    controller->enableBrushHUD(true, &p);
    // The editing view is turned a quarter back about the root's centre.
    const auto b = controller->view()->bounds();
    const auto vb = editingView().bounds();
    // The point is taken relative to the view's centre and turned by -pi / 2, which maps (x, y) to
    // (y, -x). With a root of 768 by 1024, (100, 50) is (-412, -334) from the centre of the 1024
    // by 768 bounds and lands at (50, 924).
    const cg::Point local{p.x - vb.size.width / 2, p.y - vb.size.height / 2};
    const cg::Point want{b.size.width / 2 + local.y, b.size.height / 2 - local.x};
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0], ns::format("hud.initial %g %g", want.x, want.y));
    EXPECT_FALSE(parts.brushHUD->isHidden());
    // The pan takes the same conversion as the first placement, so both calls log the same point.
    EXPECT_TRUE(controller->handleBrushHUDPanGesture(2, p));
    EXPECT_EQ(calls()[1], ns::format("hud.pan 2 %g %g", want.x, want.y));
    // Hiding needs no position, so the point may be null.
    controller->enableBrushHUD(false, nullptr);
    EXPECT_TRUE(parts.brushHUD->isHidden());
    EXPECT_EQ(parts.brushHUDsMade, 1);
}

TEST_F(SketchViewControllerTest, AHiddenScreenLetsItsViewGoAndBuildsItAgain) {
    showScreen();
    auto cover = std::make_shared<ui::ViewController>();
    // The pushed controller hides the sketch screen, which is what allows the memory warning below
    // to drop its view.
    nav->pushViewController(cover, false);
    host.step(0.5);
    ui::Application::sharedApplication()->receiveMemoryWarning();
    EXPECT_FALSE(controller->isViewLoaded());
    // Observing must end with the view, as the editing view that the observers update is gone.
    EXPECT_FALSE(controller->observing());
    EXPECT_FALSE(controller->drawingView());
    nav->popViewControllerAnimated(false);
    host.step(0.5);
    ASSERT_TRUE(controller->drawingView());
    EXPECT_TRUE(controller->observing());
    // The rebuilt editing view takes its content from the model, which kept the page all along.
    EXPECT_EQ(editingView().target(), &drawing().layers());
    EXPECT_EQ(controller->view()->subviews().size(), 5u);
}

TEST_F(SketchViewControllerTest, AWindowChangingShapeLaysTheScreenOutButNeverTurnsTheDrawing) {
    host.resizeWindow(window, {1024, 768});
    showScreen();
    const auto transform = state().viewTransform();
    // The list goes back and forth between tall and wide, so an error that adds up over several
    // changes would show.
    const cg::Size sizes[] = {{768, 1024}, {1024, 768}, {768, 1024}, {1024, 768}, {1920, 1080}, {800, 600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(ns::format("%gx%g", size.width, size.height));
        // Cleared for each size, so the toolbar layout found below must come from this resize.
        parts.log->calls.clear();
        // Only the window changes here. No orientation change is announced, so neither the drawing
        // nor the editing view may turn, even when tall becomes wide.
        host.resizeWindow(window, size);
        host.step(0.5);
        EXPECT_TRUE(near(state().viewTransform(), transform)) << "the page keeps its orientation";
        EXPECT_TRUE(near(editingView().transform(), cg::AffineTransform::identity()));
        const auto b = controller->view()->bounds();
        EXPECT_EQ(b.size.width, size.width) << "the screen fills the window's width";
        // The root view may be up to 64 points shorter than the window, but the editing view must
        // fill whatever height it has.
        EXPECT_GE(b.size.height, size.height - 64);
        EXPECT_EQ(editingView().frame(), b);
        EXPECT_TRUE(parts.log->contains(ns::format("toolbar.positionNav %gx%g 44", b.size.width, b.size.height)))
            << "the toolbar is laid out for the new size";
    }
}
