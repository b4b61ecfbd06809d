/*
 * Runs the brush flyout with its size, opacity and colour slots. Touch areas report taps and drags
 * here as delegate calls, which are routed by the area's address to one of two FlyoutSlider
 * objects, while colour handling is left to color_. Model observers carry changes the other way,
 * into the sliders and swatches. The panel broadcast closes whatever a notification does not
 * spare. The views must be connected before awakeFromNib, and the toolbar's geometry set before a
 * slider or the brush style panel is first made, because their placement is computed once.
 */
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"

#include <cmath>

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/flyouts/flyout_layout.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/run_loop.h"

namespace {

// These names tie three places together: the selectors registered in the constructor, the slider
// setups, and the delayed auto-hide that performs them by name.
const char* const kHideSizeSelector = "hideSizeSlider";
const char* const kHideOpacitySelector = "hideOpacitySlider";

// Answers null when there is no active brush, so users of the getter must allow for a missing
// colour.
KPXColorValuePtr brushColor() {
    auto brush = tool_settings::activeBrushSettings();
    return brush ? brush->color() : nullptr;
}

}  // namespace

// The slider setups are positional: maker, subview index, panel name, hide selector, rounding of
// y, minimum and maximum. The low indices 1 and 2 put the big sliders beneath the touch areas,
// which therefore keep getting the touches on the buttons.
NavSettingsBrush::NavSettingsBrush(const cg::Rect& frame)
    : ui::View(frame),
      color_(brushColor, [](KPXColorValuePtr color) { BrushColorCommand::performWithColor(std::move(color)); }),
      sizeSlider_({[] { return std::static_pointer_cast<BaseSlider>(SizeSlider::createSizeSlider()); }, 1,
                   NavConstants::kBrushSize(), kHideSizeSelector, false, NavConstants::kSizeSliderMinValue(),
                   NavConstants::kSizeSliderMaxValue()}),
      opacitySlider_({[] { return std::static_pointer_cast<BaseSlider>(OpacitySlider::createOpacitySliderForActiveBrush()); },
                      2, NavConstants::kBrushOpacity(), kHideOpacitySelector, true,
                      NavConstants::kOpacitySliderMinValue(), NavConstants::kOpacitySliderMaxValue()}) {
    setBackgroundColor(cg::Color::clear());
    registerSelector(kHideSizeSelector, [this] { hideSizeSlider(); });
    registerSelector(kHideOpacitySelector, [this] { hideOpacitySlider(); });
}

NavSettingsBrush::~NavSettingsBrush() {
    removeObservers();
    broadcast_.remove();
}

// Registers a builder for each of the two layouts; the phone's has the "~iphone" suffix. A builder
// runs on every load and makes a new flyout. Within a slot the touch area follows the button and
// the indicator, because a later subview lies on top.
void NavSettingsBrush::registerInterfaceFiles() {
    for (const bool pad : {true, false}) {
        const std::string name = std::string(kInterfaceFile) + (pad ? "" : "~iphone");
        kpx::UIViewRegisterNib(name, [pad] {
            const auto& m = flyout_layout::metrics(pad);
            auto flyout = std::make_shared<NavSettingsBrush>(cg::Rect{0, 0, m.width, flyout_layout::flyoutHeight(m, 3)});

            const cg::Rect sizeFrame = flyout_layout::buttonFrame(m, 1);
            auto sizeButton = flyout_layout::makeSettingButton(sizeFrame);
            flyout->addSubview(sizeButton);
            auto tip = std::make_shared<SizeIndicator>(flyout_layout::indicatorFrame(sizeFrame));
            flyout->addSubview(tip);
            auto sizeCaption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 1));
            flyout->addSubview(sizeCaption);
            auto sizeArea = std::make_shared<TouchSlider>(sizeFrame);
            flyout->addSubview(sizeArea);

            const cg::Rect opacityFrame = flyout_layout::buttonFrame(m, 2);
            auto opacityButton = flyout_layout::makeSettingButton(opacityFrame);
            flyout->addSubview(opacityButton);
            auto swatch = flyout_layout::addOpacitySwatch(*flyout, opacityFrame);
            auto opacityCaption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 2));
            flyout->addSubview(opacityCaption);
            auto opacityArea = std::make_shared<TouchSlider>(opacityFrame);
            flyout->addSubview(opacityArea);

            flyout->color_.setOutlets(flyout_layout::addColorSlot(*flyout, flyout_layout::buttonFrame(m, 3)));
            auto colorCaption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 3));
            flyout->addSubview(colorCaption);

            flyout->btnSize_ = sizeButton;
            flyout->sizeIndicator_ = tip;
            flyout->sizeLabel_ = sizeCaption;
            flyout->sizeTouchSlider_ = sizeArea;
            flyout->btnOpacity_ = opacityButton;
            flyout->opacityIndicator_ = swatch;
            flyout->opacityLabel_ = opacityCaption;
            flyout->opacityTouchSlider_ = opacityArea;
            flyout->colorLabel_ = colorCaption;
            // The outlets have to be assigned by now, since the flyout's awakeFromNib reaches its
            // views through them. The tip and the touch areas wake first, so the flyout connects
            // its delegates to views that are already set up.
            tip->awakeFromNib();
            sizeArea->awakeFromNib();
            opacityArea->awakeFromNib();
            flyout->awakeFromNib();
            return flyout;
        });
    }
}

