/*
 * Builds the paint bucket flyout and keeps its two swatches in step with the bucket's settings.
 * The opacity half works through slider_, which is given a fresh anchor for each show, create or
 * move, while the colour half is handed to color_. Values flow out through the slider and the
 * colour command and come back through model observers that repaint the swatches. Those observers
 * can be stopped and restarted separately from the view centre broadcast, which hides the slider.
 * awakeFromNib has to run after the outlets are set, since it reads them all.
 */
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"

#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/flyouts/flyout_layout.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/run_loop.h"

namespace {

// The constructor registers the handler under this name and passes the same name to slider_, so
// both uses must match.
const char* const kHideBucketOpacitySelector = "hideOpacitySlider";

// Reads the colour afresh at each call and gives null when there are no bucket settings, so users
// of the result must accept null.
KPXColorValuePtr bucketColor() {
    auto bucket = tool_settings::paintBucketSettings();
    return bucket ? bucket->color() : nullptr;
}

}  // namespace

// color_ gets a reader and a writer in place of a colour of its own. Writing goes through
// PaintBucketColorCommand, and the colour observer then brings the change back to the swatches.
NavSettingsPaintBucket::NavSettingsPaintBucket(const cg::Rect& frame)
    : ui::View(frame),
      color_(bucketColor, [](KPXColorValuePtr color) { PaintBucketColorCommand::performWithColor(std::move(color)); }),
      slider_({[] { return std::static_pointer_cast<BaseSlider>(OpacitySlider::createOpacitySliderForPaintBucket()); },
               2, NavConstants::kPaintBucketOpacity(), kHideBucketOpacitySelector, true, NavConstants::kOpacitySliderMinValue(),
               NavConstants::kOpacitySliderMaxValue()}) {
    setBackgroundColor(cg::Color::clear());
    registerSelector(kHideBucketOpacitySelector, [this] { hideOpacitySlider(); });
}

// The model observations and the broadcast are kept in separate members, so both have to be ended
// here.
NavSettingsPaintBucket::~NavSettingsPaintBucket() {
    removeObservers();
    broadcast_.remove();
}

void NavSettingsPaintBucket::registerInterfaceFiles() {
    for (const bool pad : {true, false}) {
        const std::string name = std::string(kInterfaceFile) + (pad ? "" : "~iphone");
        kpx::UIViewRegisterNib(name, [pad] {
            const auto& m = flyout_layout::metrics(pad);
            // The height is worked out for two slots: opacity in slot 1 and colour in slot 2. The
            // frames below use the same slot numbers.
            auto flyout =
                std::make_shared<NavSettingsPaintBucket>(cg::Rect{0, 0, m.width, flyout_layout::flyoutHeight(m, 2)});
            const cg::Rect opacityFrame = flyout_layout::buttonFrame(m, 1);
            auto button = flyout_layout::makeSettingButton(opacityFrame);
            flyout->addSubview(button);
            auto swatch = flyout_layout::addOpacitySwatch(*flyout, opacityFrame);
            auto opacityCaption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 1));
            flyout->addSubview(opacityCaption);
            // Added after the button and swatch and with the button's frame, so it lies on top of
            // them and is offered touches first.
            auto area = std::make_shared<TouchSlider>(opacityFrame);
            flyout->addSubview(area);
            // The colour views are handed to color_ as a group, and the flyout's colour accessors
            // ask color_ for them.
            flyout->color_.setOutlets(flyout_layout::addColorSlot(*flyout, flyout_layout::buttonFrame(m, 2)));
            auto colorCaption = flyout_layout::makeCaption(flyout_layout::captionFrame(m, 2));
            flyout->addSubview(colorCaption);
            // These are weak pointers. The views live on because they were added as subviews
            // above.
            flyout->btnOpacity_ = button;
            flyout->opacityIndicator_ = swatch;
            flyout->opacityLabel_ = opacityCaption;
            flyout->colorLabel_ = colorCaption;
            flyout->opacityTouchSlider_ = area;
            area->awakeFromNib();
            flyout->awakeFromNib();
            return flyout;
        });
    }
}

