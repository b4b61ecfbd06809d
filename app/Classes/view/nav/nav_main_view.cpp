/*
 * Builds and moves the toolbar column, swaps the tool flyouts inside it and posts the broadcast
 * that closes panels. The interface file fills the outlets, then awakeFromNib subscribes to the
 * page model, the menu buttons and the broadcast. From there a tap changes the model or posts a
 * broadcast, and the observers bring the buttons and flyouts into line. The flyouts are made on
 * first use, so code that can run earlier checks them for null. Positions derive from the side,
 * the bar's state and the column scale, which has to be settled before the column is placed.
 */
#include "app/Classes/view/nav/nav_main_view.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/flyouts/nav_settings_eraser.h"
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
#include "app/Classes/view/nav/toolbar/nav_undo_redo_button.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"

namespace {

void setButtonImage(const ui::ButtonPtr& button, const std::string& name, unsigned state) {
    button->setImage(ui::Image::imageNamed(name), state);
}

void exchangeFrames(ui::View& a, ui::View& b) {
    // The first frame is copied because the next line overwrites it.
    const cg::Rect f = a.frame();
    a.setFrame(b.frame());
    b.setFrame(f);
}

}  // namespace

// --- The panel broadcast ---------------------------------------------------------------------------

const std::shared_ptr<ns::ClassObject>& NavMainView::classObject() {
    // A single object for the whole process, so that listeners can compare the sender by identity.
    static const auto object = ns::ClassObject::make("NavMainView");
    return object;
}

// The notification carries no name object here, only the text entry, and without a value not even
// that.
void NavMainView::navNotifyKey(const std::optional<std::string>& value, const std::string& key) {
    ns::Dictionary userInfo;
    if (value) userInfo[key] = *value;
    NotificationCenters::viewCenter()->post(std::make_shared<NavNotification>(classObject(), std::move(userInfo), nullptr));
}

// The name travels twice: as text in the user info and as the object itself, because the text
// alone would lose the identity that the slider names are compared by.
void NavMainView::hideAllPanelsExcept(const PanelName& name) {
    ns::Dictionary userInfo{{NavNotification::kHideAllPanels, NavNotification::kHide}};
    if (name) userInfo[NavNotification::kExclude] = *name;
    NotificationCenters::viewCenter()->post(std::make_shared<NavNotification>(classObject(), std::move(userInfo), name));
}

// Wraps the text in a new object on every call, so it cannot be identical to one of the shared
// slider names.
void NavMainView::hideAllPanelsExcept(const std::string& name) {
    hideAllPanelsExcept(std::make_shared<const std::string>(name));
}

// Null has to be caught before a std::string is made from it, which would be undefined behaviour.
// It means that nothing is excluded.
void NavMainView::hideAllPanelsExcept(const char* name) {
    if (name) hideAllPanelsExcept(std::string(name));
    else hideAllPanelsExcept(PanelName());
}

// --- The toolbar -------------------------------------------------------------------------------------

NavMainView::NavMainView(const cg::Rect& frame) : INavMainView(frame) {}

// Drops the observer tokens while all the other members still exist, ahead of the automatic
// destruction of the buttons they watch.
NavMainView::~NavMainView() { observers_.clear(); }

