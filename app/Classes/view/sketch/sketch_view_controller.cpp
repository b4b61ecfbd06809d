/*
 * Runs the drawing screen as a loop around the application model. Key-value observers call small
 * update methods that read the model afresh and push the result into the drawing view and, when
 * there is one, its mirror on the external screen; gestures and rotations go back as commands,
 * whose changes return through the same observers. loadView and viewDidLoad build the views and
 * register the observers, viewWillAppear pulls the current state once, and viewDidUnload undoes
 * this so that it can all run again. Rotation relies on a pair of stored angles, written before
 * the turn and compared after it.
 */
#include "app/Classes/view/sketch/sketch_view_controller.h"

#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/drawing_view_transform_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

// Null while there is no model, so callers test the result before using it.
std::shared_ptr<PageEditState> editState() {
    auto model = Model::instance();
    return model ? model->sketchEditingState() : nullptr;
}

// Null if any link is missing: model, edit state or page. One test of the result therefore covers
// the whole chain.
std::shared_ptr<PageContents> pageContents() {
    auto state = editState();
    auto page = state ? state->page() : nullptr;
    return page ? page->contents() : nullptr;
}

}  // namespace

std::shared_ptr<SketchViewController> SketchViewController::createController() {
    return std::make_shared<SketchViewController>();
}

SketchViewController::SketchViewController() {
    // Both observers capture a plain `this`, because no weak pointer to the controller can be had
    // inside its constructor. That makes it essential that the destructor removes both tokens.
    unfinishedTasksObservation_ = ns::observeKeyPath(KPXModelTaskQueue::classObject(), "mainQueue.unfinishedCount", 0,
                                                     [this](const ns::KeyValueChange&) { updateUnfinishedTasks(); });
    // The platform lets the view of a hidden screen go when memory runs short.
    memoryWarningObservation_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const ns::Notification&) {
            // A visible screen keeps its view, and one that is not loaded has nothing to release.
            if (isViewLoaded() && !isVisible()) viewDidUnload();
        });
}

// The observers go first, so no callback can reach a half-destroyed controller. The blocker is
// hidden by hand because, with its observer gone, no later change of the unfinished count would
// take it down.
SketchViewController::~SketchViewController() {
    unfinishedTasksObservation_.remove();
    memoryWarningObservation_.remove();
    KPXActivityBlocker::hide();
    removeObservers();
    if (auto manager = ExternalMonitorManager::instance()) {
        // An empty client and, below, an empty delegate are passed because the manager and the
        // drawing view may outlive this object.
        manager->setCurrentClient({});
        if (drawingViewExternal_) manager->removeView(drawingViewExternal_);
    }
    if (drawingView_) drawingView_->setDelegate({});
    navNotificationObservation_.remove();
}

// Works only while a shared_ptr owns the controller, hence createController. It cannot be used in
// the constructor or the destructor.
std::shared_ptr<SketchViewController> SketchViewController::selfPtr() {
    return std::static_pointer_cast<SketchViewController>(shared_from_this());
}

int SketchViewController::currentInterfaceOrientation() { return static_cast<int>(ui::statusBarOrientation()); }

// Without a model or its data the result is an empty string, which equals none of the tool names
// compared in this class, so tool-specific branches are simply skipped.
std::string SketchViewController::selectedTool() const {
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->toolSelected() : std::string();
}

// --- View life --------------------------------------------------------------------------------------

void SketchViewController::loadView() {
    auto root = ui::View::make(ui::Screen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(cg::Color::rgb(0, 0, 0, 1));
    root->setClipsToBounds(true);
    setView(root);

    drawingView_ = SketchEditingView::createSketchEditingView(root->frame());
    root->addSubview(drawingView_);
    drawingView_->setBackgroundColor(std::nullopt);
    drawingView_->setDelegate(std::weak_ptr<SketchEditingViewDelegate>(selfPtr()));
    // Placeholder values: the real frame and transform arrive with updatePageContentsArtwork and
    // updateViewTransform, once there is a page to show.
    drawingView_->setFrameRect(cg::Rect::null());
    drawingView_->setTargetToViewTransform(cg::AffineTransform::identity());
    STYStylusManager::instance()->setDelegate(std::weak_ptr<STYStylusManagerDelegate>(selfPtr()));
}

void SketchViewController::viewDidLoad() {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
    addObservers();
    // Arrangement 3 with the loading flag puts the header up at once and keeps the toolbar hidden;
    // viewDidAppear then switches to arrangement 1, which reveals and opens it.
    showUIIsLoadingFlagAnimateHeaderBar(3, true, false);
    std::weak_ptr<SketchViewController> weak = selfPtr();
    navNotificationObservation_ = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& n) {
            if (auto self = weak.lock()) self->navNotification(n);
        });
}

