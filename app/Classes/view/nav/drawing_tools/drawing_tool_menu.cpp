/*
 * Runs the strip of five tool tiles that slides out beside the toolbar, four brush slots and a
 * paint bucket. Touching a tile issues a command that changes the model, and observers on the
 * model bring selection, colours and icons back to the tiles, so the model decides what is lit.
 * Lifting the finger or a time-out closes the strip, while a long press on a brush tile opens a
 * popover for its type. The countdown is suspended for the popover and started again when it is
 * dismissed.
 */
#include "app/Classes/view/nav/drawing_tools/drawing_tool_menu.h"

#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/gesture_recognizers.h"

namespace {

// The same name registers the selector, schedules it and cancels it; a mismatch would leave a
// countdown that cannot be stopped.
const char* const kTimeoutSelector = "timeoutPopOut";

// The order is the slot index used throughout: 0 to 3 are brushes and 4 is the bucket. The tile
// array, the settings lookups and the loops that stop at 4 all depend on it.
const std::string* const kTools[5] = {&kBrush1, &kBrush2, &kBrush3, &kBrush4, &kPaintBucket};

// Five tiles wide, 5 * 100 = 500 or 5 * 41 = 205, so it has to change together with the tile size
// set in the constructor.
cg::Size stripSize(bool pad) { return pad ? cg::Size{500, 60} : cg::Size{205, 41}; }

// Covers the brush slots only; the bucket's index 4 gives null.
StrokeSettingsDataPtr slotSettings(const AppData& data, int index) {
    switch (index) {
        case 0: return data.brush1Settings();
        case 1: return data.brush2Settings();
        case 2: return data.brush3Settings();
        case 3: return data.brush4Settings();
    }
    return nullptr;
}

// A null result is passed on to the tile, which then paints no swatch.
KPXColorValuePtr tileColor(const AppData& data, int index) {
    if (index < 4) {
        auto settings = slotSettings(data, index);
        return settings ? settings->color() : nullptr;
    }
    auto bucket = data.paintBucketSettings();
    return bucket ? bucket->color() : nullptr;
}

std::string slotType(const AppData& data, int index) {
    auto settings = slotSettings(data, index);
    return settings ? settings->brushType() : std::string();
}

}  // namespace

// Set-up is a second step because it needs shared_from_this, which works only once a shared
// pointer owns the menu.
std::shared_ptr<DrawingToolMenu> DrawingToolMenu::createDrawingToolMenu() {
    const cg::Size size = stripSize(KPXViewConstants::layoutType() == 1);
    auto menu = std::make_shared<DrawingToolMenu>(cg::Rect{0, 0, size.width, size.height});
    menu->finishSetUp();
    return menu;
}

DrawingToolMenu::DrawingToolMenu(const cg::Rect& frame) : ui::View(frame) {
    isPad_ = KPXViewConstants::layoutType() == 1;
    auto data = tool_settings::appData();
    // Without a model the strip assumes the left side.
    isToolbarPositionLeft_ = !data || data->toolbarPosition() == 0;
    buttonSize_ = isPad_ ? cg::Size{100, 60} : cg::Size{41, 41};
    popoverOffset_ = 0;
    registerSelector(kTimeoutSelector, [this] { timeoutPopOut(); });
}

DrawingToolMenu::~DrawingToolMenu() { removeObservers(); }

std::shared_ptr<DrawingToolMenu> DrawingToolMenu::self() {
    return std::static_pointer_cast<DrawingToolMenu>(shared_from_this());
}

// The tiles must exist before the observers are added, since the update methods they call use the
// tiles without a null check.
void DrawingToolMenu::finishSetUp() {
    toolSelectionMenuController_ = DrawingToolMenuSelectionMenu::createDrawingToolSelectionMenu();
    toolSelectionMenuController_->setDelegate(std::static_pointer_cast<DrawingToolSelectionMenuDelegate>(self()));
    createSlideOutMenu();
    addObservers();
}

void DrawingToolMenu::createSlideOutMenu() {
    backgroundView_ = ui::View::make({0, 0, bounds().width(), bounds().height()});
    backgroundView_->setBackgroundColor(cg::Color::clear());
    createButtons();
    addSubview(backgroundView_);
    // Also gives the new tiles their first background, as they are created clear.
    setToolSelected();
}

