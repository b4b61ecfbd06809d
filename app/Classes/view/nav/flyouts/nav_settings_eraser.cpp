/*
 * Builds the eraser flyout for the pad and the phone and runs its single slider. A registered
 * builder creates the views and connects the touch area to the flyout, and awakeFromNib then
 * finishes the set-up, which needs the finished object. Touches on the area come back as delegate
 * calls. Those that show, move or read the slider go through slider_ with an anchor built for that
 * call. A broadcast, a tap or the delayed selector can hide the slider again, and
 * disableHideSizeSlider_ records whether a tap opened it.
 */
#include "app/Classes/view/nav/flyouts/nav_settings_eraser.h"

#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/flyouts/flyout_layout.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/run_loop.h"

namespace {

// The constructor both registers a handler under this name and hands the name to slider_. The two
// must stay the same string, or the delayed hide finds no handler.
const char* const kHideEraserSelector = "hideEraserSlider";

}  // namespace

// slider_ receives a factory and not a slider, so building a flyout does not yet build its slider.
NavSettingsEraser::NavSettingsEraser(const cg::Rect& frame)
    : ui::View(frame),
      slider_({[] { return std::static_pointer_cast<BaseSlider>(EraserSlider::createEraserSlider()); }, 1,
               NavConstants::kEraserSize(), kHideEraserSelector, false, NavConstants::kEraserSliderMinValue(),
               NavConstants::kEraserSliderMaxValue()}) {
    setBackgroundColor(cg::Color::clear());
    registerSelector(kHideEraserSelector, [this] { hideEraserSlider(); });
}

// The view centre's observer block holds a weak pointer, so the token is all that has to be given
// up here.
NavSettingsEraser::~NavSettingsEraser() { broadcast_.remove(); }

void NavSettingsEraser::registerInterfaceFiles() {
    // The pad builder goes under the plain name, the other under the name with "~iphone" added,
    // here "NavSettingsEraser~iphone".
    for (const bool pad : {true, false}) {
        const std::string name = std::string(kInterfaceFile) + (pad ? "" : "~iphone");
        // pad is captured by value because the builder runs when the interface is loaded, after
        // the loop variable is gone.
        kpx::UIViewRegisterNib(name, [pad] {
            const auto& m = flyout_layout::metrics(pad);
            auto flyout = std::make_shared<NavSettingsEraser>(cg::Rect{0, 0, m.width, flyout_layout::flyoutHeight(m, 1)});
            const cg::Rect buttonFrame = flyout_layout::buttonFrame(m, 1);
            auto button = flyout_layout::makeSettingButton(buttonFrame);
            flyout->addSubview(button);
            auto indicator = std::make_shared<EraserIndicator>(flyout_layout::indicatorFrame(buttonFrame));
            indicator->setUserInteractionEnabled(false);
            flyout->addSubview(indicator);
            auto caption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 1));
            flyout->addSubview(caption);
            // Added last and with the button's own frame, so it lies over the button, indicator
            // and caption and is the first to be offered touches there.
            auto area = std::make_shared<TouchSlider>(buttonFrame);
            flyout->addSubview(area);
            // The outlets are weak pointers. The subview list owns the views, so each must be
            // added to the flyout to outlive this builder.
            flyout->btnEraser_ = button;
            flyout->eraserIndicator_ = indicator;
            flyout->sizeLabel_ = caption;
            flyout->eraserTouchSlider_ = area;
            // The connections the interface file makes.
            area->setTouchSliderDelegate(flyout);
            // The flyout wakes last, once its outlets are set, because its own set-up reads
            // sizeLabel().
            indicator->awakeFromNib();
            area->awakeFromNib();
            flyout->awakeFromNib();
            return flyout;
        });
    }
}

std::shared_ptr<NavSettingsEraser> NavSettingsEraser::createNavSettingsEraser() {
    // Checking the plain name is enough, as registerInterfaceFiles registers both variants
    // together.
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    // The result is null if the loaded view is of another type.
    return std::dynamic_pointer_cast<NavSettingsEraser>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void NavSettingsEraser::awakeFromNib() {
    if (auto label = sizeLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsEraser/Size=size"));
    // The toolbar fades the flyout in when it shows it.
    setAlpha(0);
    // shared_from_this needs an owning shared_ptr, so this cannot move into the constructor. The
    // weak copy keeps the observer from holding the flyout alive.
    std::weak_ptr<NavSettingsEraser> weak = std::static_pointer_cast<NavSettingsEraser>(shared_from_this());
    broadcast_ = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->navNotification(notification);
        });
}