// The model observers are registered with options 0 and so report only later changes. The update
// calls at the end fetch what the model holds now; without them a screen opened on an existing
// page would stay blank until something changed.
void SketchViewController::viewWillAppear(bool animated) {
    auto manager = ExternalMonitorManager::instance();
    manager->setCurrentClient(std::weak_ptr<ExternalMonitorClient>(selfPtr()));
    if (!drawingViewExternal_ && manager->needToControlExternalMonitor()) {
        if (auto mirror = createDrawingViewExternal()) manager->addViewBackgroundColor(mirror, externalMonitorBkgdColor());
    }
    updateUiInterface(currentInterfaceOrientation());
    updateUnfinishedTasks();
    updatePageContentsArtwork();
    updateViewTransform();
    updateActiveLayer();
}

void SketchViewController::viewDidAppear(bool animated) {
    showUIIsLoadingFlagAnimateHeaderBar(1, false, false);
    // Paired with endPerformanceCritical in viewDidDisappear, just as registering the view with
    // the stylus manager is paired with unregistering it there.
    KPXSyncCommand::beginPerformanceCritical();
    initializePenTipMenu();
    // Creates the brush display in its hidden state, so that handleBrushHUDPanGesture already
    // finds one before the first enabling call.
    enableBrushHUD(false, nullptr);
    auto stylus = STYStylusManager::instance();
    stylus->registerViewForStylus(drawingView_);
    auto model = Model::instance();
    // Toolbar position 1 counts as left-handed; any other position, or a missing model, counts as
    // right-handed.
    stylus->setIsLeftHanded(model && model->appData() && model->appData()->toolbarPosition() == 1);
}

void SketchViewController::viewDidDisappear(bool animated) {
    KPXSyncCommand::endPerformanceCritical();
    STYStylusManager::instance()->unregisterViewForStylus();
}

// The observers go before the views, since their reactions use them, and viewDidLoad registers
// them again for the next view. The mirror for the external screen is not touched here. The root
// view is cleared last because the steps above still work on it.
void SketchViewController::viewDidUnload() {
    removeObservers();
    navNotificationObservation_.remove();
    if (drawingView_) drawingView_->setDelegate({});
    if (isViewLoaded()) view()->removeFromSuperview();
    drawingView_.reset();
    // This and eyedropperView_ are weak pointers: resetting them only forgets the views, which
    // belong to the root view.
    brushHUD_.reset();
    navMainView_.reset();
    navSketchHeaderView_.reset();
    penTipMenu_.reset();
    eyedropperView_.reset();
    if (colorCaptureView_) colorCaptureView_->setDelegate({});
    colorCaptureView_.reset();
    setView(nullptr);
}

// --- Observation ------------------------------------------------------------------------------------

void SketchViewController::addObservers() {
    // Makes repeated calls harmless. A second registration would run each reaction twice per
    // change.
    if (observing_) return;
    observing_ = true;
    auto model = Model::classObject();
    // Ties a key path to a parameterless member function. The change itself is ignored, because
    // each reaction reads the model again. The paths start at the class object, so replacing the
    // model instance or the page triggers the reaction too, not only a change of the last
    // property.
    auto observe = [&](const char* keyPath, void (SketchViewController::*reaction)()) {
        modelObservations_.push_back(
            ns::observeKeyPath(model, keyPath, 0, [this, reaction](const ns::KeyValueChange&) { (this->*reaction)(); }));
    };
    // The page's edit state is the model's sketch editing state itself.
    observe("instance.sketchEditingState.page.contents.artwork", &SketchViewController::updatePageContentsArtwork);
    observe("instance.sketchEditingState.viewTransform", &SketchViewController::updateViewTransform);
    observe("instance.sketchEditingState.activeLayer", &SketchViewController::updateActiveLayer);
    observe("instance.appData.toolSelected", &SketchViewController::toolSelectedChange);
    modelObservations_.push_back(ns::observeKeyPath(model, "instance.documentBeingEdited.file", 0, [this](const ns::KeyValueChange&) {
        if (navSketchHeaderView_) navSketchHeaderView_->refreshSketchTitle();
    }));
    observe("instance.sketchEditingState.isStroking", &SketchViewController::updateIsStroking);
}