std::shared_ptr<NavMainView> NavMainView::createNavMainView() {
    // The pad's file name serves as the test for whether the interface files are registered, on
    // the phone too. The cast below gives null if the loaded root view is of another class.
    if (!kpx::UIViewHasNib(std::string(kInterfaceFile) + "~ipad")) registerInterfaceFiles();
    return std::dynamic_pointer_cast<NavMainView>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

// Has to run before awakeFromNib, which uses the outlets without checking them for null.
void NavMainView::setOutlets(Outlets o) {
    navContainer_ = std::move(o.navContainer);
    menuBackground_ = std::move(o.menuBackground);
    menuBackgroundImageName_ = std::move(o.menuBackgroundImageName);
    drawingToolButton_ = std::move(o.drawingToolButton);
    eraseButton_ = std::move(o.eraseButton);
    layersButton_ = std::move(o.layersButton);
    undoRedoButton_ = std::move(o.undoRedoButton);
    panMoveButton_ = std::move(o.panMoveButton);
    closeNavButton_ = std::move(o.closeNavButton);
    openNavButton_ = std::move(o.openNavButton);
}

void NavMainView::installInDrawingScreen() {
    SketchScreenParts::makeToolbar = [] { return std::static_pointer_cast<INavMainView>(createNavMainView()); };
}

// Position 1 is the right edge. Any other value, or no app data, counts as left.
bool NavMainView::isRight() const {
    auto data = tool_settings::appData();
    return data && data->toolbarPosition() == 1;
}

// The name is kept beside the image because menuBackgroundImageName reports it.
void NavMainView::setMenuBackgroundImage(const std::string& name) {
    menuBackgroundImageName_ = name;
    menuBackground_->setImage(ui::Image::imageNamed(name));
}

// Needs the outlets in place and the view already owned by a shared_ptr, since shared_from_this
// fails otherwise. The device kind is read first because the menu background depends on it.
void NavMainView::awakeFromNib() {
    isPad_ = KPXViewConstants::layoutType() == 1;

    auto self = std::static_pointer_cast<NavMainView>(shared_from_this());
    std::weak_ptr<NavMainView> weak = self;
    // Turns a member function into a callback that holds the view weakly. The view owns the
    // observer tokens, so a strong capture could keep it alive through its own observers; once the
    // view is gone, the callback does nothing.
    auto on = [weak](void (NavMainView::*reaction)()) {
        return [weak, reaction] {
            if (auto view = weak.lock()) (view.get()->*reaction)();
        };
    };
    observers_.push_back(tool_settings::observeModel("instance.colorThemes.changeCount", on(&NavMainView::colorThemesChange)));
    for (const char* path : {"instance.appData.activeBrushSettings.color", "instance.appData.paintBucketSettings.color"})
        observers_.push_back(tool_settings::observeModel(path, on(&NavMainView::currentColorChange)));
    // The open page's edit state is the model's sketch editing state.
    observers_.push_back(
        tool_settings::observeModel("instance.sketchEditingState.editInProgress", on(&NavMainView::editInProgressChange)));
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.viewBeingTransformed",
                                                     on(&NavMainView::viewBeingTransformedChange)));
    // Passes false because a change of tool while the bar is in use may slide the flyouts; only
    // the call at the end of this method is the initial one.
    observers_.push_back(tool_settings::observeModel("instance.appData.toolSelected", [weak] {
        if (auto view = weak.lock()) view->toolSelectedChange(false);
    }));
    auto menuChanged = [weak](const ns::KeyValueChange&) {
        if (auto view = weak.lock()) view->updateMenuBackground();
    };
    // Both flags are watched because the squared background has to last from the opening of a menu
    // to the end of its closing.
    for (const char* key : {"drawMenuIsOpen", "drawMenuIsClosing"})
        observers_.push_back(ns::observeKeyPath(drawingToolButton_, key, 0, menuChanged));
    for (const char* key : {"panMoveMenuIsClosing", "panMoveMenuIsOpen"})
        observers_.push_back(ns::observeKeyPath(panMoveButton_, key, 0, menuChanged));
    observers_.push_back(NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto view = weak.lock()) view->navNotification(notification);
        }));

    setBackgroundColor(cg::Color::gray(0, 0));

    // The side is read once here, so the images and the mirrored frames set below belong to the
    // position at waking.
    const bool right = isRight();
    undoRedoButton_->positionUndoRedo(right ? 1 : 0);
    undoRedoButton_->updateUndoStatus(false);
    panMoveButton_->positionPanMove(right ? 1 : 0);

    if (right) {
        setButtonImage(eraseButton_, "btn_eraser_selected_right.png", ui::ControlStateSelected);
        setButtonImage(closeNavButton_, "btn_nav_hide_right.png", ui::ControlStateNormal);
        setButtonImage(closeNavButton_, "btn_nav_hide_highlighted_right.png", ui::ControlStateHighlighted);
        setButtonImage(openNavButton_, "btn_nav_show_right.png", ui::ControlStateNormal);
        setButtonImage(openNavButton_, "btn_nav_show_highlighted_right.png", ui::ControlStateHighlighted);
        cg::Rect open = openNavButton_->frame();
        // Mirrors the tab within the container. With a container 100 wide and a tab from 10 to 30,
        // the new x is 100 - 30 = 70, which leaves the same gap of 10 on the right.
        open.origin.x = navContainer_->frame().width() - open.maxX();
        openNavButton_->setFrame(open);
        if (!isPad_) {
            setMenuBackgroundImage("toolbar_bg_right.png");
            setButtonImage(eraseButton_, "btn_eraser_right.png", ui::ControlStateNormal);
            setButtonImage(layersButton_, "btn_layers_right.png", ui::ControlStateNormal);
            setButtonImage(layersButton_, "btn_layers_highlighted_right.png", ui::ControlStateHighlighted);
            // On the phone the buttons trade places in pairs. Each takes the other's whole frame,
            // size included.
            exchangeFrames(*drawingToolButton_, *panMoveButton_);
            exchangeFrames(*eraseButton_, *undoRedoButton_);
            exchangeFrames(*layersButton_, *closeNavButton_);
        }
    }
    // Comes last, as it creates the flyouts, which are placed by the undo and redo control's frame
    // and by the container.
    toolSelectedChange(true);
}