void DrawingToolMenu::createButtons() {
    auto data = tool_settings::appData();
    const cg::Float w = buttonSize_.width;
    // On the right the strip is mirrored so that slot 0 stays next to the toolbar. With 100-point
    // tiles in 500 points, slots 0 to 4 sit at 400, 300, 200, 100 and 0.
    const cg::Float x0 = isToolbarPositionLeft_ ? 0 : bounds().width() - w;
    const cg::Float step = isToolbarPositionLeft_ ? w : -w;
    for (int i = 0; i < 5; ++i) {
        // Slot 1 sits against the toolbar button on the pad; the phone leaves a gap that the divider marks.
        const bool divider = i > 0 || !isPad_;
        const std::string image = i < 4 ? getToolTypeImageName(data ? slotType(*data, i) : std::string())
                                        : std::string("icon_fill.png");
        tiles_[i] = createDrawingToolButton(x0 + i * step, backgroundView_, data ? tileColor(*data, i) : nullptr,
                                            divider, image, *kTools[i]);
    }
}

DrawingToolButtonPtr DrawingToolMenu::createDrawingToolButton(cg::Float x, const ui::ViewPtr& parent,
                                                              KPXColorValuePtr color, bool showBorder,
                                                              const std::string& imageName, const std::string& name) {
    auto tile = DrawingToolButton::make({x, 0, buttonSize_.width, buttonSize_.height}, isPad_, false);
    tile->setToolColor(std::move(color));
    tile->setIsToolbarPositionLeft(isToolbarPositionLeft_);
    tile->setIconName(imageName);
    tile->setShowBorder(showBorder);
    // The actions hold the menu weakly: the menu owns the tile, which owns the button and its
    // actions, so a strong pointer would form a cycle that is never freed.
    std::weak_ptr<DrawingToolMenu> weak = self();
    const auto& button = tile->button();
    button->addAction(
        [weak](ui::Control& sender) {
            if (auto menu = weak.lock()) {
                // A touch restarts the countdown, so the strip does not slide away under a finger
                // that has just gone down.
                menu->resetTimer();
                menu->drawButtonDown(static_cast<ui::Button&>(sender));
            }
        },
        ui::ControlEventTouchDown);
    button->addAction(
        [weak](ui::Control& sender) {
            if (auto menu = weak.lock()) menu->drawButtonUp(static_cast<ui::Button&>(sender));
        },
        ui::ControlEventTouchUpInside);
    // The bucket has no brush type to choose, so it gets no long press.
    if (name != kPaintBucket) {
        auto press = std::make_shared<ui::LongPressGestureRecognizer>();
        press->addAction([weak](ui::GestureRecognizer& r) {
            if (auto menu = weak.lock()) menu->drawButtonLongPress(r);
        });
        button->addGestureRecognizer(press);
    }
    parent->addSubview(tile);
    return tile;
}

// The target is kept weakly and called after a close has completed; if it is gone by then, the
// call is skipped.
void DrawingToolMenu::setCloseTarget(std::weak_ptr<ns::Object> target, const ns::Selector& selector) {
    closeTarget_ = std::move(target);
    closeSelector_ = selector;
}

// Matches by the button's address. A null or foreign button gives an empty name.
std::string DrawingToolMenu::getButtonName(const ui::Button* button) const {
    for (int i = 0; i < 5; ++i) {
        if (button && tiles_[i] && tiles_[i]->button().get() == button) return *kTools[i];
    }
    return {};
}

DrawingToolButtonPtr DrawingToolMenu::getDrawingButton(const std::string& tool) const {
    for (int i = 0; i < 5; ++i) {
        if (tool == *kTools[i]) return tiles_[i];
    }
    return nullptr;
}

// An unknown or empty type gives an empty name, for which a tile loads no image.
std::string DrawingToolMenu::getToolTypeImageName(const std::string& type) {
    if (type == kBrushToolTypePencil) return "icon_pencil.png";
    if (type == kBrushToolTypeBrush) return "icon_brush.png";
    if (type == kBrushToolTypeMarker) return "icon_marker.png";
    if (type == kBrushToolTypePen) return "icon_pen.png";
    return "";
}

