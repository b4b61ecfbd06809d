/*
 * Runs the drawing screen's header: it wakes from the interface file, lays itself out, slides in
 * and out, and turns taps and model changes into calls on the delegate, the undo and redo commands
 * or its own refresh methods. setOutlets has to come before awakeFromNib, which builds the cover
 * button, sets the starting state and registers the observers last. From then on undo counts,
 * stylus state and panel broadcasts arrive through those observers, whose callbacks hold the
 * header weakly. Taps on full screen and share pass two gates: no slide in progress, and an open
 * title edit that commits.
 */
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"

#include <algorithm>

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/screen.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

// --- The stylus button ---------------------------------------------------------------------------------

NavStylusButton::NavStylusButton(const cg::Rect& frame) : KPXButton(frame) {
    // Makes the state readable by name, which the header's "stylusButton.selected" key path needs
    // for its last step.
    declareProperty("selected", [this] { return ns::Variant(isSelected()); });
}

void NavStylusButton::setSelected(bool selected) {
    // The base setter runs inside the announcement, so observers of "selected" hear of the change;
    // calling KPXButton::setSelected directly would skip them and leave the button's animation as
    // it was.
    changeValueForKey("selected", [&] { KPXButton::setSelected(selected); });
}

// --- Creation ------------------------------------------------------------------------------------------

NavSketchHeaderView::NavSketchHeaderView(const cg::Rect& frame) : INavSketchHeaderView(frame) {
    declareProperty("stylusButton", [this] { return ns::Variant(ns::ObjectPtr(outlets_.stylusButton)); });
}

NavSketchHeaderView::~NavSketchHeaderView() { removeObservers(); }

std::shared_ptr<NavSketchHeaderView> NavSketchHeaderView::selfPtr() {
    // shared_from_this works only once a shared_ptr owns the header, so this must not be called
    // from the constructor; that is why the delegate, selector and observers are set up in
    // awakeFromNib.
    return std::static_pointer_cast<NavSketchHeaderView>(shared_from_this());
}

std::shared_ptr<NavSketchHeaderView> NavSketchHeaderView::createNavSketchHeaderView() {
    // Only the pad's file is looked up: if it is known, registration is taken as done for the
    // phone's too. The cast below gives null when the loaded root view is not this class.
    if (!kpx::UIViewHasNib(std::string(kInterfaceFile) + "~ipad")) registerInterfaceFiles();
    return std::dynamic_pointer_cast<NavSketchHeaderView>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void NavSketchHeaderView::installInDrawingScreen() {
    SketchScreenParts::makeHeader = [] {
        return std::static_pointer_cast<INavSketchHeaderView>(createNavSketchHeaderView());
    };
}

void NavSketchHeaderView::setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }

void NavSketchHeaderView::awakeFromNib() {
    isPad_ = KPXViewConstants::layoutType() == 1;
    wantToGoBack_ = false;
    fullScreenAnimationInProgress_ = false;
    // Taken before positionButtons runs below, because that may move the share button into the
    // stylus button's place and the original frame would then be lost.
    initialShareButonFrame_ = outlets_.shareButton->frame();

    // The desktop has no on-screen keyboard, so there is no Done key to choose; Return ends the edit.
    outlets_.sketchTitle->setAdjustsFontSizeToFitWidth(false);
    outlets_.sketchTitleEdit->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(selfPtr()));
    refreshSketchTitle();
    initializeCoverButton();

    std::weak_ptr<NavSketchHeaderView> weak = selfPtr();
    registerSelector("styleMenuWillClose", [weak] {
        if (auto header = weak.lock()) header->styleMenuWillClose();
    });
    initializeSliders();
    isAnimatingStylusIcon_ = false;

    updateUndoRedoButtons();
    positionButtons();
    // Last, so that a reaction finds the outlets, sliders and cover button ready.
    addObservers();
}