// The scale is fitted before the frame is read, because a view's frame includes its transform.
// With a height of 768, an offset of 44 and a column 600 high, y is 44 + round(124 * 0.5) = 106.
// The final call sets x for the current state without animating.
void NavMainView::positionNavWithVerticalOffset(const cg::Rect& bounds, float verticalOffset) {
    parentBounds_ = bounds;
    setFrame({frame().origin, bounds.size});
    fitColumnToHeight(bounds.height() - verticalOffset);
    cg::Rect container = navContainer_->frame();
    container.origin.y = verticalOffset + std::round((bounds.height() - verticalOffset - container.height()) * 0.5);
    navContainer_->setFrame(container);
    showMainNavAnimated(mainNavViewState_, false);
}

void NavMainView::fitColumnToHeight(double available) {
    // The column keeps its designed layout and is drawn smaller as a whole, so that every button, the
    // flyout between them and its captions stay on the bar's dark ground in a window lower than the column.
    const double designed = navContainer_->bounds().height();
    // The bounds ignore the transform, so repeated calls do not compound the scale. A column
    // designed 800 high with 600.5 available gets 600 / 800 = 0.75; with 1000 available it stays
    // at 1. A height of zero or less on either side also gives 1.
    columnScale_ = designed > 0 && available > 0 ? std::min(1.0, std::floor(available) / designed) : 1.0;
    const cg::Point center = navContainer_->center();
    navContainer_->setTransform(columnTransform());
    // Putting the centre back makes the column shrink around its middle.
    navContainer_->setCenter(center);
}

cg::AffineTransform NavMainView::columnTransform() const {
    return columnScale_ == 1 ? cg::AffineTransform::identity() : cg::AffineTransform::makeScale(columnScale_, columnScale_);
}

// The bounds are in the column's own unscaled units, so the scale has to be applied to get the
// width on screen.
double NavMainView::barWidth() const { return menuBackground_->bounds().width() * columnScale_; }