void SketchViewController::removeObservers() {
    if (!observing_) return;
    observing_ = false;
    modelObservations_.clear();
}

// Unfinished tasks block the screen except during colour capture. With a count of 2 and the
// eyedropper selected the blocker is shown; with a count of 2 and "colorCapture" selected it is
// hidden, as it is with a count of 0.
void SketchViewController::updateUnfinishedTasks() {
    auto queue = KPXModelTaskQueue::mainQueue();
    if (queue && queue->unfinishedCount() != 0 && selectedTool() != "colorCapture")
        KPXActivityBlocker::showStyle(3);
    else
        KPXActivityBlocker::hide();
}

void SketchViewController::updatePageContentsArtwork() {
    auto contents = pageContents();
    if (!contents || !contents->artwork() || !drawingView_) return;
    // This is the address of the layers inside the artwork, which the artwork owns, so the view
    // has to be given the new address whenever the artwork is replaced. The key path ending in
    // `artwork` brings that about.
    const graphics::Graphic* target = &contents->artwork()->layers();
    drawingView_->setTarget(target);
    drawingView_->setFrameRect(contents->drawingBounds());
    if (drawingViewExternal_) {
        drawingViewExternal_->setTarget(target);
        drawingViewExternal_->setFrameRect(contents->drawingBounds());
    }
}

void SketchViewController::updateViewTransform() {
    auto state = editState();
    if (!pageContents() || !state || !drawingView_) return;
    // The model stores its transform in world terms; the drawing view converts it to its own. The
    // mirror takes the converted transform and then scales it: with a modifier of 2, a point that
    // lands at (100, 50) in the drawing view lands at (200, 100) in the mirror.
    auto t = drawingView_->viewFromWorldTransform(state->viewTransform());
    drawingView_->setTargetToViewTransform(t);
    if (drawingViewExternal_)
        drawingViewExternal_->setTargetToViewTransform(
            cg::concat(t, cg::AffineTransform::makeScale(externalViewScaleModifier_, externalViewScaleModifier_)));
}

void SketchViewController::updateActiveLayer() {
    auto state = editState();
    if (!pageContents() || !state || !drawingView_) return;
    drawingView_->setActiveChild(state->activeLayer());
    if (drawingViewExternal_) drawingViewExternal_->setActiveChild(state->activeLayer());
}

void SketchViewController::updateIsStroking() {
    auto state = editState();
    auto model = Model::instance();
    if (!state || !model) return;
    // The drawing view is told about strokes only when the fastStroking setting is on, whereas the
    // mirror is told regardless.
    if (drawingView_ && model->appData() && model->appData()->fastStroking()) drawingView_->setIsStroking(state->isStroking());
    if (drawingViewExternal_) drawingViewExternal_->setIsStroking(state->isStroking());
}

// --- Bars -------------------------------------------------------------------------------------------