void NavSketchHeaderView::initializeCoverButton() {
    const cg::Rect app = ui::Screen::mainScreen()->applicationFrame();
    // A square on the longer side covers the screen in both orientations: 1024 by 768 gives 1024
    // by 1024, so a rotation during a title edit leaves no uncovered edge.
    const cg::Float side = std::max(app.width(), app.height());
    coverButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    coverButton_->setFrame({0, 0, side, side});
    std::weak_ptr<NavSketchHeaderView> weak = selfPtr();
    coverButton_->addAction(
        [weak](ui::Control&) {
            if (auto header = weak.lock()) header->didTapCoverButton();
        },
        ui::ControlEventTouchUpInside);
}

std::string NavSketchHeaderView::documentName() {
    auto model = Model::instance();
    // A missing model, no open document or a document of another class all end in an empty name
    // rather than a failure.
    auto document = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    return document ? document->name() : std::string();
}

void NavSketchHeaderView::refreshSketchTitle() {
    // Both the label and the hidden field take the document's own name, so after a rename that
    // failed or was left blank the typed text is dropped and the real name returns.
    const std::string name = documentName();
    outlets_.sketchTitle->setText(name);
    outlets_.sketchTitleEdit->setText(name);
}

// --- Layout --------------------------------------------------------------------------------------------

void NavSketchHeaderView::positionButtons() {
    auto model = Model::instance();
    const bool nonProduction = model && model->appData() && model->appData()->enableNonProductionStyli();
    const bool shown = nonProduction || STYStylusManager::areActiveStyliSupported();
    outlets_.stylusButton->setHidden(!shown);
    // Without a stylus button the share button takes over its place. Both frames are absolute, so
    // running this again on each Bluetooth change does not make the button drift.
    outlets_.shareButton->setFrame(shown ? initialShareButonFrame_ : outlets_.stylusButton->frame());
    updateStylusComponents();
}

void NavSketchHeaderView::positionNav(const cg::Rect& bounds) {
    parentBounds_ = bounds;
    const cg::Rect f = frame();
    // Only the width follows the parent; origin and height stay. This comes before
    // positionFullScreenButtons, which reads the new bounds to size its strip.
    setFrame({f.origin, {bounds.width(), f.height()}});
    if (!isPad_) positionIPhoneHeader();
    positionFullScreenButtons();
    shareLayoutDidChange();
}

void NavSketchHeaderView::positionIPhoneHeader() {
    auto& o = outlets_;
    // The back button moves first because its new right edge sets the widths of the edit field and
    // the title below.
    cg::Rect back = o.backButton->frame();
    back.origin.x -= 6;
    o.backButton->setFrame(back);

    cg::Rect edit = o.sketchTitleEdit->frame();
    edit.origin.x -= 17;
    edit.size.width = o.fullScreenButton->frame().minX() - back.maxX();
    o.sketchTitleEdit->setFrame(edit);

    // The title stops 5 points short of the share button: with the back button ending at 50 and
    // the share button starting at 200, it is 145 wide.
    const cg::Float titleWidth = o.shareButton->frame().minX() - back.maxX() - 5;
    for (const ui::ViewPtr& v : {ui::ViewPtr(o.editTitleButton), ui::ViewPtr(o.sketchTitle)}) {
        cg::Rect r = v->frame();
        r.origin.x -= 17;
        r.size.width = titleWidth;
        v->setFrame(r);
    }
}

void NavSketchHeaderView::positionFullScreenButtons() {
    auto& o = outlets_;
    cg::Rect strip = o.fullScreenButtonContainer->frame();
    strip.size.width = bounds().width();
    o.fullScreenButtonContainer->setFrame(strip);
    if (!isPad_) {
        auto place = [](const ui::ButtonPtr& b, cg::Float x) {
            cg::Rect r = b->frame();
            r.origin.x = x;
            r.size.width = 54;
            b->setFrame(r);
        };
        // At 54 wide, undo covers 1 to 55 and redo 59 to 113, which leaves a gap of 4 between
        // them.
        place(o.fullScreenUndoButton, 1);
        place(o.fullScreenRedoButton, 59);
        cg::Rect restore = o.restoreButton->frame();
        restore.size.width = 54;
        o.restoreButton->setFrame(restore);
    }
    cg::Rect restore = o.restoreButton->frame();
    // Right-aligned from the width, so the phone's width of 54 has to be set first. On a strip 320
    // wide the phone's button starts at 320 - 54 - 1 = 265.
    restore.origin.x = strip.width() - restore.width() - (isPad_ ? 2 : 1);
    o.restoreButton->setFrame(restore);
}