std::shared_ptr<NavSettingsPaintBucket> NavSettingsPaintBucket::createNavSettingsPaintBucket() {
    // One check covers both variants, because they are registered together.
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<NavSettingsPaintBucket>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void NavSettingsPaintBucket::awakeFromNib() {
    // The toolbar fades the flyout in when it shows it.
    setAlpha(0);
    // This strong pointer lasts only for the set-up. The observer blocks take weak copies, so they
    // do not keep the flyout alive.
    auto self = std::static_pointer_cast<NavSettingsPaintBucket>(shared_from_this());
    if (auto area = opacityTouchSlider()) area->setTouchSliderDelegate(self);
    if (auto area = colorTouchSlider()) area->setDelegate(self);
    if (auto label = opacityLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsPaintBucket/Opacity=opacity"));
    if (auto label = colorLabel()) label->setText(kpx::LocalizeZString("$$$/NavSettingsPaintBucket/Color=color"));
    // Paints both swatches from the model now, without waiting for a first change to be observed.
    colorChange();
    if (auto swatch = opacityIndicator()) swatch->layer()->setCornerRadius(3);
    // Layout type 0 replaces the frames of the colour slot. The button and touch area share one
    // frame, and the swatch and triangle sit 2 points inside it on each side: 90 + 2 = 92 across,
    // 132 + 2 = 134 down, 58 - 4 = 54 wide and 44 - 4 = 40 high. Change the four together.
    if (ViewConstants::layoutType() == 0) {
        if (auto swatch = colorIndicator()) swatch->setFrame({92, 134, 54, 40});
        if (auto triangle = previousColorIndicator()) triangle->setFrame({92, 134, 54, 40});
        if (auto button = btnColor()) button->setFrame({90, 132, 58, 44});
        if (auto area = colorTouchSlider()) area->setFrame({90, 132, 58, 44});
    }
    color_.setUp();
    std::weak_ptr<NavSettingsPaintBucket> weak = self;
    broadcast_ = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto flyout = weak.lock()) flyout->navNotification(notification);
        });
    addObservers();
}

// Stores the values for the next anchor() call and does not move a slider by itself.
void NavSettingsPaintBucket::positionSettingsPaintBucketToolbarWidth(int toolbarPosition, float toolbarWidth) {
    toolbarPosition_ = toolbarPosition;
    toolbarWidth_ = toolbarWidth;
}

void NavSettingsPaintBucket::cancelTimers() { ns::RunLoop::main().cancelPreviousPerformRequests(self()); }

std::shared_ptr<OpacitySlider> NavSettingsPaintBucket::opacitySlider() const {
    return std::static_pointer_cast<OpacitySlider>(slider_.slider());
}

// The swatch shows the bucket's colour at the bucket's opacity. If the settings, the swatch or the
// colour is missing, it keeps what it last showed.
void NavSettingsPaintBucket::setOpacityIndicator() {
    auto bucket = tool_settings::paintBucketSettings();
    auto swatch = opacityIndicator();
    if (bucket && swatch && bucket->color()) swatch->setBackgroundColor(bucket->color()->asUIColorWithOpacity(bucket->opacity()));
}

// The opacity swatch is tinted with the colour too, so a colour change repaints both swatches,
// while an opacity change needs setOpacityIndicator alone.
void NavSettingsPaintBucket::colorChange() {
    setOpacityIndicator();
    color_.showColor();
}

void NavSettingsPaintBucket::addObservers() {
    // A second call without removeObservers between would otherwise add the same observations
    // again and repaint twice for each change.
    if (isObserving()) return;
    std::weak_ptr<NavSettingsPaintBucket> weak = std::static_pointer_cast<NavSettingsPaintBucket>(shared_from_this());
    observations_.push_back(tool_settings::observeModel("instance.appData.paintBucketSettings.opacity", [weak] {
        if (auto flyout = weak.lock()) flyout->setOpacityIndicator();
    }));
    observations_.push_back(tool_settings::observeModel("instance.appData.paintBucketSettings.color", [weak] {
        if (auto flyout = weak.lock()) flyout->colorChange();
    }));
}

