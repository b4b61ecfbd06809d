/*
 * Builds the brush style panel, links its sliders to the active brush and slides it in and out
 * beside the toolbar. A slider action maps the thumb's position to a model value and sends a
 * command; the model's notification then comes back through the observers to refresh the sliders
 * and enable the revert button. Showing the panel first copies the brush's settings, and revert
 * sends that copy back. The two three-step sliders share a drag flag that keeps these
 * notifications from pulling the thumb away from the finger.
 */
#include "app/Classes/view/nav/brushstyle/brush_style_panel.h"

#include <cmath>

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/uikit/image.h"

namespace {

// Read once, as the border's width never changes while the program runs.
const float kBorderPadding = KPXViewConstants::panelBorderPadding();

constexpr cg::Float kSliderWidth = 200;
constexpr cg::Float kSliderHeight = 20;
constexpr cg::Float kSliderGap = 20;
constexpr cg::Float kRevertWidth = 198;
constexpr cg::Float kRevertHeight = 40;
// Must stay below 0.25, half the distance between steps, or the thumb could not rest anywhere
// between them.
constexpr float kSnapDistance = 0.2f;

// The nearest of the three positions 0, 0.5 and 1 (halves round away from zero).
float nearestStep(float position) { return std::round(2 * position) / 2; }

ui::ImagePtr image(const char* name) { return ui::Image::imageNamed(name); }

const std::string kPrefix = "instance.appData.activeBrushSettings.";

}  // namespace

BrushStylePanel::BrushStylePanel(const cg::Rect& frame) : ui::View(frame) {
    // Allocated once and refilled at each opening of the panel.
    savedSettings_ = std::make_shared<StrokeSettingsData>();
}

std::shared_ptr<BrushStylePanel> BrushStylePanel::createBrushStylePanel() {
    auto panel = std::make_shared<BrushStylePanel>(cg::Rect{0, 0, kWidth, kHeight});
    // Runs after make_shared because the callbacks it sets up need shared_from_this.
    panel->createPanelContents();
    return panel;
}

float BrushStylePanel::bgBorderPadding() { return kBorderPadding; }

std::weak_ptr<BrushStylePanel> BrushStylePanel::weakSelf() {
    return std::static_pointer_cast<BrushStylePanel>(shared_from_this());
}

void BrushStylePanel::createPanelContents() {
    // The background is one border wider than the panel and the content is inset by a border on
    // each side. With W = 220 and P = 2 the background is 222 wide and the content spans 2 to 220,
    // so sliding the background by 2 decides which side strip is cut off.
    const cg::Float P = kBorderPadding, W = frame().width(), H = frame().height();
    backgroundView_ = ui::View::make({0, 0, W + P, H});
    backgroundView_->setBackgroundColor(KPXViewConstants::panelBorderColor());
    addSubview(backgroundView_);
    contentView_ = ui::View::make({P, P, W + P - 2 * P, H - 2 * P});
    contentView_->setBackgroundColor(cg::Color::gray(229.0 / 255, 1));
    backgroundView_->addSubview(contentView_);
    // The order matters: each slider is placed below the control made before it, and the observers
    // come last because their callbacks use the sliders and the revert button.
    createBrushShapeView();
    createBrushFidelitySlider();
    createTaperLengthSlider();
    createVelocityTypeSlider();
    createRevertButton();
    addObservers();
    updateSliderValues();
}

void BrushStylePanel::createBrushShapeView() {
    // The full content height is passed, but the shape view cuts itself to its own fixed height.
    brushShapeView_ = BrushShapeView::make({0, 0, contentView_->frame().width(), contentView_->frame().height()});
    contentView_->addSubview(brushShapeView_);
}

// Reads the content view's width, so that view must exist before a slider is made.
cg::Float BrushStylePanel::sliderXOffset() const { return (contentView_->frame().width() - kSliderWidth) / 2; }

void BrushStylePanel::createTrack(ui::Slider& slider) {
    ui::ImagePtr track = image("slider_track.png");
    // The caps keep 10 points at the left and right ends unstretched; the middle fills the rest.
    if (track) track = track->resizableImageWithCapInsets({0, 10, 0, 10});
    // The same image serves both sides of the thumb, so the track shows no filled part.
    slider.setMinimumTrackImage(track, ui::ControlStateNormal);
    slider.setMaximumTrackImage(track, ui::ControlStateNormal);
}