ui::ViewPtr NavSketchHeaderView::hitTest(cg::Point point, ui::Event* event) {
    auto hit = INavSketchHeaderView::hitTest(point, event);
    const auto& strip = outlets_.fullScreenButtonContainer;
    // A miss, or a hit on a real control, is passed on unchanged; only a touch on the strip's own
    // background needs the decision below.
    if (!hit || hit != strip) return hit;
    // A disabled undo or redo button takes no touch itself; the strip keeps it from drawing a stroke.
    const cg::Point p = strip->convertPointFromView(point, this);
    if (outlets_.fullScreenUndoButton->frame().contains(p) || outlets_.fullScreenRedoButton->frame().contains(p))
        return std::static_pointer_cast<ui::View>(shared_from_this());
    // Elsewhere on the strip the header declines the touch, so it can reach the views underneath.
    return nullptr;
}

// --- Showing and hiding --------------------------------------------------------------------------------

void NavSketchHeaderView::showSketchHeaderViewAnimatedDelay(int mode, bool animated, float delay) {
    fullScreenAnimationInProgress_ = animated;
    // The strip appears before the bar starts to slide, so its buttons are already there while the
    // bar leaves. On the way back it stays until finish hides it.
    if (mode == kModeFullScreen) outlets_.fullScreenButtonContainer->setHidden(false);
    const ui::ViewPtr bar = outlets_.headerToolbar;
    auto change = [bar, mode] {
        cg::Rect f = bar->frame();
        // Any mode but shown parks the bar just above the top edge: a bar 44 high goes to y = -44.
        // Hidden and full screen differ only in the strip.
        f.origin.y = mode == kModeShown ? 0 : -f.height();
        // The transform is cleared first, since a frame is only meaningful on a view without one.
        bar->setTransform(cg::AffineTransform::identity());
        bar->setFrame(f);
    };
    std::weak_ptr<NavSketchHeaderView> weak = selfPtr();
    // The completion flag is ignored, so an interrupted slide also clears
    // fullScreenAnimationInProgress_; otherwise full screen, restore and share would stay blocked.
    // navHeaderVisible_ keeps its old value until this runs.
    auto finish = [weak, mode](bool) {
        auto header = weak.lock();
        if (!header) return;
        header->fullScreenAnimationInProgress_ = false;
        header->navHeaderVisible_ = mode == kModeShown;
        header->outlets_.fullScreenButtonContainer->setHidden(mode != kModeFullScreen);
    };
    if (!animated) {
        change();
        finish(true);
        return;
    }
    ui::View::animateWithDuration(mode == kModeShown ? kShowDuration : kHideDuration, delay, 0, change, finish);
}

void NavSketchHeaderView::didRotate() { shareDidRotate(); }

// --- Full screen ---------------------------------------------------------------------------------------

void NavSketchHeaderView::didTapFullScreenButton() {
    // A duplicate name keeps the edit open and cancels the tap. The commit comes before the
    // animation check, so the title is renamed even when the tap is then ignored.
    if (isEditingTitle() && !commitSketchEditTitleRenameWithNewName(outlets_.sketchTitleEdit->text())) return;
    if (fullScreenAnimationInProgress_ || sharePopoverShowing_) return;
    if (auto delegate = navBarDelegate()) delegate->showFullScreen(true);
}

void NavSketchHeaderView::didTapRestoreButton() {
    if (fullScreenAnimationInProgress_) return;
    if (auto delegate = navBarDelegate()) delegate->showFullScreen(false);
}

void NavSketchHeaderView::didTapFullScreenUndoButton() { UndoDrawingCommand::perform(); }

void NavSketchHeaderView::didTapFullScreenRedoButton() { RedoDrawingCommand::perform(); }