void DrawingToolMenu::addObservers() {
    std::weak_ptr<DrawingToolMenu> weak = self();
    // The stored callback captures only the weak pointer and the method; the raw this is used just
    // while registering.
    auto on = [this, weak](const std::string& keyPath, void (DrawingToolMenu::*method)()) {
        observers_.push_back(tool_settings::observeModel(keyPath, [weak, method] {
            if (auto menu = weak.lock()) ((*menu).*method)();
        }));
    };
    on("instance.appData.toolSelected", &DrawingToolMenu::setToolSelected);
    for (const char* slot : {"brush1Settings", "brush2Settings", "brush3Settings", "brush4Settings",
                             "paintBucketSettings"}) {
        on(std::string("instance.appData.") + slot + ".color", &DrawingToolMenu::updateBrushColors);
    }
    // The bucket is left out because its icon is fixed.
    for (const char* slot : {"brush1Settings", "brush2Settings", "brush3Settings", "brush4Settings"}) {
        on(std::string("instance.appData.") + slot + ".brushType", &DrawingToolMenu::updateToolButtonType);
    }
}

// Refreshes all five tiles whichever slot changed, since the observer does not say which one it
// was.
void DrawingToolMenu::updateBrushColors() {
    auto data = tool_settings::appData();
    for (int i = 0; i < 5; ++i) tiles_[i]->setToolColor(data ? tileColor(*data, i) : nullptr);
}

void DrawingToolMenu::updateToolButtonType() {
    auto data = tool_settings::appData();
    for (int i = 0; i < 4; ++i) tiles_[i]->setIconName(getToolTypeImageName(data ? slotType(*data, i) : ""));
}

void DrawingToolMenu::setToolSelected() {
    const std::string tool = tool_settings::selectedTool();
    // Each tile is set, not just the new one, so the previous tile goes dark; with a tool outside
    // the strip none stays lit.
    for (int i = 0; i < 5; ++i) tiles_[i]->setSelected(tool == *kTools[i]);
}

void DrawingToolMenu::showColorSwatches() {
    for (int i = 0; i < 4; ++i) tiles_[i]->setShowColorSwatch(true);
}

// Slides the background view inside a clipped frame that itself stays put. Asking for the state
// already held does nothing, so a repeated show does not restart the countdown.
void DrawingToolMenu::showDrawToolMenu(bool show, bool animated) {
    if (show == isShown_) return;
    setClipsToBounds(true);
    const cg::Rect f = frame();
    // The starting point marks the strip's edge at the toolbar, which is the right edge when the
    // toolbar is on the right: 205 points wide from a starting point of 700 puts the frame at 495.
    setFrame({isToolbarPositionLeft_ ? startingPointX_ : startingPointX_ - f.width(), startingPointY_, f.width(),
              f.height()});
    const cg::Rect bg = backgroundView_->frame();
    // Just outside the clipped bounds, on the toolbar side.
    const cg::Float hiddenX = isToolbarPositionLeft_ ? -bg.width() : bg.width();
    if (show) {
        setHidden(false);
        backgroundView_->setFrame({hiddenX, bg.minY(), bg.width(), bg.height()});
        startTimer();
        showColorSwatches();
    } else {
        stopTimer();
    }
    // Set before the slide begins, so a request for the opposite direction is accepted while the
    // slide is still running.
    isShown_ = show;
    const cg::Float endX = show ? 0 : hiddenX;
    std::weak_ptr<DrawingToolMenu> weak = self();
    auto move = [weak, endX] {
        if (auto menu = weak.lock()) {
            const cg::Rect b = menu->backgroundView_->frame();
            menu->backgroundView_->setFrame({endX, b.minY(), b.width(), b.height()});
            menu->backgroundView_->setTransform(cg::AffineTransform::identity());
        }
    };
    auto completion = [weak, show](bool finished) {
        auto menu = weak.lock();
        // Only a completed closing slide goes further. One reported as unfinished neither hides
        // the strip nor calls the close target.
        if (!menu || show || !finished) return;
        menu->setHidden(true);
        auto target = menu->closeTarget_.lock();
        if (target && !menu->closeSelector_.empty()) target->performSelector(menu->closeSelector_);
    };
    if (animated) {
        ui::View::animateWithDuration(show ? kOpenDuration : kCloseDuration, 0, 0, move, completion);
    } else {
        // Without animation the same two steps run directly, so the view is hidden and the close
        // target called before this method returns.
        move();
        completion(true);
    }
}

void DrawingToolMenu::startTimer() {
    // One time-out at a time: one left from a popover closed while the strip was away would otherwise cut
    // short the next opening.
    stopTimer();
    ns::RunLoop::main().performAfterDelay(self(), kTimeoutSelector, kCloseTimeout);
}

void DrawingToolMenu::stopTimer() { ns::RunLoop::main().cancelPreviousPerformRequests(self(), kTimeoutSelector); }

void DrawingToolMenu::resetTimer() {
    stopTimer();
    startTimer();
}