void SketchViewController::showUIIsLoadingFlagAnimateHeaderBar(int arrangement, bool loading, bool animateHeader) {
    const auto& root = view();
    if (!navSketchHeaderView_) {
        navSketchHeaderView_ = SketchScreenParts::createHeader();
        navSketchHeaderView_->setNavBarDelegate(std::weak_ptr<NavBarDelegate>(selfPtr()));
        navSketchHeaderView_->setOwningViewController(std::weak_ptr<ui::ViewController>(selfPtr()));
        root->insertSubviewAtIndex(navSketchHeaderView_, 2);
        navSketchHeaderView_->positionNav(root->bounds());
    }
    if (!navMainView_) {
        navMainView_ = SketchScreenParts::createToolbar();
        navMainView_->setNavBarDelegate(std::weak_ptr<NavBarDelegate>(selfPtr()));
        root->insertSubviewBelowSubview(navMainView_, navSketchHeaderView_.get());
        auto strip = navSketchHeaderView_->headerToolbar();
        navMainView_->positionNavWithVerticalOffset(root->bounds(), strip ? static_cast<float>(strip->bounds().size.height) : 0.0f);
    }
    navMainView_->setHidden(loading);
    navMainView_->willBeShown();
    // Arrangement 0 hides the header but keeps its full-screen button, and closes the toolbar to
    // its tab; 1 shows both; 2 is like 0 with the toolbar off screen; 3 shows the header and
    // closes the toolbar. Case 3 ignores `animateHeader`. Any other value changes only the
    // toolbar's hidden flag.
    switch (arrangement) {
        case 0:
            navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(2, animateHeader, 0);
            navMainView_->showMainNavAnimated(0, true);
            break;
        case 1:
            navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(0, animateHeader, 0);
            navMainView_->showMainNavAnimated(1, true);
            break;
        case 2:
            navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(2, animateHeader, 0);
            navMainView_->showMainNavAnimated(2, true);
            break;
        case 3:
            navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(0, false, 0);
            navMainView_->showMainNavAnimated(0, true);
            break;
        default:
            break;
    }
}

// --- NavBarDelegate ---------------------------------------------------------------------------------

void SketchViewController::closeSketchView() {
    // The merge is cancelled before the edit state is read. If an edit is still in progress after
    // that, the request is dropped: the page stays open and the toolbar's timers keep running.
    CancelMergeSketchLayersCommand::perform();
    auto state = editState();
    if (state && state->editInProgress()) return;
    if (navMainView_) navMainView_->cancelTimers();
    ClosePageCommand::performWithResponderAsync(nullptr, true);
}

void SketchViewController::showFullScreen(bool fullScreen) {
    // Leaving full screen uses arrangement 1, so the toolbar comes back open even if it was closed
    // to its tab before.
    showUIIsLoadingFlagAnimateHeaderBar(fullScreen ? 2 : 1, false, true);
}

void SketchViewController::coverScreenWithButton(const std::shared_ptr<ui::Button>& button) {
    if (!button || !navSketchHeaderView_) return;
    // Directly below the header, the button lies above the drawing, the toolbar and the pen-tip
    // menu, while the header itself can still be tapped.
    view()->insertSubviewBelowSubview(button, navSketchHeaderView_.get());
}


// --- SketchEditingViewDelegate ----------------------------------------------------------------------

void SketchViewController::sketchViewDidBeginEditOnHiddenLayer(SketchEditingView&) {
    // The layers panel is opened and the header brought back so that the layer's hidden state can
    // be seen, even when the bars were away.
    if (navMainView_) navMainView_->showLayersPanel();
    if (navSketchHeaderView_) navSketchHeaderView_->showSketchHeaderViewAnimatedDelay(0, true, 0);
}

void SketchViewController::sketchViewWillBeginInteractiveTransform(SketchEditingView&) {
    // Switched back on in sketchViewDidFinishInteractiveTransform, so the two calls have to come
    // in pairs.
    if (drawingViewExternal_) drawingViewExternal_->setApplyTransforms(false);
}

void SketchViewController::sketchViewDidFinishInteractiveTransform(SketchEditingView&) {
    if (drawingViewExternal_) drawingViewExternal_->setApplyTransforms(true);
    // After the transform has been stored.
    const std::string tool = selectedTool();
    // Only the eyedropper and colour capture have follow-up work after a transform; with another
    // tool the method ends here. The choice is made now, so a tool change before the timer fires
    // does not alter which method runs.
    void (SketchViewController::*finalize)() = nullptr;
    if (tool == "eyedropper") finalize = &SketchViewController::finalizeEyedropperTransform;
    else if (tool == "colorCapture") finalize = &SketchViewController::finalizeColorCaptureTransform;
    if (!finalize) return;
    std::weak_ptr<SketchViewController> weak = selfPtr();
    // A zero delay postpones the call to a later pass of the run loop, when the caller has
    // returned. The weak pointer lets the screen close in the meantime, in which case nothing
    // runs.
    ns::Timer::scheduledTimer(0, false, [weak, finalize](ns::Timer&) {
        if (auto self = weak.lock()) (self.get()->*finalize)();
    });
}