// The builders are registered on first use only. The result is null when the loaded view is not a
// NavSettingsBrush.
std::shared_ptr<NavSettingsBrush> NavSettingsBrush::createNavSettingsBrush() {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<NavSettingsBrush>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

// Needs a flyout already owned by a shared_ptr, because shared_from_this supplies the delegate and
// the weak pointers that the callbacks hold.
void NavSettingsBrush::awakeFromNib() {
    auto self = std::static_pointer_cast<NavSettingsBrush>(shared_from_this());
    if (auto area = sizeTouchSlider()) area->setTouchSliderDelegate(self);
    if (auto area = opacityTouchSlider()) area->setTouchSliderDelegate(self);
    if (auto area = colorTouchSlider()) area->setDelegate(self);
    if (auto label = sizeLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsBrush/Size=size"));
    if (auto label = opacityLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsBrush/Opacity=opacity"));
    if (auto label = colorLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsBrush/Color=color"));
    colorChange();
    if (auto swatch = opacityIndicator()) swatch->layer()->setCornerRadius(3);
    opacitySliderEnabled_ = true;
    // Layout type 0 is the phone. These numbers equal its third slot in the metrics, button {90,
    // 231, 58, 44} and swatch 2 points inside it, so a change to that slot has to be made here as
    // well.
    if (ViewConstants::layoutType() == 0) {
        if (auto swatch = colorIndicator()) swatch->setFrame({92, 233, 54, 40});
        if (auto triangle = previousColorIndicator()) triangle->setFrame({92, 233, 54, 40});
        if (auto button = btnColor()) button->setFrame({90, 231, 58, 44});
        if (auto area = colorTouchSlider()) area->setFrame({90, 231, 58, 44});
    }
    color_.setUp();
    // The callbacks hold the flyout weakly, so a registration does not keep it alive and a late
    // notification finds nothing to call.
    std::weak_ptr<NavSettingsBrush> weak = self;
    broadcast_ = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto flyout = weak.lock()) flyout->navNotification(notification);
        });
    addObservers();
    // The setting is read once, here.
    auto data = tool_settings::appData();
    auto area = sizeTouchSlider();
    if (data && data->settings() && area && data->isBrushStyleMenuEnabled()) {
        // Only with the brush style menu enabled does the size area get this recognizer; otherwise
        // a long press there does not open the panel.
        longPress_ = std::make_shared<ui::LongPressGestureRecognizer>();
        longPress_->addAction([weak](ui::GestureRecognizer& recognizer) {
            if (auto flyout = weak.lock()) flyout->handleLongPress(recognizer);
        });
        area->addGestureRecognizer(longPress_);
    }
}

// Only stores the values; nothing already on screen is moved. The anchors read them on each call,
// the brush style panel when it is made. The third argument is not used.
void NavSettingsBrush::positionSettingsBrushToolbarSizeSketchWidthVerticalOffset(int toolbarPosition,
                                                                                  cg::Size toolbarSize, float,
                                                                                  float verticalOffset) {
    toolbarPosition_ = toolbarPosition;
    toolbarSize_ = toolbarSize;
    verticalOffset_ = verticalOffset;
}

// The flag is kept as well as passed on, because the big slider may not exist yet;
// createOpacitySlider applies it when the slider is made.
void NavSettingsBrush::opacitySliderEnabled(bool enabled) {
    opacitySliderEnabled_ = enabled;
    if (auto slider = opacitySlider()) slider->setSliderEnabled(enabled);
    if (auto area = opacityTouchSlider()) area->setSliderEnabled(enabled);
}

// Stops the model observers and the size tip only. The panel broadcast stays connected, so a
// paused flyout still closes its sliders on a hide-all.
void NavSettingsBrush::pauseUpdates() {
    removeObservers();
    if (auto tip = sizeIndicator()) tip->pauseUpdates();
}

// Model changes made during the pause reached no observer, so the sliders and both swatches are
// brought up to date by hand after observing starts again.
void NavSettingsBrush::resumeUpdates() {
    addObservers();
    updateSliders();
    setOpacityIndicator();
    colorChange();
    if (auto tip = sizeIndicator()) tip->resumeUpdates();
}

// With no selector given, this drops all the flyout's delayed calls, both auto-hides included. A
// slider that is open then stays open until it is touched or something else hides it.
void NavSettingsBrush::cancelTimers() { ns::RunLoop::main().cancelPreviousPerformRequests(self()); }

// The cast holds because this setup's maker creates nothing but a SizeSlider. The result is null
// until the slider has been made.
std::shared_ptr<SizeSlider> NavSettingsBrush::sizeSlider() const {
    return std::static_pointer_cast<SizeSlider>(sizeSlider_.slider());
}

std::shared_ptr<OpacitySlider> NavSettingsBrush::opacitySlider() const {
    return std::static_pointer_cast<OpacitySlider>(opacitySlider_.slider());
}

// The model.

void NavSettingsBrush::addObservers() {
    // Keeps a second call, such as a resume without a pause before it, from registering each
    // observer twice.
    if (isObserving()) return;
    std::weak_ptr<NavSettingsBrush> weak = std::static_pointer_cast<NavSettingsBrush>(shared_from_this());
    observations_.push_back(tool_settings::observeModel("instance.appData.activeBrushSettings", [weak] {
        if (auto flyout = weak.lock()) flyout->updateSliders();
    }));
    observations_.push_back(tool_settings::observeModel("instance.appData.activeBrushSettings.opacity", [weak] {
        if (auto flyout = weak.lock()) flyout->setOpacityIndicator();
    }));
    observations_.push_back(tool_settings::observeModel("instance.appData.activeBrushSettings.color", [weak] {
        if (auto flyout = weak.lock()) flyout->colorChange();
    }));
}

void NavSettingsBrush::removeObservers() { observations_.clear(); }

// Moves only sliders that already exist. The last argument is false because the value comes from
// the model, whereas a drag passes true.
void NavSettingsBrush::updateSliders() {
    auto brush = tool_settings::activeBrushSettings();
    if (!brush) return;
    if (auto slider = sizeSlider()) {
        slider->moveDraggerMaxValueUpdateModel(brush->brushSize(), NavConstants::kSizeSliderMaxValue(), false);
    }
    if (auto slider = opacitySlider()) {
        // The model holds opacity as a fraction and the slider works in percent, so 0.35 becomes
        // 35.
        slider->moveDraggerMaxValueUpdateModel(brush->opacity() * 100, NavConstants::kOpacitySliderMaxValue(), false);
    }
}

void NavSettingsBrush::setOpacityIndicator() {
    auto brush = tool_settings::activeBrushSettings();
    auto swatch = opacityIndicator();
    if (brush && swatch && brush->color()) swatch->setBackgroundColor(brush->color()->asUIColorWithOpacity(brush->opacity()));
}

// The opacity swatch is painted in the brush's colour too, so a colour change has to repaint both
// swatches.
void NavSettingsBrush::colorChange() {
    setOpacityIndicator();
    color_.showColor();
}

// The big sliders.

FlyoutSlider::Anchor NavSettingsBrush::sizeAnchor() {
    FlyoutSlider::Anchor a;
    a.owner = this;
    a.delegate = std::static_pointer_cast<NavSettingsBrush>(shared_from_this());
    a.indicator = sizeIndicator().get();
    a.button = btnSize().get();
    a.touchArea = sizeTouchSlider().get();
    a.toolbarPosition = toolbarPosition_;
    a.toolbarWidth = static_cast<float>(toolbarSize_.width);
    return a;
}

FlyoutSlider::Anchor NavSettingsBrush::opacityAnchor() {
    // Owner, delegate and toolbar values are the same for both sliders; only the three views
    // differ.
    FlyoutSlider::Anchor a = sizeAnchor();
    a.indicator = opacityIndicator().get();
    a.button = btnOpacity().get();
    a.touchArea = opacityTouchSlider().get();
    return a;
}

void NavSettingsBrush::createSizeSlider() { sizeSlider_.create(sizeAnchor()); }

void NavSettingsBrush::createOpacitySlider() {
    // Leaves an existing slider alone, so the enabled state below is applied just once, on making.
    if (opacitySlider_.slider()) return;
    opacitySlider_.create(opacityAnchor());
    // A slider made while an edit runs starts as off as its touch area.
    if (auto slider = opacitySlider()) slider->setSliderEnabled(opacitySliderEnabled_);
}

void NavSettingsBrush::showSizeSliderAnimated(bool show, bool animated) { sizeSlider_.show(show, animated, sizeAnchor()); }

// Creating the slider here rather than leaving it to FlyoutSlider::show makes sure that a new one
// gets its enabled state.
void NavSettingsBrush::showOpacitySliderAnimated(bool show, bool animated) {
    createOpacitySlider();
    // While an edit runs the slider neither opens nor closes.
    if (!opacitySliderEnabled_) return;
    opacitySlider_.show(show, animated, opacityAnchor());
}

// The brush style panel.

void NavSettingsBrush::showBrushStylePanelAnimated(bool show, bool animated) {
    // A request for the present state does nothing, so a repeated hide neither makes the panel nor
    // starts another animation.
    if (show == showBrushStylePanel_) return;
    if (!brushStylePanel_) {
        brushStylePanel_ = BrushStylePanel::createBrushStylePanel();
        const cg::Rect f = frame();
        // The phone centres the panel on the toolbar's height: 320 and a panel of 200 give y = 60.
        // Otherwise it starts at the flyout's top plus the vertical offset, less the panel's
        // border padding. These are the parent's coordinates, which is why the panel is added to
        // the superview, and the flyout must be in its parent by then.
        const cg::Float y = ViewConstants::layoutType() == 0
                                ? std::round((toolbarSize_.height - brushStylePanel_->frame().height()) / 2)
                                : f.minY() + verticalOffset_ - BrushStylePanel::bgBorderPadding();
        const cg::Float m = f.midX();
        const cg::Float x = toolbarPosition_ == 1 ? std::round(m - toolbarSize_.width / 2)
                                                  : std::round(m + toolbarSize_.width / 2);
        brushStylePanel_->setStartingPoint({x, y});
        if (auto parent = superview()) parent->addSubview(brushStylePanel_);
    }
    // The panel's own name is spared so that the broadcast, which also reaches this flyout, does
    // not close it again.
    if (show) NavMainView::hideAllPanelsExcept(NavNotification::kBrushStylePanel);
    showBrushStylePanel_ = show;
    if (auto button = btnSize()) button->setSelected(show);
    brushStylePanel_->showBrushStylePanel(show, animated);
}

// A held press goes on reporting states after Began; acting on those too would toggle the panel
// more than once.
void NavSettingsBrush::handleLongPress(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizerState::Began) showBrushStylePanelAnimated(!showBrushStylePanel_, true);
}