// Works out where the container must stand for the state, then either jumps there or slides. The
// frames of the background and the tab are in container units, hence the factor s on them.
void NavMainView::showMainNavAnimatedDelay(int state, bool animated, double delay) {
    const bool right = isRight();
    const double toolbarWidth = bounds().width();
    // On screen a compacted column is smaller by its scale; the background lies centred in the container, so
    // its edge is the inset of the layout rules.
    const double s = columnScale_;
    const cg::Rect ground = menuBackground_->frame();
    cg::Rect target = navContainer_->frame();
    if (state == kOpen) {
        closeNavButton_->setHidden(false);
        openNavButton_->setHidden(true);
        // Puts the outer edge of the background on the window's edge. On the right, with a toolbar
        // 1024 wide, a background ending at 100 and a scale of 0.75, x is 1024 - 75 = 949.
        target.origin.x = right ? toolbarWidth - ground.maxX() * s : -ground.minX() * s;
    } else {
        const cg::Rect tab = openNavButton_->frame();
        // A compacted column's tab is kept whole points inside the window's edge.
        target.origin.x = right ? std::floor(toolbarWidth - tab.maxX() * s) : std::ceil(-tab.minX() * s);
    }
    // Without animation the tab's visibility is settled at once, as no completion will do it.
    if (!animated) {
        if (state == kCollapsed) openNavButton_->setHidden(false);
        if (state == kHidden) openNavButton_->setHidden(true);
        navContainer_->setTransform(columnTransform());
        navContainer_->setFrame(target);
        updatePanelAnchors(state != kCollapsed);
        mainNavViewState_ = state;
        return;
    }
    // The state is recorded before the slide starts, so mainNavViewState already reports the
    // target while the bar is moving.
    mainNavViewState_ = state;
    std::weak_ptr<NavMainView> weak = std::static_pointer_cast<NavMainView>(shared_from_this());
    // The movement block captures locals by reference and so must run before this call returns.
    // The completion runs later, hence its copies and the weak pointer.
    ui::View::animateWithDuration(
        state == kCollapsed ? kCollapseDuration : kOpenDuration, delay, 0,
        [&] {
            navContainer_->setTransform(columnTransform());
            navContainer_->setFrame(target);
            updatePanelAnchors(state == kOpen);
        },
        [weak, state, right](bool) {
            auto view = weak.lock();
            if (!view) return;
            const ui::ButtonPtr& tab = view->openNavButton_;
            if (state == kHidden) tab->setHidden(true);
            if (state != kCollapsed) return;
            // The tab comes out of the screen edge after the bar has gone.
            const cg::Rect place = tab->frame();
            // The tab starts one width further out and then slides back. On the left, a tab at 10
            // that is 30 wide starts at -20 and ends at 10.
            tab->setFrame(place.offsetBy(right ? place.width() : -place.width(), 0));
            tab->setHidden(false);
            ui::View::animateWithDuration(kTabSlideDuration, [&] { tab->setFrame(place); });
        });
}

// Also used ahead of collapsing the bar: closeNav and openNav both send this broadcast, which
// excludes no panel, before the bar moves.
void NavMainView::willBeShown() {
    undoRedoButton_->updateUndoStatus(true);
    hideAllPanelsExcept(nullptr);
}

// The flyouts are checked because they do not exist until the first one is shown.
void NavMainView::cancelTimers() {
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this());
    drawingToolButton_->cancelTimers();
    undoRedoButton_->cancelTimers();
    if (navSettingsBrush_) navSettingsBrush_->cancelTimers();
    if (navSettingsEraser_) navSettingsEraser_->cancelTimers();
    if (navSettingsPaintBucket_) navSettingsPaintBucket_->cancelTimers();
}

// The layers panel is null until it is first opened, while the drawing-tool button is an outlet
// and is expected to be there.
void NavMainView::willAnimateRotation() {
    if (layersSettings_) layersSettings_->willAnimateRotation();
    drawingToolButton_->willAnimateRotation();
}

void NavMainView::didAnimateRotation() {
    if (layersSettings_) layersSettings_->didAnimateRotation();
    drawingToolButton_->didAnimateRotation();
}

void NavMainView::closeNav() {
    willBeShown();
    showMainNavAnimated(kCollapsed, true);
}

void NavMainView::openNav() {
    willBeShown();
    showMainNavAnimated(kOpen, true);
}

void NavMainView::navButtonAction(const ui::ViewPtr& sender) {
    auto button = std::dynamic_pointer_cast<ui::Button>(sender);
    if (!button) return;
    // Read before the broadcast, so the state at the moment of the tap decides, whatever the
    // panels' reactions do to the button. A tap on a selected layers button therefore only sends
    // the hide-all.
    const bool wasSelected = button->isSelected();
    hideAllPanelsExcept(nullptr);
    // The eraser's selected look is not set here; toolSelectedChange takes it from the model.
    if (button == eraseButton_) ToolSelectedCommand::performWithToolSelected(kEraser);
    else if (button == layersButton_ && !wasSelected) navNotifyKey(std::string(NavNotification::kShow), NavNotification::kLayersPanelUI);
}