// Points arrive in the drawing view's coordinates, but the display expects those of its superview,
// the root. With a null `location` the display keeps the place it had.
void SketchViewController::enableBrushHUD(bool enable, const cg::Point* location) {
    const auto& root = view();
    std::optional<cg::Point> converted;
    if (location) converted = drawingView_->convertPointToView(*location, root.get());
    auto hud = brushHUD_.lock();
    if (!hud) {
        hud = SketchScreenParts::createBrushHUD(root->frame());
        root->addSubview(hud);
        // Kept as a weak pointer, since the root view owns the display from here on.
        brushHUD_ = hud;
    }
    // Placed before it is shown, so that it does not appear at its old spot first.
    if (converted) hud->setInitialLocation(*converted);
    hud->setHUDHidden(!enable);
}

bool SketchViewController::handleBrushHUDPanGesture(int state, cg::Point location) {
    auto hud = brushHUD_.lock();
    if (!hud) return false;
    return hud->handlePanGestureLocation(state, drawingView_->convertPointToView(location, view().get()));
}

// --- Stylus -----------------------------------------------------------------------------------------

void SketchViewController::stylusHardwareButtonClick(int button) {
    // Button 1 returns even when the menu is withheld during colour capture, so it cannot fall
    // through to the undo that other buttons trigger.
    if (button == 1) {
        if (penTipMenu_ && selectedTool() != "colorCapture") penTipMenu_->showHideMenu();
        return;
    }
    UndoDrawingCommand::perform();
}

void SketchViewController::initializePenTipMenu() {
    if (penTipMenu_) return;
    const auto& root = view();
    penTipMenu_ = SketchScreenParts::createPenTipMenu(root->frame());
    // Goes beneath the header when there is one, so an open menu does not cover the bar.
    if (navSketchHeaderView_)
        root->insertSubviewBelowSubview(penTipMenu_, navSketchHeaderView_.get());
    else
        root->addSubview(penTipMenu_);
}

// --- Rotation ---------------------------------------------------------------------------------------

bool SketchViewController::viewSupportsInterfaceOrientation(int orientation) {
    // The same rule is given three times, as a number, an enum value and a mask, and the three
    // must change together. Here 1 stands for portrait.
    return kpx::UIDeviceCurrentDeviceIsPad() || orientation == 1;
}

bool SketchViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return kpx::UIDeviceCurrentDeviceIsPad() || o == ui::InterfaceOrientation::Portrait;
}

unsigned SketchViewController::supportedInterfaceOrientations() const {
    return kpx::UIDeviceCurrentDeviceIsPad() ? ui::InterfaceOrientationMaskAll : ui::InterfaceOrientationMaskPortrait;
}