// Leaves broadcast_ in place, so hide-all notifications still work while the model is not being
// followed. An empty list also lets addObservers start again.
void NavSettingsPaintBucket::removeObservers() { observations_.clear(); }

// The view pointers are raw and depend on the subviews staying in place, so the anchor is made for
// each call and not stored.
FlyoutSlider::Anchor NavSettingsPaintBucket::anchor() {
    FlyoutSlider::Anchor a;
    a.owner = this;
    a.delegate = std::static_pointer_cast<NavSettingsPaintBucket>(shared_from_this());
    a.indicator = opacityIndicator().get();
    a.button = btnOpacity().get();
    a.touchArea = opacityTouchSlider().get();
    a.toolbarPosition = toolbarPosition_;
    a.toolbarWidth = toolbarWidth_;
    return a;
}

void NavSettingsPaintBucket::showOpacitySliderAnimated(bool show, bool animated) { slider_.show(show, animated, anchor()); }

void NavSettingsPaintBucket::navNotification(const ns::Notification& notification) {
    // color_ is given every notification, before the tests below drop those that do not concern
    // the opacity slider.
    color_.navNotification(notification);
    if (!NavNotification::isHideAll(notification)) return;
    // This is the one exclusion that spares the slider. Unlike the eraser flyout, excluding the
    // brush sliders makes no difference here, and no flag tells a tap from a drag.
    if (NavNotification::excludesObject(notification, NavConstants::kPaintBucketOpacity())) return;
    hideOpacitySlider();
}

// The button lies under the touch area, so its pressed look is switched on here and off in
// touchSliderTouchesEndedFor.
void NavSettingsPaintBucket::touchSliderTouchesBeganFor(TouchSlider&) {
    if (auto button = btnOpacity()) button->setHighlighted(true);
}

void NavSettingsPaintBucket::touchSliderTouchesEndedFor(TouchSlider&) {
    if (auto button = btnOpacity()) button->setHighlighted(false);
}

void NavSettingsPaintBucket::touchSliderToggleVisibilityFor(TouchSlider&) {
    showOpacitySliderAnimated(!slider_.isShown(), true);
}

void NavSettingsPaintBucket::touchSliderShowSliderForShowFlag(TouchSlider&, bool show) {
    showOpacitySliderAnimated(show, true);
}

void NavSettingsPaintBucket::touchSliderMoveDraggerForSliderValue(TouchSlider& sender, float value) {
    // Values from any other touch slider are ignored. If the outlet has gone, the comparison is
    // with null and the call does nothing.
    if (&sender != opacityTouchSlider().get()) return;
    // Runs again for each value of a drag, so it relies on create keeping a slider that already
    // exists.
    slider_.create(anchor());
    if (auto slider = opacitySlider()) {
        slider->moveDraggerMaxValueUpdateModel(value, NavConstants::kOpacitySliderMaxValue(), true);
    }
}

float NavSettingsPaintBucket::touchSliderGetValueFor(TouchSlider&) {
    // The slider is made before it is asked, so that a drag before it was ever shown starts from the model.
    slider_.create(anchor());
    auto slider = opacitySlider();
    return slider ? slider->getSliderValue() : 0.0f;
}

void NavSettingsPaintBucket::sliderTouchesBeganMoved() { slider_.restartAutoHide(*this); }

void NavSettingsPaintBucket::dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                                      cg::Point) {
    // The flyout passes itself along as a plain view; the location of the drag is not used.
    color_.startDragging(manager, view, std::static_pointer_cast<ui::View>(shared_from_this()));
}

ui::ViewPtr NavSettingsPaintBucket::hitTest(cg::Point point, ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    // The flyout's background and the slider's bare surface let touches through, while their
    // subviews, the colour button's among them, still receive theirs.
    if (hit.get() == this || (hit && hit == slider_.slider())) return nullptr;
    return hit;
}

bool NavSettingsPaintBucket::pointInside(cg::Point point, ui::Event*) const {
    return flyout_layout::pointInsideFlyout(*this, point);
}