// A tool without a flyout leaves the previous flyout in place. Only at waking, when there is none
// yet, is the last painting tool's flyout shown instead.
void NavMainView::toolSelectedChange(bool initial) {
    auto data = tool_settings::appData();
    if (!data) return;
    const std::string tool = data->toolSelected();
    eraseButton_->setSelected(tool == kEraser);
    if (data->isBrushToolSelected() || tool == kEraser || tool == kPaintBucket) showSettingsNavAnimated(tool, !initial);
    else if (initial) showSettingsNavAnimated(data->lastPaintingToolSelected(), false);
}

// Also null for a painting tool as long as the flyouts have not been created.
ui::ViewPtr NavMainView::flyoutForTool(const std::string& tool) const {
    if (AppData::isBrushTool(tool)) return navSettingsBrush_;
    if (tool == kEraser) return navSettingsEraser_;
    if (tool == kPaintBucket) return navSettingsPaintBucket_;
    return nullptr;
}

// Only x is changed; y and the size stay as they are. A flyout 60 wide in a container 100 wide
// shows at 20. With a background 90 wide it is put away at -70 on the left or at 110 on the right,
// towards the outer edge.
cg::Rect NavMainView::calculateFrameShow(const ui::View& flyout, bool show) const {
    cg::Rect f = flyout.frame();
    const double w = menuBackground_->frame().width();
    f.origin.x = std::round((navContainer_->bounds().width() - f.width()) * 0.5);
    if (!show) f.origin.x += isRight() ? w : -w;
    return f;
}

void NavMainView::showSettingsForTool(bool show, const std::string& tool) {
    auto flyout = flyoutForTool(tool);
    // On the very first showing the old tool is the empty string, which has no flyout to put away.
    if (!flyout) return;
    flyout->setFrame(calculateFrameShow(*flyout, show));
    flyout->setAlpha(show ? 1 : 0);
}

// Makes all three flyouts together, so a check on the brush flyout alone tells whether they exist.
// They start put away and transparent, ready for showSettingsForTool.
void NavMainView::createSettingsFlyouts() {
    const int side = isRight() ? 1 : 0;
    const float w = static_cast<float>(menuBackground_->frame().width());
    const float sketchWidth = static_cast<float>(parentBounds_.width());
    navSettingsBrush_ = NavSettingsBrush::createNavSettingsBrush();
    navSettingsEraser_ = NavSettingsEraser::createNavSettingsEraser();
    navSettingsPaintBucket_ = NavSettingsPaintBucket::createNavSettingsPaintBucket();
    navContainer_->addSubview(navSettingsBrush_);
    navContainer_->addSubview(navSettingsEraser_);
    navContainer_->addSubview(navSettingsPaintBucket_);
    navSettingsBrush_->positionSettingsBrushToolbarSizeSketchWidthVerticalOffset(
        side, {w, navContainer_->bounds().height()}, sketchWidth, kFlyoutVerticalOffset);
    navSettingsEraser_->positionSettingsEraserToolbarWidthSketchWidth(side, w, sketchWidth);
    navSettingsPaintBucket_->positionSettingsPaintBucketToolbarWidth(side, w);
    // With the undo and redo control ending at 300, the flyouts start at 300 + 1 - 36 = 265, which
    // is 35 points above its bottom edge.
    const double y = undoRedoButton_->frame().maxY() + 1 - kFlyoutVerticalOffset;
    for (const ui::ViewPtr& flyout : {ui::ViewPtr(navSettingsBrush_), ui::ViewPtr(navSettingsEraser_),
                                      ui::ViewPtr(navSettingsPaintBucket_)}) {
        cg::Rect f = calculateFrameShow(*flyout, false);
        f.origin.y = y;
        flyout->setFrame(f);
        flyout->setAlpha(0);
    }
    // The column's buttons stay above the flyouts: a flyout's top reaches up behind the undo and redo
    // control.
    for (const ui::ViewPtr& button :
         {ui::ViewPtr(drawingToolButton_), ui::ViewPtr(eraseButton_), ui::ViewPtr(layersButton_), ui::ViewPtr(undoRedoButton_),
          ui::ViewPtr(panMoveButton_), ui::ViewPtr(closeNavButton_), ui::ViewPtr(openNavButton_)})
        navContainer_->bringSubviewToFront(button.get());
    auto self = std::static_pointer_cast<NavMainView>(shared_from_this());
    navSettingsBrush_->setColorPickerSliderDelegate(self);
    navSettingsPaintBucket_->setColorPickerSliderDelegate(self);
}