// Just stores the values. They take effect when anchor() next copies them for slider_.
void NavSettingsEraser::positionSettingsEraserToolbarWidthSketchWidth(int toolbarPosition, float toolbarWidth, float) {
    toolbarPosition_ = toolbarPosition;
    toolbarWidth_ = toolbarWidth;
}

void NavSettingsEraser::cancelTimers() { ns::RunLoop::main().cancelPreviousPerformRequests(self()); }

// The static cast holds because the factory given to slider_ makes an EraserSlider and nothing
// else. Callers check for null, since there may be no slider yet.
std::shared_ptr<EraserSlider> NavSettingsEraser::eraserSlider() const {
    return std::static_pointer_cast<EraserSlider>(slider_.slider());
}

// Gathers what slider_ needs to place and connect the slider. The view pointers are raw and stay
// good only while the subviews exist, so build an anchor per call and do not keep one.
FlyoutSlider::Anchor NavSettingsEraser::anchor() {
    FlyoutSlider::Anchor a;
    a.owner = this;
    a.delegate = std::static_pointer_cast<NavSettingsEraser>(shared_from_this());
    auto indicator = eraserIndicator();
    auto button = btnEraser();
    a.indicator = indicator.get();
    a.button = button.get();
    a.touchArea = eraserTouchSlider().get();
    a.toolbarPosition = toolbarPosition_;
    a.toolbarWidth = toolbarWidth_;
    return a;
}

void NavSettingsEraser::showEraserSliderAnimated(bool show, bool animated) { slider_.show(show, animated, anchor()); }

// Hides the slider on a hide-all, with two exceptions. One that excludes the eraser size object
// leaves it alone. One that excludes the brush sliders leaves it alone only while
// disableHideSizeSlider_ is false. So a true flag lets the slider be hidden here, the reverse of
// what its name suggests.
void NavSettingsEraser::navNotification(const ns::Notification& notification) {
    if (!NavNotification::isHideAll(notification)) return;
    if (NavNotification::excludesObject(notification, NavConstants::kEraserSize())) return;
    // A value drag keeps the slider through the hide-all an edit posts; one opened by a tap goes.
    if (!NavNotification::excludes(notification, NavNotification::kBrushSliders) || disableHideSizeSlider_) {
        hideEraserSlider();
    }
}

// The touch area covers the button, so the highlight is set by hand here and cleared when the
// touches end.
void NavSettingsEraser::touchSliderTouchesBeganFor(TouchSlider&) {
    if (auto button = btnEraser()) button->setHighlighted(true);
}

void NavSettingsEraser::touchSliderTouchesEndedFor(TouchSlider&) {
    if (auto button = btnEraser()) button->setHighlighted(false);
}

void NavSettingsEraser::touchSliderToggleVisibilityFor(TouchSlider&) {
    // The flag is false while the slider changes state and is set afterwards only if it is really
    // showing. From closed, the tap shows it and the flag ends true; from open, the tap hides it
    // and the flag stays false.
    disableHideSizeSlider_ = false;
    showEraserSliderAnimated(!slider_.isShown(), true);
    if (slider_.isShown()) disableHideSizeSlider_ = true;
}

void NavSettingsEraser::touchSliderShowSliderForShowFlag(TouchSlider&, bool show) { showEraserSliderAnimated(show, true); }

void NavSettingsEraser::touchSliderMoveDraggerForSliderValue(TouchSlider&, float value) {
    // Moving the value turns a slider opened by a tap into one held by a drag, so a hide-all that
    // excludes the brush sliders no longer closes it.
    disableHideSizeSlider_ = false;
    // This runs for each value the drag reports, so create must leave a slider that is already
    // made as it is.
    slider_.create(anchor());
    if (auto slider = eraserSlider()) {
        slider->moveDraggerMaxValueUpdateModel(value, NavConstants::kEraserSliderMaxValue(), true);
    }
}

float NavSettingsEraser::touchSliderGetValueFor(TouchSlider&) {
    // The slider is made before it is asked, so that a drag before it was ever shown starts from the model.
    slider_.create(anchor());
    auto slider = eraserSlider();
    return slider ? slider->getSliderValue() : 0.0f;
}

void NavSettingsEraser::sliderTouchesBeganMoved() { slider_.restartAutoHide(*this); }

ui::ViewPtr NavSettingsEraser::hitTest(cg::Point point, ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    // Hits on the flyout's own background or the slider's bare surface count as misses, so those
    // touches can reach whatever lies behind. Hits on views inside them are returned as usual.
    if (hit.get() == this || (hit && hit == slider_.slider())) return nullptr;
    return hit;
}

bool NavSettingsEraser::pointInside(cg::Point point, ui::Event*) const {
    return flyout_layout::pointInsideFlyout(*this, point);
}
