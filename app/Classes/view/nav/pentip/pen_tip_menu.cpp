/*
 * Runs a round menu of four buttons, for colour, tool, size and opacity, over a dimming backdrop
 * that closes it on a tap. Setup builds the views once and leaves them hidden; observers on the
 * model then keep colour, icon and enabled states current, and show() picks what to display from
 * those states. Opening, closing and handing over to a follow-up are two-step animations that
 * share one generation counter, so the completion of an overtaken animation finds a different
 * number and stops. An analytics event is set at opening and sent at closing or destruction.
 */
#include "app/Classes/view/nav/pentip/pen_tip_menu.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/bezier_path.h"
#include "platform/uikit/image.h"

namespace {

const cg::AffineTransform& collapsedScale() {
    // One percent rather than zero: a zero scale has no inverse, while this one can still be
    // inverted and looks like nothing on screen.
    static const cg::AffineTransform t = cg::AffineTransform::makeScale(0.01, 0.01);
    return t;
}
const cg::AffineTransform& overshootScale() {
    static const cg::AffineTransform t = cg::AffineTransform::makeScale(1.1, 1.1);
    return t;
}
const cg::AffineTransform& fullScale() {
    static const cg::AffineTransform t = cg::AffineTransform::makeScale(1.0, 1.0);
    return t;
}

void setScale(const std::vector<ui::ViewPtr>& views, const cg::AffineTransform& t) {
    for (const auto& v : views) v->setTransform(t);
}

// The views an animation's completion works on, held weakly: each view's layer holds the running
// animation, so holding the views from its completion would keep both for good when it never ends (the
// screen torn down mid-animation).
using WeakViews = std::vector<std::weak_ptr<ui::View>>;
WeakViews weakly(const std::vector<ui::ViewPtr>& views) { return WeakViews(views.begin(), views.end()); }
std::vector<ui::ViewPtr> strongly(const WeakViews& views) {
    std::vector<ui::ViewPtr> alive;
    for (const auto& v : views)
        if (auto view = v.lock()) alive.push_back(view);
    return alive;
}

}  // namespace

std::shared_ptr<PenTipMenu> PenTipMenu::createPenTipMenu(const cg::Rect& frame) {
    // Creation takes two steps because finishSetUp() needs shared_from_this(), which works only
    // once a shared pointer owns the object, so not inside the constructor.
    auto menu = std::make_shared<PenTipMenu>(frame);
    menu->finishSetUp();
    return menu;
}

PenTipMenu::PenTipMenu(const cg::Rect& frame) : IPenTipMenu(frame) {
    setBackgroundColor(cg::Color::clear());
    // Set before finishSetUp() runs, because createRoundButton() paints the fills with the normal
    // colour.
    buttonNormalColor_ = cg::Color::gray(0, 0.8);
    buttonDownColor_ = cg::Color::gray(0, 1.0);
}

PenTipMenu::~PenTipMenu() {
    // Sends an event still waiting when the menu is destroyed while open. After a normal hide()
    // the event is already empty and nothing goes out twice.
    sendTrackingEvent();
    removeObservers();
}

std::shared_ptr<PenTipMenu> PenTipMenu::self() { return std::static_pointer_cast<PenTipMenu>(shared_from_this()); }