void NavSketchHeaderView::updateUndoRedoButtons() {
    auto state = tool_settings::openPageEditState();
    // With no page open there is no edit state, and both buttons are disabled.
    outlets_.fullScreenUndoButton->setEnabled(state && state->undoCount() > 0);
    outlets_.fullScreenRedoButton->setEnabled(state && state->redoCount() > 0);
}

// --- Share button --------------------------------------------------------------------------------------

void NavSketchHeaderView::didTapShareButton() {
    // Checked before the title here, so a tap during a slide leaves an open edit untouched.
    if (fullScreenAnimationInProgress_) return;
    if (isEditingTitle() && !commitSketchEditTitleRenameWithNewName(outlets_.sketchTitleEdit->text())) return;
    if (!navHeaderVisible_) return;
    openShareDialogFromShareButton();
}

// --- Observations --------------------------------------------------------------------------------------

void NavSketchHeaderView::addObservers() {
    // A second call would register every reaction twice, so the flag lets only the first through
    // until removeObservers resets it.
    if (observing_) return;
    std::weak_ptr<NavSketchHeaderView> weak = selfPtr();
    auto on = [weak](void (NavSketchHeaderView::*reaction)()) {
        return [weak, reaction] {
            if (auto header = weak.lock()) (header.get()->*reaction)();
        };
    };
    auto onChange = [&on](void (NavSketchHeaderView::*reaction)()) {
        // The inner callback is copied into the returned one, so nothing stored refers to the
        // local helper after this method returns.
        return [call = on(reaction)](const ns::KeyValueChange&) { call(); };
    };
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.undoCount",
                                                     on(&NavSketchHeaderView::updateUndoRedoButtons)));
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.redoCount",
                                                     on(&NavSketchHeaderView::updateUndoRedoButtons)));
    observers_.push_back(tool_settings::observeModel("instance.appData.isStylusPressureIndicatorEnabled",
                                                     on(&NavSketchHeaderView::updateStylusComponents)));
    const auto stylus = STYStylusManager::classObject();
    const struct {
        const char* keyPath;
        void (NavSketchHeaderView::*reaction)();
    } stylusKeys[] = {
        {"instance.pressureStylusState", &NavSketchHeaderView::updateStylusComponents},
        {"instance.activeStylus.pressure", &NavSketchHeaderView::updatePressureIndicator},
        {"instance.activeStylus.idlePressure", &NavSketchHeaderView::updateIdlePressureIndicator},
        {"instance.activeStylus.maxPressure", &NavSketchHeaderView::updateMaxPressureIndicator},
        {"instance.bluetoothState", &NavSketchHeaderView::positionButtons},
    };
    // Each row pairs a key path with its reaction. A Bluetooth change goes to positionButtons
    // because it can alter whether the stylus button is shown at all.
    for (const auto& key : stylusKeys) observers_.push_back(ns::observeKeyPath(stylus, key.keyPath, 0, onChange(key.reaction)));
    observers_.push_back(
        ns::observeKeyPath(shared_from_this(), "stylusButton.selected", 0, onChange(&NavSketchHeaderView::updateStylusButtonAnimation)));
    observers_.push_back(NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto header = weak.lock()) header->navNotification(notification);
        }));
    observing_ = true;
}

void NavSketchHeaderView::removeObservers() {
    if (!observing_) return;
    observers_.clear();
    observing_ = false;
}

void NavSketchHeaderView::navNotification(const ns::Notification& notification) {
    if (NavNotification::isHideAll(notification)) {
        // A broadcast can spare one panel by naming it, so the share panel and the stylus menu are
        // tested separately.
        if (!NavNotification::excludes(notification, NavNotification::kSharePanel)) hideSharePanelsForBroadcast();
        // A menu never made is not open.
        if (stylusMenuView_ && !NavNotification::excludes(notification, NavNotification::kStylusPanel))
            showStylusMenuAnimated(false, true);
    }
    // Runs for every notification of this name, not just hide-all. The result is not needed: a
    // duplicate name simply leaves the field open.
    if (isEditingTitle()) commitSketchEditTitleRenameWithNewName(outlets_.sketchTitleEdit->text());
}