// The panel broadcast.

void NavSettingsBrush::navNotification(const ns::Notification& notification) {
    // The colour button sees every notification, whereas the rest of the method deals with
    // hide-all alone.
    color_.navNotification(notification);
    if (!NavNotification::isHideAll(notification)) return;
    const bool phone = ViewConstants::layoutType() == 0;
    // On the phone only the panel's own name spares it. On the pad a hide-all that spares the
    // brush sliders or undo/redo leaves it open as well.
    if (!NavNotification::excludes(notification, NavNotification::kBrushStylePanel) && showBrushStylePanel_ &&
        (phone || (!NavNotification::excludes(notification, NavNotification::kBrushSliders) &&
                   !NavNotification::excludes(notification, NavNotification::kUndoRedo)))) {
        showBrushStylePanelAnimated(false, true);
    }
    // The size slider is spared by its own name, or by kBrushSliders as long as
    // disableHideSizeSlider_ is false. Once a tap has opened the slider that flag is true, and
    // sparing kBrushSliders no longer keeps it open.
    if (!NavNotification::excludesObject(notification, NavConstants::kBrushSize()) &&
        (!NavNotification::excludes(notification, NavNotification::kBrushSliders) || disableHideSizeSlider_)) {
        hideSizeSlider();
    }
    // Sparing kBrushSliders has no effect on the opacity slider; only its own name does.
    if (!NavNotification::excludesObject(notification, NavConstants::kBrushOpacity())) hideOpacitySlider();
}