void PenTipMenu::finishSetUp() {
    penTipColorMenu_ = PenTipColorMenu::createPenTipColorMenu();
    // The two popover contents keep their delegate weakly, so the menu can own them without a
    // cycle.
    penTipColorMenu_->setDelegate(std::static_pointer_cast<PenTipColorMenuDelegate>(self()));
    penTipBrushMenu_ = PenTipBrushMenu::createPenTipBrushMenu();
    penTipBrushMenu_->setDelegate(std::static_pointer_cast<PenTipBrushMenuDelegate>(self()));

    // Added before the button container so that it lies beneath it: the buttons get their own
    // touches and the backdrop gets the rest.
    createBackgroundView(frame());

    // The four 80-point buttons form a cross in this square: left at x 0, right at x 130 and
    // ending at 210, top at y 0, bottom at y 130. An offset of 65 centres the other axis, as 65 +
    // 40 = 105 is half of 210. It must exist before createRoundButton(), which adds each button to
    // it.
    buttonContainer_ = ui::View::make({0, 0, 210, 210});
    buttonContainer_->setCenter(center());

    auto colour = createRoundButton({0, 65, 80, 80}, true, "");
    colorButton_ = colour.button, colorButtonWhiteInnerBorder_ = colour.innerBorder, colorButtonFill_ = colour.fill;
    auto tool = createRoundButton({65, 0, 80, 80}, false, "");
    brushButton_ = tool.button, brushButtonWhiteInnerBorder_ = tool.innerBorder, brushButtonFill_ = tool.fill;
    brushButtonImageView_ = tool.icon;
    auto size = createRoundButton({130, 65, 80, 80}, false, "ic_size.png");
    sizeButton_ = size.button, sizeButtonWhiteInnerBorder_ = size.innerBorder, sizeButtonFill_ = size.fill;
    sizeButtonImageView_ = size.icon;
    auto opacity = createRoundButton({65, 130, 80, 80}, false, "ic_opacity.png");
    opacityButton_ = opacity.button, opacityButtonWhiteInnerBorder_ = opacity.innerBorder;
    opacityButtonFill_ = opacity.fill, opacityButtonImageView_ = opacity.icon;

    std::weak_ptr<PenTipMenu> weak = self();
    colorButton_->addAction([weak](ui::Control&) { if (auto m = weak.lock()) m->colorButtonUp(); },
                            ui::ControlEventTouchUpInside);
    brushButton_->addAction([weak](ui::Control&) { if (auto m = weak.lock()) m->brushButtonUp(); },
                            ui::ControlEventTouchUpInside);
    sizeButton_->addAction([weak](ui::Control&) { if (auto m = weak.lock()) m->sizeButtonUp(); },
                           ui::ControlEventTouchUpInside);
    opacityButton_->addAction([weak](ui::Control&) { if (auto m = weak.lock()) m->opacityButtonUp(); },
                              ui::ControlEventTouchUpInside);
    addPressFeedback(brushButton_, brushButtonFill_);
    addPressFeedback(sizeButton_, sizeButtonFill_);
    addPressFeedback(opacityButton_, opacityButtonFill_);

    // Lies exactly over the size button, as the opacity widget does over the opacity button. With
    // interaction off, touches pass through to the button beneath.
    sizeWidget_ = PenTipMenuSizeWidget::make({130, 65, 80, 80});
    sizeWidget_->setUserInteractionEnabled(false);
    buttonContainer_->addSubview(sizeWidget_);
    opacityWidget_ = PenTipMenuOpacityWidget::make({65, 130, 80, 80});
    opacityWidget_->setUserInteractionEnabled(false);
    buttonContainer_->addSubview(opacityWidget_);
    readoutWidget_ = PenTipMenuReadoutWidget::make();
    buttonContainer_->addSubview(readoutWidget_);

    colorButtonDisabled_ = createDisabledImage({0, 65, 80, 80}, "ptm_color_disabled.png");
    sizeButtonDisabled_ = createDisabledImage({130, 65, 80, 80}, "ptm_size_disabled.png");
    opacityButtonDisabled_ = createDisabledImage({65, 130, 80, 80}, "ptm_opacity_disabled.png");

    addSubview(buttonContainer_);

    // Starts these views collapsed, so the first opening has something to spring up from.
    setScale({colorButton_, brushButton_, sizeButton_, opacityButton_, sizeWidget_, opacityWidget_, readoutWidget_},
             collapsedScale());
    for (const auto& v : containerElements()) v->setHidden(true);
    setHidden(true);

    // Called directly once, so the first opening has the right fill, icon and enabled states
    // without waiting for a model change. Both write to views made above and so cannot run
    // earlier.
    updateCurrentColor();
    updateToolSelected();
    addObservers();
}

void PenTipMenu::createBackgroundView(const cg::Rect& frame) {
    backgroundView_ = std::make_shared<ui::Button>(frame);
    backgroundView_->setBackgroundColor(cg::Color::gray(0, 1));
    backgroundView_->setAlpha(0);
    addSubview(backgroundView_);
    std::weak_ptr<PenTipMenu> weak = self();
    backgroundView_->addAction([weak](ui::Control&) { if (auto m = weak.lock()) m->backgroundViewUp(); },
                               ui::ControlEventTouchUpInside);
    // The backdrop serves two gestures: a tap closes the menu, while a drag goes to the size and
    // opacity handler.
    sizeOpacityPanGesture_ = std::make_shared<ui::PanGestureRecognizer>();
    sizeOpacityPanGesture_->addAction([weak](ui::GestureRecognizer& r) {
        if (auto m = weak.lock()) m->handleSizeOpacityPanGesture(static_cast<ui::PanGestureRecognizer&>(r));
    });
    backgroundView_->addGestureRecognizer(sizeOpacityPanGesture_);
}