void DrawingToolMenu::timeoutPopOut() {
    showDrawToolMenu(false, true);
    // Puts the highlight back in line with the model after the strip closes by itself.
    setToolSelected();
}

// The tile lights up before the command runs, for immediate feedback. The selection is then read
// from the model again, so the highlight is corrected if the command left another tool selected.
void DrawingToolMenu::drawButtonDown(const ui::Button& sender) {
    const std::string tool = getButtonName(&sender);
    if (auto tile = getDrawingButton(tool)) tile->setSelected(true);
    ToolSelectedCommand::performWithToolSelected(tool);
    setToolSelected();
}

// The tool was already chosen on touch down, so lifting the finger only closes the strip.
void DrawingToolMenu::drawButtonUp(const ui::Button&) { showDrawToolMenu(false, true); }

void DrawingToolMenu::drawButtonLongPress(ui::GestureRecognizer& recognizer) {
    auto button = std::dynamic_pointer_cast<ui::Button>(recognizer.view());
    if (!button) return;
    const std::string tool = getButtonName(button.get());
    auto tile = getDrawingButton(tool);
    if (!tile) return;
    tile->setSelected(true);
    // The pressed tile loses its swatch while the popover is open; popoverDismissed brings it
    // back.
    tile->setShowColorSwatch(false);
    int slot = 0;
    for (int i = 0; i < 4; ++i) {
        if (tool == *kTools[i]) slot = i;
    }
    // The slot centre's distance from the centre of the four brush tiles.
    const float offset = static_cast<float>((slot - 1.5) * buttonSize_.width);
    popoverOffset_ = isToolbarPositionLeft_ ? offset : -offset;
    ToolSelectedCommand::performWithToolSelected(tool);
    setToolSelected();
    showToolSelectionPopover(true);
}

// Centres the content over the four brush tiles. With 41-point tiles and content 150 wide, x is
// (164 - 150) / 2 = 7. On the right the bucket occupies the first tile width, so the brushes start
// one tile further in.
cg::Rect DrawingToolMenu::popoverAnchorRect() const {
    const cg::Rect content = toolSelectionMenuController_->view()->bounds();
    const cg::Float w = buttonSize_.width;
    cg::Float x = std::round((4 * w - content.width()) / 2);
    if (!isToolbarPositionLeft_) x += w;
    return {x, -5, content.width(), content.height()};
}

void DrawingToolMenu::showToolSelectionPopover(bool animated) {
    // Created on first use and again after dismissToolSelectionPopover has dropped it.
    if (!popover_) {
        popover_ = KPXAnyPopoverView::makeWithContentViewController(toolSelectionMenuController_);
        popover_->setDelegate(std::static_pointer_cast<KPXAnyPopoverViewDelegate>(self()));
    }
    popover_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(popoverAnchorRect(), this,
                                                                         KPXPopoverArrowDirectionUp, animated);
    popover_->setPopoverHorizontalOffset(popoverOffset_);
    auto brush = tool_settings::activeBrushSettings();
    toolSelectionMenuController_->setMenuButtonSelected(brush ? brush->brushType() : std::string());
    // The delegate gets false when the popover opens and true when it is dismissed, so the two
    // calls belong together.
    if (auto d = delegate()) d->selectDrawingTool(false);
    cancelTimers();
}

void DrawingToolMenu::dismissToolSelectionPopover(bool animated) {
    // The local copy keeps the popover alive through the call, even if something called from it
    // clears the member.
    if (auto popover = popover_) {
        popover->dismissPopoverAnimated(animated);
    }
    popover_ = nullptr;
}

bool DrawingToolMenu::isPopoverShowing() const { return popover_ && popover_->isPopoverVisible(); }

// Undoes what opening the popover did: swatches return, the delegate is told, and a new countdown
// begins.
void DrawingToolMenu::popoverDismissed() {
    showColorSwatches();
    if (auto d = delegate()) d->selectDrawingTool(true);
    startTimer();
}

void DrawingToolMenu::willAnimateRotation() {
    // Must be read before the dismissal, after which the popover no longer counts as showing.
    showPopupAfterRotation_ = isPopoverShowing();
    if (popover_) dismissToolSelectionPopover(false);
}

void DrawingToolMenu::didAnimateRotation() {
    // Presenting again recomputes the anchor rectangle, while the horizontal offset is still the
    // one from the last long press.
    if (showPopupAfterRotation_) showToolSelectionPopover(false);
}