void BrushStylePanel::createThumb(ui::Slider& slider, bool oval) {
    slider.setThumbImage(image(oval ? "thumbslider_oval_normal.png" : "thumbslider_round_normal.png"),
                         ui::ControlStateNormal);
    slider.setThumbImage(image(oval ? "thumbslider_oval_down.png" : "thumbslider_round_down.png"),
                         ui::ControlStateHighlighted);
}

ui::SliderPtr BrushStylePanel::createSlider(cg::Float y, bool oval) {
    auto slider = std::make_shared<ui::Slider>(cg::Rect{sliderXOffset(), y, kSliderWidth, kSliderHeight});
    // Reports changes while the thumb moves, which the live commands and the snapping depend on.
    slider->setContinuous(true);
    createTrack(*slider);
    createThumb(*slider, oval);
    contentView_->addSubview(slider);
    return slider;
}

void BrushStylePanel::createBrushFidelitySlider() {
    // With the shape view 132 tall, the three sliders start at 152, 192 and 232.
    brushFidelitySlider_ = createSlider(brushShapeView_->frame().maxY() + kSliderGap, true);
    auto self = weakSelf();
    brushFidelitySlider_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->brushFidelityAction(); },
                                    ui::ControlEventValueChanged);
    // A lift inside or outside the slider ends the drag, since the finger often drifts off the
    // narrow track.
    brushFidelitySlider_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->brushFidelityActionEnd(); },
                                    ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
}

void BrushStylePanel::createTaperLengthSlider() {
    // This slider needs no action for the end of a drag: it has no steps and does not use the drag
    // flag.
    taperLengthSlider_ = createSlider(brushFidelitySlider_->frame().maxY() + kSliderGap, false);
    taperLengthSlider_->setMinimumValueImage(image("ic_taper_left_normal.png"));
    taperLengthSlider_->setMaximumValueImage(image("ic_taper_right_normal.png"));
    auto self = weakSelf();
    taperLengthSlider_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->taperLengthAction(); },
                                  ui::ControlEventValueChanged);
}

void BrushStylePanel::createVelocityTypeSlider() {
    velocityTypeSlider_ = createSlider(taperLengthSlider_->frame().maxY() + kSliderGap, true);
    auto self = weakSelf();
    velocityTypeSlider_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->velocityTypeAction(); },
                                   ui::ControlEventValueChanged);
    velocityTypeSlider_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->velocityTypeActionEnd(); },
                                   ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
}

void BrushStylePanel::createRevertButton() {
    // Both edges are taken in the background view's coordinates, where the content view's frame lives.
    const cg::Rect content = contentView_->frame();
    // Rounded to whole points so that the button's images are not drawn across pixel edges.
    revertButton_ = std::make_shared<ui::Button>(cg::Rect{std::round((content.maxX() - kRevertWidth) / 2),
                                                          std::round(content.maxY() - 20 - kRevertHeight),
                                                          kRevertWidth, kRevertHeight});
    revertButton_->setBackgroundImage(image("btn_medium_normal.png"), ui::ControlStateNormal);
    revertButton_->setBackgroundImage(image("btn_medium_highlighted.png"), ui::ControlStateHighlighted);
    revertButton_->setBackgroundImage(image("btn_medium_disabled.png"), ui::ControlStateDisabled);
    revertButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Center);
    revertButton_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    revertButton_->setTitle(kpx::LocalizeZString("$$$/BrushStylePanel/Revert=Revert"), ui::ControlStateNormal);
    revertButton_->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    revertButton_->setFont(ViewConstants::uiBoldFontWithSize(13));
    auto self = weakSelf();
    revertButton_->addAction([self](ui::Control&) { if (auto p = self.lock()) p->revertSettingsAction(); },
                             ui::ControlEventTouchUpInside);
    contentView_->addSubview(revertButton_);
}

// Mappings.

float BrushStylePanel::brushFidelityMapFromModel(float fidelity) { return fidelity; }
// A position of 0.2 gives 0, 0.3 gives 0.5 and 0.8 gives 1, so the model gets one of three values.
float BrushStylePanel::brushFidelityMapToModel(float position) { return nearestStep(position); }