// The brush tools share one flyout, so going from one brush to another puts the same view away and
// brings it back. The brush flyout's updates are paused before it leaves and resumed just before
// it returns.
void NavMainView::showSettingsNavAnimated(const std::string& tool, bool animated) {
    if (tool == currentToolSettings_) return;
    if (!navSettingsBrush_) createSettingsFlyouts();
    if (AppData::isBrushTool(currentToolSettings_)) navSettingsBrush_->pauseUpdates();
    const std::string old = currentToolSettings_;
    if (!animated) {
        // The old flyout has to be put away first: between two brush tools it is the same view,
        // and the reverse order would leave it hidden.
        showSettingsForTool(false, old);
        currentToolSettings_ = tool;
        if (AppData::isBrushTool(tool)) navSettingsBrush_->resumeUpdates();
        showSettingsForTool(true, tool);
        return;
    }
    currentToolSettings_ = tool;
    // The second slide follows the first, and only for the newest request.
    std::weak_ptr<NavMainView> weak = std::static_pointer_cast<NavMainView>(shared_from_this());
    ui::View::animateWithDuration(
        kFlyoutSlideDuration, [&] { showSettingsForTool(false, old); },
        [weak, tool](bool finished) {
            auto view = weak.lock();
            // If the eraser and then the bucket are chosen within one slide, the eraser's
            // completion finds the bucket as the current tool and stops, and only the bucket's
            // flyout comes in.
            if (!view || !finished || view->currentToolSettings_ != tool) return;
            if (AppData::isBrushTool(tool)) view->navSettingsBrush_->resumeUpdates();
            ui::View::animateWithDuration(kFlyoutSlideDuration, [&] { view->showSettingsForTool(true, tool); });
        });
}

// Decides which panel survives the start of an edit. While a merge is pending, no broadcast is
// sent unless one of the first two cases applies. The end of an edit closes nothing and only
// enables the opacity slider again, as does having no open page.
void NavMainView::editInProgressChange() {
    auto state = tool_settings::openPageEditState();
    const bool inProgress = state && state->editInProgress();
    if (inProgress) {
        if (tool_settings::selectedTool() == kMove) {
            hideAllPanelsExcept(NavNotification::kLayersPanelUI);
        } else if (layersSettings_ && layersSettings_->delayClosing()) {
            // The request to delay closing counts once: it is cleared as it is honoured, so the
            // next edit follows the ordinary rule.
            layersSettings_->setDelayClosing(false);
            hideAllPanelsExcept(NavNotification::kLayersPanelUI);
        } else if (state->editMode() != PageEditState::kEditModeMergePending) {
            hideAllPanelsExcept(NavNotification::kBrushSliders);
        }
    }
    if (navSettingsBrush_) navSettingsBrush_->opacitySliderEnabled(!inProgress);
}

// Reacts only when a transformation begins; the change back to false returns early.
void NavMainView::viewBeingTransformedChange() {
    auto state = tool_settings::openPageEditState();
    if (!state || !state->viewBeingTransformed()) return;
    hideAllPanelsExcept(tool_settings::selectedTool() == kEyedropper ? NavNotification::kEyedropper : NavNotification::kBrushSliders);
}

// The pad keeps its one background. On the phone, a right-hand bar with an open menu gets
// toolbar_bg_right_squared~iphone.png, and the plain image returns once neither menu is open or
// closing.
void NavMainView::updateMenuBackground() {
    if (isPad_) return;
    const bool squared = drawingToolButton_->drawMenuIsOpen() || drawingToolButton_->drawMenuIsClosing() ||
                         panMoveButton_->panMoveMenuIsOpen() || panMoveButton_->panMoveMenuIsClosing();
    setMenuBackgroundImage(std::string("toolbar_bg_") + (isRight() ? "right" : "left") + (squared ? "_squared" : "") +
                           "~iphone.png");
}


// The toolbar view is as large as the bounds it is given, far beyond its buttons. Returning null
// for a hit on the view itself lets such touches go on to the views behind it, while hits on its
// subviews are kept.
ui::ViewPtr NavMainView::hitTest(cg::Point point, ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}