PenTipMenu::RoundButton PenTipMenu::createRoundButton(const cg::Rect& frame, bool isColorButton,
                                                      const std::string& iconName) {
    RoundButton r;
    r.button = std::make_shared<ui::Button>(frame);
    r.button->setBackgroundColor(cg::Color::clear());
    // Three nested circles, each radius half its side: the button of 80 with radius 40, the inner
    // ring of 70 with 35 inset by 5, and the fill of 60 with 30 inset by 10. Changing one size
    // means changing its radius and inset as well.
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*r.button, 40, KPXViewConstants::panelBorderColor(), 5);

    r.innerBorder = ui::View::make({5, 5, 70, 70});
    r.innerBorder->setUserInteractionEnabled(false);
    r.fill = ui::View::make({10, 10, 60, 60});
    r.fill->setUserInteractionEnabled(false);
    // The colour button has a full white disc under its fill, so a clear fill shows white. The
    // others have just a white ring around a dark fill.
    if (isColorButton) {
        r.innerBorder->setBackgroundColor(cg::Color::gray(1));
        kpx::UIViewApplyRoundedCornerMask(*r.innerBorder, ui::RectCornerAllCorners, 35);
        r.fill->setBackgroundColor(cg::Color::clear());
        kpx::UIViewApplyRoundedCornersMaskWithBorder(*r.fill, 30, kpx::UIColorWithHex(0, 0.1f), 1);
    } else {
        r.innerBorder->setBackgroundColor(cg::Color::clear());
        kpx::UIViewApplyRoundedCornersMaskWithBorder(*r.innerBorder, 35, cg::Color::gray(1), 5);
        r.fill->setBackgroundColor(buttonNormalColor_);
        kpx::UIViewApplyRoundedCornerMask(*r.fill, ui::RectCornerAllCorners, 30);
    }
    r.button->addSubview(r.innerBorder);
    r.button->addSubview(r.fill);
    // The colour button gets no icon, so `icon` stays null in its result.
    if (!isColorButton) {
        r.icon = std::make_shared<ui::ImageView>(cg::Rect{15, 15, 50, 50});
        r.icon->setUserInteractionEnabled(false);
        // The tool button passes an empty name, since its icon depends on the selected tool and is
        // set by updateToolSelected().
        if (!iconName.empty()) r.icon->setImage(ui::Image::imageNamed(iconName));
        r.button->addSubview(r.icon);
    }
    buttonContainer_->addSubview(r.button);
    return r;
}

std::shared_ptr<ui::ImageView> PenTipMenu::createDisabledImage(const cg::Rect& frame, const std::string& imageName) {
    auto image = std::make_shared<ui::ImageView>(frame);
    image->setImage(ui::Image::imageNamed(imageName));
    buttonContainer_->addSubview(image);
    return image;
}

void PenTipMenu::addPressFeedback(const std::shared_ptr<ui::Button>& button, const ui::ViewPtr& fill) {
    // The button owns these actions, the fill is a subview of the button and the menu owns both,
    // so strong captures would form cycles.
    std::weak_ptr<ui::View> weakFill = fill;
    std::weak_ptr<PenTipMenu> weak = self();
    auto setFill = [weak, weakFill](bool down) {
        auto m = weak.lock();
        auto f = weakFill.lock();
        if (m && f) f->setBackgroundColor(down ? m->buttonDownColor_ : m->buttonNormalColor_);
    };
    // Dragging back inside darkens the fill again after the drag outside had restored it.
    button->addAction([setFill](ui::Control&) { setFill(true); },
                      ui::ControlEventTouchDown | ui::ControlEventTouchDragInside);
    button->addAction([setFill](ui::Control&) { setFill(false); }, ui::ControlEventTouchDragOutside);
}