float BrushStylePanel::velocityTypeMapFromModel(std::int32_t velocityType) {
    // Model values 1 and 2 sit at the left and right ends. Any other value, 0 included, shows in
    // the middle.
    if (velocityType == 1) return 0;
    if (velocityType == 2) return 1;
    return 0.5f;
}

std::int32_t BrushStylePanel::velocityTypeMapToModel(float position) {
    const float step = nearestStep(position);
    // Comparing floats exactly is fine here, as nearestStep yields exact halves.
    if (step == 0) return 1;
    if (step == 1) return 2;
    return 0;
}

// The slider runs against the model: a taper length of 0.8 sits at 0.2. The mapping is its own
// inverse, so the other direction has the same form.
float BrushStylePanel::taperLengthMapFromModel(float taperLength) { return 1 - taperLength; }
float BrushStylePanel::taperLengthMapToModel(float position) { return 1 - position; }

float BrushStylePanel::updateTriStateSlider(ui::Slider& slider, float mappedFromModelValue) {
    // During a drag the model already holds the rounded step, and writing it back would make the
    // thumb jump. The thumb therefore follows the finger and snaps within 0.2 of a step: 0.15 goes
    // to 0, while 0.25 stays. The flag covers both three-step sliders, so the one not being
    // dragged also goes by its own thumb.
    if (isDraggingTriStateSlider_) {
        const float finger = slider.value();
        const float step = nearestStep(finger);
        if (std::fabs(finger - step) < kSnapDistance) slider.setValue(step);
        return slider.value();
    }
    slider.setValue(mappedFromModelValue);
    return slider.value();
}

void BrushStylePanel::updateSliderValues() {
    auto brush = tool_settings::activeBrushSettings();
    // Without an active brush the sliders keep what they show.
    if (!brush) return;
    const float fidelity = updateTriStateSlider(*brushFidelitySlider_, brushFidelityMapFromModel(brush->fidelity()));
    // The returned value is where the thumb ended up, not the model's value, so an end icon lights
    // up when the thumb sits exactly on that end.
    brushFidelitySlider_->setMinimumValueImage(
        image(fidelity == 0 ? "ic_smoothness_left_highlighted.png" : "ic_smoothness_left_normal.png"));
    brushFidelitySlider_->setMaximumValueImage(
        image(fidelity == 1 ? "ic_smoothness_right_highlighted.png" : "ic_smoothness_right_normal.png"));
    // Needs no drag check, because mapping to the model and back returns the thumb's own position.
    taperLengthSlider_->setValue(taperLengthMapFromModel(brush->taperLength()));
    const float velocity = updateTriStateSlider(*velocityTypeSlider_, velocityTypeMapFromModel(brush->velocityType()));
    velocityTypeSlider_->setMinimumValueImage(
        image(velocity == 0 ? "ic_velocity_left_highlighted.png" : "ic_velocity_left_normal.png"));
    velocityTypeSlider_->setMaximumValueImage(
        image(velocity == 1 ? "ic_velocity_right_highlighted.png" : "ic_velocity_right_normal.png"));
}

// Actions.

void BrushStylePanel::brushFidelityAction() {
    // Set before the command, since the notification it causes reads the flag in
    // updateTriStateSlider.
    isDraggingTriStateSlider_ = true;
    BrushFidelityCommand::performWithFidelity(brushFidelityMapToModel(brushFidelitySlider_->value()));
}

void BrushStylePanel::brushFidelityActionEnd() {
    // Cleared before the command, so that a notification now moves the thumb onto the stored step:
    // released at 0.28, it goes to 0.5.
    isDraggingTriStateSlider_ = false;
    BrushFidelityCommand::performWithFidelity(brushFidelityMapToModel(brushFidelitySlider_->value()));
}

void BrushStylePanel::velocityTypeAction() {
    isDraggingTriStateSlider_ = true;
    // Sent as a model value, not a position: a thumb at 0.9 rounds to 1, which is sent as 2.
    BrushVelocityTypeCommand::performWithVelocityType(velocityTypeMapToModel(velocityTypeSlider_->value()));
}

void BrushStylePanel::velocityTypeActionEnd() {
    // As with fidelity, the flag must drop first for the thumb to settle on its step.
    isDraggingTriStateSlider_ = false;
    BrushVelocityTypeCommand::performWithVelocityType(velocityTypeMapToModel(velocityTypeSlider_->value()));
}