// The touch areas.

bool NavSettingsBrush::isSizeArea(const TouchSlider& slider) const { return &slider == sizeTouchSlider().get(); }

bool NavSettingsBrush::isOpacityArea(const TouchSlider& slider) const { return &slider == opacityTouchSlider().get(); }

// An area that is neither size nor opacity yields no button, and the call does nothing.
void NavSettingsBrush::touchSliderTouchesBeganFor(TouchSlider& slider) {
    auto button = isSizeArea(slider) ? btnSize() : isOpacityArea(slider) ? btnOpacity() : nullptr;
    if (button) button->setHighlighted(true);
}

void NavSettingsBrush::touchSliderTouchesEndedFor(TouchSlider& slider) {
    auto button = isSizeArea(slider) ? btnSize() : isOpacityArea(slider) ? btnOpacity() : nullptr;
    if (button) button->setHighlighted(false);
}

void NavSettingsBrush::touchSliderToggleVisibilityFor(TouchSlider& slider) {
    if (isSizeArea(slider)) {
        // Cleared before the toggle, so the flag is false during the broadcast that showing sends,
        // and set again only if the tap left the slider open.
        disableHideSizeSlider_ = false;
        showSizeSliderAnimated(!sizeSlider_.isShown(), true);
        if (sizeSlider_.isShown()) disableHideSizeSlider_ = true;
    } else if (isOpacityArea(slider)) {
        disableHideSizeSlider_ = false;
        showOpacitySliderAnimated(!opacitySlider_.isShown(), true);
    }
}