std::vector<ui::ViewPtr> PenTipMenu::containerElements() const {
    // The ten views that hide() and finishHiding() work through. A new element of the container
    // must be listed here, or it would stay visible at full size when the menu closes.
    return {colorButton_,  brushButton_,   sizeButton_,          opacityButton_,     sizeWidget_,
            opacityWidget_, readoutWidget_, colorButtonDisabled_, sizeButtonDisabled_, opacityButtonDisabled_};
}

void PenTipMenu::runAfterDelay(const char* key, double delay, std::function<void()> block) {
    ns::RunLoop::main().performBlockAfterDelay(shared_from_this(), key, std::move(block), delay);
}

// Observation.

void PenTipMenu::addObservers() {
    // A second call must not register again, or each model change would run its reaction twice.
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<PenTipMenu> weak = self();
    auto on = [&](const char* path, void (PenTipMenu::*reaction)()) {
        observers_.push_back(tool_settings::observeModel(path, [weak, reaction] {
            if (auto m = weak.lock()) ((*m).*reaction)();
        }));
    };
    // The shown colour can come from the active brush or from the paint bucket, so both are
    // watched; updateCurrentColor() decides which one counts.
    on("instance.appData.activeBrushSettings.color", &PenTipMenu::updateCurrentColor);
    on("instance.appData.paintBucketSettings.color", &PenTipMenu::updateCurrentColor);
    on("instance.appData.toolSelected", &PenTipMenu::updateToolSelected);
    // The tool's icon follows the brush type, so changing the type within the selected slot has to
    // refresh it too.
    on("instance.appData.activeBrushSettings.brushType", &PenTipMenu::updateToolSelected);
    // The open page's edit state is the one the model holds.
    on("instance.sketchEditingState.editInProgress", &PenTipMenu::updateForEditInProgress);
}

void PenTipMenu::removeObservers() {
    if (!observing_) return;
    observing_ = false;
    observers_.clear();
}

void PenTipMenu::updateCurrentColor() {
    auto data = tool_settings::appData();
    if (!data) return;
    const std::string tool = data->toolSelected();
    KPXColorValuePtr color;
    if (tool == kPaintBucket) {
        color = data->paintBucketSettings() ? data->paintBucketSettings()->color() : nullptr;
    } else if (tool == kEraser) {
        // The eraser has no colour of its own and shows white.
        color = KPXColorValue::colorWithRedGreenBlue(1, 1, 1);
    } else {
        // Covers the brushes and also tools that do not paint, such as pan, which show the active
        // brush's colour.
        color = data->activeBrushSettings() ? data->activeBrushSettings()->color() : nullptr;
    }
    colorButtonFill_->setBackgroundColor(color ? color->asUIColorWithOpacity(1.0f) : cg::Color::clear());
}

void PenTipMenu::updateToolSelected() {
    const std::string tool = tool_settings::selectedTool();
    if (tool == kEyedropper) {
        // Set before the delay starts, so an edit beginning in the meantime does not make
        // updateForEditInProgress() close the menu as well. The early return leaves the former
        // tool's icon and enabled states in place while the menu closes.
        isAnimationInProgress_ = true;
        runAfterDelay("hideForEyedropper", kFollowUpDelay, [this] { hide(); });
        return;
    }
    brushButtonImageView_->setImage(ui::Image::imageNamed("ic_" + getBrushButtonString(tool) + ".png"));
    updateCurrentColor();
    // The paint bucket has no size, and the eraser has neither opacity nor colour. show() reads
    // these states to choose between a button and its disabled picture, so a change here does not
    // swap them in a menu already open.
    sizeButton_->setEnabled(tool != kPaintBucket);
    opacityButton_->setEnabled(tool != kEraser);
    colorButton_->setEnabled(tool != kEraser);
}

void PenTipMenu::updateForEditInProgress() {
    auto state = tool_settings::openPageEditState();
    // Drawing closes an open menu. When it is hidden there is nothing to close, and a running
    // animation is left to finish.
    if (state && state->editInProgress() && !isHidden() && !isAnimationInProgress_) hide();
}