void BrushStylePanel::taperLengthAction() {
    BrushTaperLengthCommand::performWithTaperLength(taperLengthMapToModel(taperLengthSlider_->value()));
}

void BrushStylePanel::revertSettingsAction() {
    // Sends back the settings copied when the panel was last opened.
    RevertBrushSettingsCommand::performWithSettings(savedSettings_);
    // The copy's change notifications enable the button first.
    revertButton_->setEnabled(false);
}

// Observation.

void BrushStylePanel::addObservers() {
    // A second call would otherwise register the callbacks twice.
    if (isObserving_) return;
    auto self = weakSelf();
    for (const char* key : {"brushSize", "brushYScale", "brushAngle"}) {
        // These three settings have no slider here, so a change just enables the revert button.
        observations_.push_back(tool_settings::observeModel(kPrefix + key, [self] {
            if (auto p = self.lock()) p->observedSettingChanged(false);
        }));
    }
    for (const char* key : {"fidelity", "taperLength", "velocityType"}) {
        observations_.push_back(tool_settings::observeModel(kPrefix + key, [self] {
            if (auto p = self.lock()) p->observedSettingChanged(true);
        }));
    }
    isObserving_ = true;
}

void BrushStylePanel::removeObservers() {
    if (!isObserving_) return;
    observations_.clear();
    // Lets addObservers register again later.
    isObserving_ = false;
}

void BrushStylePanel::observedSettingChanged(bool updateSliders) {
    if (updateSliders) updateSliderValues();
    // This also runs for changes made by the panel's own controls, which is how a drag makes
    // revert available.
    revertButton_->setEnabled(true);
}

// Showing and hiding.

bool BrushStylePanel::toolbarOnTheRight() const {
    auto data = tool_settings::appData();
    // Position 1 means right; other values, and missing app data, count as left.
    return data && data->toolbarPosition() == 1;
}

void BrushStylePanel::showBrushStylePanel(bool show, bool animated) {
    // Besides saving work, this keeps a repeated show from replacing the saved settings with ones
    // already edited.
    if (show == isShowing_) return;
    // The background slides inside a fixed frame, so the part outside must be cut off.
    setClipsToBounds(true);
    const bool right = toolbarOnTheRight();
    const cg::Rect f = frame();
    // The starting point is the panel's edge next to the toolbar. With the toolbar on the right, a
    // start of 1000 and a width of 220 put the frame at 780.
    setFrame({right ? startingPoint_.x - f.width() : startingPoint_.x, startingPoint_.y, f.width(), f.height()});
    const cg::Float P = kBorderPadding;
    const cg::Rect bg = backgroundView_->frame();
    const cg::Float bgWidth = bg.width();
    if (show) {
        // Copies the values, so later edits to the brush leave the saved ones as they were.
        if (auto brush = tool_settings::activeBrushSettings()) savedSettings_->copySettingsFrom(brush);
        // Nothing has changed since the copy, so there is nothing to revert yet.
        revertButton_->setEnabled(false);
        setHidden(false);
        // Places the background just outside the clipped frame on the toolbar's side. With a panel
        // width of 220 and a border of 2 it starts at 220 on the right or −222 on the left, then
        // slides to 0 or −2.
        backgroundView_->setFrame({right ? bgWidth - P : -bgWidth, bg.minY(), bgWidth, bg.height()});
    }
    // The border strip on the toolbar's side lies outside the clipped bounds once shown.
    const cg::Float targetX = right ? (show ? 0 : bgWidth - P) : (show ? -P : -bgWidth);
    auto slide = [this, targetX, bgWidth] {
        const cg::Rect b = backgroundView_->frame();
        backgroundView_->setFrame({targetX, b.minY(), bgWidth, b.height()});
        backgroundView_->setTransform(cg::AffineTransform::identity());
    };
    auto self = weakSelf();
    auto done = [self, show](bool finished) {
        auto panel = self.lock();
        // An interrupted hide reports that it did not finish; hiding the panel then could remove
        // one that has just been shown again.
        if (panel && !show && finished) panel->setHidden(true);
    };
    if (animated) {
        ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, slide, done);
    } else {
        slide();
        done(true);
    }
    // Changed at once, not when the slide ends, so a call for the opposite state is accepted in
    // mid-slide.
    isShowing_ = show;
    // Closes the coach mark too, so that it is not still open when the panel next appears.
    if (!show) brushShapeView_->hideGuidance();
}