void NavSettingsBrush::touchSliderShowSliderForShowFlag(TouchSlider& slider, bool show) {
    if (isSizeArea(slider)) showSizeSliderAnimated(show, true);
    else if (isOpacityArea(slider)) showOpacitySliderAnimated(show, true);
}

// Works without the big slider having been opened: it is made hidden if necessary and its dragger
// moved. A drag also clears the flag a tap has set, so a hide-all sparing kBrushSliders leaves the
// size slider alone again.
void NavSettingsBrush::touchSliderMoveDraggerForSliderValue(TouchSlider& slider, float value) {
    if (isSizeArea(slider)) {
        disableHideSizeSlider_ = false;
        createSizeSlider();
        if (auto big = sizeSlider()) big->moveDraggerMaxValueUpdateModel(value, NavConstants::kSizeSliderMaxValue(), true);
    } else if (isOpacityArea(slider)) {
        disableHideSizeSlider_ = false;
        createOpacitySlider();
        if (auto big = opacitySlider()) {
            big->moveDraggerMaxValueUpdateModel(value, NavConstants::kOpacitySliderMaxValue(), true);
        }
    }
}

float NavSettingsBrush::touchSliderGetValueFor(TouchSlider& slider) {
    // The slider is made before it is asked (as showing makes it), so that a drag before it was ever shown
    // starts from the model's value.
    if (isSizeArea(slider)) {
        createSizeSlider();
        auto big = sizeSlider();
        return big ? big->getSliderValue() : 0.0f;
    }
    if (isOpacityArea(slider)) {
        createOpacitySlider();
        auto big = opacitySlider();
        return big ? big->getSliderValue() : 0.0f;
    }
    return 0;
}

// The call does not say which slider was touched, so both are asked; restartAutoHide ignores the
// one that is not shown.
void NavSettingsBrush::sliderTouchesBeganMoved() {
    sizeSlider_.restartAutoHide(*this);
    opacitySlider_.restartAutoHide(*this);
}

void NavSettingsBrush::dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                                cg::Point) {
    color_.startDragging(manager, view, std::static_pointer_cast<ui::View>(shared_from_this()));
}

// A touch that lands on the flyout itself or on a big slider's outermost view is given up, so it
// can go to what lies behind. Buttons, touch areas and the views inside a slider still take
// theirs.
ui::ViewPtr NavSettingsBrush::hitTest(cg::Point point, ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    if (hit.get() == this || (hit && (hit == sizeSlider_.slider() || hit == opacitySlider_.slider()))) return nullptr;
    return hit;
}

// The big sliders reach beyond the flyout's bounds, and a plain bounds test would turn touches on
// them away before hitTest looked at the subviews.
bool NavSettingsBrush::pointInside(cg::Point point, ui::Event*) const {
    return flyout_layout::pointInsideFlyout(*this, point);
}