std::string PenTipMenu::getBrushButtonString(const std::string& tool) {
    if (tool == kPaintBucket) return "paintbucket";
    if (tool == kEraser) return "eraser";
    auto data = tool_settings::appData();
    if (!data) return "";
    StrokeSettingsDataPtr slot;
    if (tool == kBrush1) slot = data->brush1Settings();
    else if (tool == kBrush2) slot = data->brush2Settings();
    else if (tool == kBrush3) slot = data->brush3Settings();
    else if (tool == kBrush4) slot = data->brush4Settings();
    // A brush slot is named by its brush type, not by its number: if slot 2 holds a pencil,
    // selecting it gives the pencil's type text, which the caller places between "ic_" and ".png".
    return slot ? toolTypeAssetName(slot->brushType()) : "";
}

std::string PenTipMenu::toolTypeAssetName(const std::string& type) {
    // These four type texts double as image names; any other type gives an empty name.
    if (type == kBrushToolTypePencil || type == kBrushToolTypeBrush || type == kBrushToolTypeMarker ||
        type == kBrushToolTypePen) {
        return type;
    }
    return "";
}

void PenTipMenu::sendTrackingEvent() {
    if (trackingEvent_.empty()) return;
    // Taken out and cleared before sending, so one event goes out at most once, however often this
    // is called.
    const std::string event = std::move(trackingEvent_);
    trackingEvent_.clear();
    AnalyticService::trackActionWithId(event);
}

// Opening and closing.

void PenTipMenu::showHideMenu() {
    // The checks run in order of precedence, and the first three return: an open colour popover is
    // closed, the eyedropper gives way to the previous tool, and an open brush popover is closed.
    // Only after those does the call open or close the menu itself.
    const std::string tool = tool_settings::selectedTool();
    if (isColorPopoverShowing()) {
        dismissColorPopover(true);
        return;
    }
    if (tool == kEyedropper) {
        if (auto data = tool_settings::appData()) ToolSelectedCommand::performWithToolSelected(data->previousTool());
        NavMainView::hideAllPanelsExcept(nullptr);
        return;
    }
    if (isBrushPopoverShowing()) {
        dismissBrushPopover(true);
        return;
    }
    // Pan and move have no settings to show here, so the last painting tool or eraser is selected
    // first. There is no return: the menu then opens or closes in the same call.
    if (tool == kPan || tool == kMove) {
        if (auto data = tool_settings::appData()) {
            ToolSelectedCommand::performWithToolSelected(data->lastPaintingOrEraserToolSelected());
        }
    }
    if (isHidden()) show();
    else hide();
}

void PenTipMenu::show() {
    // Raising the counter retires any animation still running. If an opening got 5 and a closing
    // starts with 6, the opening's completions still hold 5, see the difference and do nothing.
    const unsigned generation = ++animationGeneration_;
    setHidden(false);
    brushButton_->setHidden(false);
    const std::pair<ui::Button*, ui::View*> optional[] = {{colorButton_.get(), colorButtonDisabled_.get()},
                                                          {sizeButton_.get(), sizeButtonDisabled_.get()},
                                                          {opacityButton_.get(), opacityButtonDisabled_.get()}};
    // Each pair shows either the button or its disabled picture, never both. The brush button has
    // no such picture and is always shown.
    for (const auto& [button, disabled] : optional) {
        button->setHidden(!button->isEnabled());
        disabled->setHidden(button->isEnabled());
    }
    buttonContainer_->setUserInteractionEnabled(true);
    isAnimationInProgress_ = true;
    // The event that goes out if nothing replaces it before hide() sends it.
    trackingEvent_ = kAnalyticTrackPenTipAbort;

    auto bg = backgroundView_;
    ui::View::animateWithDuration(0.1, [bg] { bg->setAlpha(0.3); });

    // The size, opacity and readout widgets are left out, so opening the menu neither unhides nor
    // scales them.
    const std::vector<ui::ViewPtr> springing = {colorButton_,         brushButton_,       sizeButton_,
                                                opacityButton_,       colorButtonDisabled_, sizeButtonDisabled_,
                                                opacityButtonDisabled_};
    std::weak_ptr<PenTipMenu> weak = self();
    // Grows past full size to 1.1 in 0.07 seconds and settles to 1.0 in 0.03, together as long as
    // the backdrop's fade of 0.1.
    ui::View::animateWithDuration(
        0.07, 0, ui::ViewAnimationOptionCurveLinear, [springing] { setScale(springing, overshootScale()); },
        [weak, springingViews = weakly(springing), generation](bool) {
            auto m = weak.lock();
            // Without this test an opening overtaken by hide() would scale the views back up while
            // they are closing.
            if (!m || m->animationGeneration_ != generation) return;
            const auto springing = strongly(springingViews);
            ui::View::animateWithDuration(
                0.03, 0, ui::ViewAnimationOptionCurveEaseOut, [springing] { setScale(springing, fullScale()); },
                [weak, generation](bool) {
                    auto m = weak.lock();
                    if (m && m->animationGeneration_ == generation) m->isAnimationInProgress_ = false;
                });
        });
}