// Lays out the bars, the drawing view and the mirror for an orientation. It does nothing on the
// phone, so laidOutSize_ and drawingTurn_ are left as they were there.
void SketchViewController::updateUiInterface(int orientation) {
    if (!kpx::UIDeviceCurrentDeviceIsPad() || !isViewLoaded()) return;
    const auto bounds = view()->bounds();
    // Recorded so that viewWillLayoutSubviews can tell a real change of size from an ordinary
    // layout pass.
    laidOutSize_ = bounds.size;
    if (navMainView_ && navSketchHeaderView_) {
        auto strip = navSketchHeaderView_->headerToolbar();
        navMainView_->positionNavWithVerticalOffset(bounds, strip ? static_cast<float>(strip->bounds().size.height) : 0.0f);
    }
    if (navSketchHeaderView_) navSketchHeaderView_->positionNav(bounds);
    drawingTurn_ = turnAngleForOrientation(orientation, bounds.size);
    // The drawing view is turned against the screen's rotation, hence the minus sign.
    const auto turn = cg::AffineTransform::makeRotation(-drawingTurn_);
    if (drawingView_) {
        drawingView_->setTransform(turn);
        // Its frame becomes the root's bounds: a quarter-turned view has the sides exchanged.
        const cg::Rect upright = boundsForOrientation(orientation, bounds.size);
        // Size and centre are set separately because a view's frame is not meaningful under a
        // rotation. Example: for a root of 1024 by 768 and a quarter turn, the bounds become 768
        // by 1024 and the centre (512, 384), so the turned view covers exactly 1024 by 768.
        drawingView_->setBounds(cg::Rect(0, 0, upright.size.width, upright.size.height));
        drawingView_->setCenter(cg::Point{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
    }
    if (drawingViewExternal_) drawingViewExternal_->setTransform(turn);
    if (auto loupe = eyedropperView_.lock(); loupe && selectedTool() == "eyedropper")
        loupe->rotationDidFinishWithOrientationBounds(orientation, bounds);
}

void SketchViewController::viewWillLayoutSubviews() {
    // Catches size changes that come without a rotation callback. On the pad an unchanged size
    // returns here, which also stops the layout from triggering itself again.
    if (!isViewLoaded() || view()->bounds().size == laidOutSize_) return;
    updateUiInterface(currentInterfaceOrientation());
    if (drawingViewExternal_) updateExternalView();
}

void SketchViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
    willAnimateRotationToInterfaceOrientation(static_cast<int>(o), duration);
}

void SketchViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
    // Must be saved before updateUiInterface overwrites drawingTurn_;
    // didRotateFromInterfaceOrientation needs both values to work out how far the view has turned.
    drawingTurnBeforeRotation_ = drawingTurn_;
    updateUiInterface(orientation);
    if (drawingViewExternal_) updateExternalView();
    KPXImagePicker::willRotatePickerFor(selfPtr());
    KPXFileImportMenu::willAnimateRotation();
    if (navMainView_) navMainView_->willAnimateRotation();
    if (navSketchHeaderView_) navSketchHeaderView_->willAnimateRotation();
    const auto frame = view()->frame();
    if (penTipMenu_) penTipMenu_->willAnimateRotation(frame);
    if (auto hud = brushHUD_.lock()) hud->willAnimateRotation(frame);
}

void SketchViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(selfPtr(), photoImportAnchor(), 2u);
    // The drawing keeps its place on the screen: it turns only as far as the drawing view was turned.
    const float before = drawingTurnBeforeRotation_;
    const float now = drawingTurn_;
    // Making the two angles equal means that a further call with no new turn finds no difference
    // and leaves the drawing alone.
    drawingTurnBeforeRotation_ = drawingTurn_;
    // The view's own transform changed by -(now - before), so the drawing gets the opposite turn
    // and the two cancel out. Going from 0 to a quarter turn adds a quarter turn to the stored
    // transform; equal angles issue no command.
    if (auto state = editState(); state && now != before)
        SetDrawingViewTransformCommand::performWithTransform(
            cg::concat(state->viewTransform(), cg::AffineTransform::makeRotation(now - before)));
    if (navMainView_) navMainView_->didAnimateRotation();
    if (navSketchHeaderView_) navSketchHeaderView_->didRotate();
    // On the phone the capture screen is always given 1, portrait, the one orientation this screen
    // supports there.
    if (colorCaptureView_ && selectedTool() == "colorCapture")
        colorCaptureView_->setOrientation(kpx::UIDeviceCurrentDeviceIsPad() ? currentInterfaceOrientation() : 1);
    if (penTipMenu_) penTipMenu_->didAnimateRotation();
}

// Compares the angle the root view actually has with the one belonging to `orientation` and turns
// the drawing by the difference. If the view stands at 0 and the orientation's angle is a quarter
// turn, the drawing is turned back by a quarter; equal angles change nothing.
void SketchViewController::didNotRotateFromInterfaceOrientation(int orientation) {
    const float a = angleOfViewInWorld(isViewLoaded() ? view().get() : nullptr);
    const float c = angleForOrientation(orientation);
    if (auto state = editState(); state && a != c)
        SetDrawingViewTransformCommand::performWithTransform(
            cg::concat(state->viewTransform(), cg::AffineTransform::makeRotation(a - c)));
}