void PenTipMenu::hide() {
    const unsigned generation = ++animationGeneration_;
    isAnimationInProgress_ = true;
    auto bg = backgroundView_;
    ui::View::animateWithDuration(0.1, [bg] { bg->setAlpha(0); });

    const std::vector<ui::ViewPtr> all = containerElements();
    // Only visible views take part in the small bounce, but the second step collapses all of them,
    // so hidden ones also start small at their next use.
    std::vector<ui::ViewPtr> visible;
    for (const auto& v : all) {
        if (!v->isHidden()) visible.push_back(v);
    }
    std::weak_ptr<PenTipMenu> weak = self();
    ui::View::animateWithDuration(
        0.03, 0, ui::ViewAnimationOptionCurveEaseIn, [visible] { setScale(visible, overshootScale()); },
        [weak, allViews = weakly(all), generation](bool) {
            auto m = weak.lock();
            if (!m || m->animationGeneration_ != generation) return;
            const auto all = strongly(allViews);
            ui::View::animateWithDuration(
                0.07, 0, ui::ViewAnimationOptionCurveLinear, [all] { setScale(all, collapsedScale()); },
                [weak, generation](bool) {
                    auto m = weak.lock();
                    if (m && m->animationGeneration_ == generation) m->finishHiding();
                });
        });
    // Sent as the closing begins, without waiting for the animation, so an overtaken closing has
    // still reported its event.
    sendTrackingEvent();
}

void PenTipMenu::finishHiding() {
    // Reached only by a closing that was not overtaken, so this cannot hide a menu that has been
    // reopened.
    for (const auto& v : containerElements()) v->setHidden(true);
    setHidden(true);
    isAnimationInProgress_ = false;
    // The eyedropper is selected only once everything is hidden. Clearing the request keeps a
    // later closing from selecting it again.
    if (selectEyedropperAfterMenuDismissed_) {
        ToolSelectedCommand::performWithToolSelected(kEyedropper);
        NavMainView::hideAllPanelsExcept("Eyedropper");
        selectEyedropperAfterMenuDismissed_ = false;
    }
}

void PenTipMenu::handOver(const std::vector<ui::ViewPtr>& leaving, std::function<void()> followUp) {
    // Still set when `followUp` runs, since nothing on this path clears it; that is left to the
    // follow-up.
    isAnimationInProgress_ = true;
    // Reads the counter without raising it: a hand-over belongs to the current opening, and any
    // show() or hide() after this point cancels its follow-up.
    const unsigned generation = animationGeneration_;
    std::weak_ptr<PenTipMenu> weak = self();
    ui::View::animateWithDuration(
        0.03, 0, ui::ViewAnimationOptionCurveEaseIn, [leaving] { setScale(leaving, overshootScale()); },
        [weak, leavingViews = weakly(leaving), generation, followUp](bool) {
            if (!weak.lock()) return;
            const auto leaving = strongly(leavingViews);
            ui::View::animateWithDuration(
                0.07, 0, ui::ViewAnimationOptionCurveLinear, [leaving] { setScale(leaving, collapsedScale()); },
                [weak, leavingViews, generation, followUp](bool) {
                    auto m = weak.lock();
                    // A closing that began meanwhile owns the elements now.
                    if (!m || m->animationGeneration_ != generation) return;
                    for (const auto& v : strongly(leavingViews)) v->setHidden(true);
                    m->runAfterDelay("handOverFollowUp", kFollowUpDelay, [m = m.get(), generation, followUp] {
                        // Tested once more because a closing can also begin during the delay,
                        // after the views were hidden.
                        if (m->animationGeneration_ == generation) followUp();
                    });
                });
        });
}

// A tap beside the buttons closes the whole menu and so sends the abort event unless another has
// replaced it.
void PenTipMenu::backgroundViewUp() { hide(); }
