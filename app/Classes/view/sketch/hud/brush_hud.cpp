/*
 * Shows a brush's opacity and size beside a press and changes one of them as the finger drags.
 * setInitialLocation has to come first: it loads the active brush's settings, records the starting
 * values and places the widgets. Pan events then pick a direction once the finger has moved far
 * enough, horizontal for opacity and vertical for size, and each later point sets the value from
 * its distance to the press. The widget not in use gives way to a numeric readout. Showing and
 * hiding run in chained animations, and a show counter keeps a late hide from covering a newer
 * show.
 */
#include "app/Classes/view/sketch/hud/brush_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/components/view_constants.h"

namespace {

// The two ranges turn a value into a fraction of its span and back, so that a drag of a given
// length moves either setting by the same share.
const float kOpacityRange = kMaxBrushOpacity - kMinBrushOpacity;
const float kSizeRange = kMaxBrushSize - kMinBrushSize;

constexpr double kPopDuration = 0.07;
constexpr double kSettleDuration = 0.03;
constexpr double kBackgroundFade = 0.1;
constexpr double kReadoutDelay = 0.1;

std::string formatted(const char* format, double value) {
    // Longer text would be cut to 31 characters, never written past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Sets a view's transform if it still exists. Animation completions hold their views weakly: a view
// holds its running animations, so a strong hold would keep both alive when the display goes first.
void transformIfAlive(const std::weak_ptr<ui::View>& view, const cg::AffineTransform& t) {
    if (auto alive = view.lock()) alive->setTransform(t);
}

// Pops a view past its size, then settles it at rest.
void popIn(const ui::ViewPtr& view, double delay = 0) {
    // The two stages take 0.07 and 0.03 seconds, a tenth in all after the delay. The view grows
    // from whatever transform it has, so callers collapse it beforehand where it should start
    // small.
    std::weak_ptr<ui::View> weak = view;
    ui::View::animateWithDuration(
        kPopDuration, delay, ui::ViewAnimationOptionCurveLinear,
        [weak] { transformIfAlive(weak, BrushHUD::poppedTransform()); },
        [weak](bool) {
            ui::View::animateWithDuration(kSettleDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
                                          [weak] { transformIfAlive(weak, BrushHUD::restTransform()); });
        });
}

}  // namespace

cg::AffineTransform BrushHUD::collapsedTransform() {
    return cg::AffineTransform::makeScale(kCollapsedScale, kCollapsedScale);
}
cg::AffineTransform BrushHUD::poppedTransform() { return cg::AffineTransform::makeScale(kPoppedScale, kPoppedScale); }
cg::AffineTransform BrushHUD::restTransform() { return cg::AffineTransform::identity(); }

// Displays have to be made here and not with the constructor alone: build() creates the widgets
// that the other methods use without a null check.
std::shared_ptr<BrushHUD> BrushHUD::make(const cg::Rect& frame) {
    auto hud = std::make_shared<BrushHUD>(frame);
    hud->build(frame);
    return hud;
}

BrushHUD::BrushHUD(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

void BrushHUD::build(const cg::Rect& frame) {
    backgroundView_ = ui::View::make(frame);
    backgroundView_->setBackgroundColor(cg::Color::gray(0));
    backgroundView_->setAlpha(0);
    backgroundView_->setUserInteractionEnabled(false);
    addSubview(backgroundView_);
    opacityWidget_ = OpacityWidget::make({0, 0, kOpacityWidgetSize.width, kOpacityWidgetSize.height});
    addSubview(opacityWidget_);
    sizeWidget_ = SizeWidget::make({0, 0, kSizeWidgetSize.width, kSizeWidgetSize.height});
    addSubview(sizeWidget_);
    readoutWidget_ = ReadoutWidget::make({0, 0, kReadoutWidgetSize.width, kReadoutWidgetSize.height});
    addSubview(readoutWidget_);
    // Both start collapsed, so the first show has something to pop from.
    opacityWidget_->setTransform(collapsedTransform());
    sizeWidget_->setTransform(collapsedTransform());
    // The base method is called directly, because the override would run the hide animation on a
    // display that has not been shown.
    ui::View::setHidden(true);
}

bool BrushHUD::isPad() const { return ViewConstants::layoutType() == 1; }

void BrushHUD::setInitialLocation(cg::Point p) {
    // A press at exactly (0, 0) is ignored, and the location and settings of the press before stay
    // in force.
    if (p.x == 0 && p.y == 0) return;
    initialLocation_ = p;
    const ModelPtr model = Model::instance();
    const StrokeSettingsDataPtr settings =
        model && model->appData() ? model->appData()->activeBrushSettings() : nullptr;
    // Held weakly, and reset when there are no settings, so a drag cannot write to the brush of an
    // earlier press.
    activeBrushSettings_ = settings;
    if (settings) {
        // These stay fixed for the whole drag. Values are worked out from them each time, so
        // moving back to the press restores the start and rounding does not add up.
        initialOpacity_ = settings->opacity();
        initialBrushSize_ = settings->brushSize();
    }
    // Undoes the previous drag, which left one widget transparent and the readout visible.
    opacityWidget_->setAlpha(1);
    sizeWidget_->setAlpha(1);
    readoutWidget_->setAlpha(0);
    opacityWidget_->setShowArrows(true);
    sizeWidget_->setShowArrows(true);
    const bool pad = isPad();
    // On pad the widgets stand around the press. On phone x comes from the middle of the display,
    // and only the height follows the finger.
    const double x = pad ? p.x : frame().midX() + kPhoneAnchorOffset;
    opacityWidget_->setLocation(
        {x - kOpacityWidgetSize.width, p.y - kWidgetGap - kOpacityWidgetSize.height});
    sizeWidget_->setLocation({x + (pad ? 25 : 5), p.y - kWidgetGap - kSizeWidgetSize.height});
    sizeWidget_->setBrushSize(initialBrushSize_);
    if (settings) opacityWidget_->setColor(settings->color());
    opacityWidget_->setOpacity(initialOpacity_);
    setNeedsDisplay();
}

// Hiding is not immediate: the view is really hidden when the second animation of hide() ends.
void BrushHUD::setHidden(bool hidden) {
    if (hidden)
        hide();
    else
        show();
}

void BrushHUD::show() {
    // Marks a new show. A hide still running compares this count at its end and then leaves the
    // display visible.
    ++showCount_;
    ui::View::setHidden(false);
    const ui::ViewPtr background = backgroundView_;
    ui::View::animateWithDuration(kBackgroundFade, 0, 0, [background] { background->setAlpha(kBackgroundAlpha); });
    popIn(opacityWidget_);
    popIn(sizeWidget_);
}

void BrushHUD::hide() {
    const ui::ViewPtr background = backgroundView_;
    ui::View::animateWithDuration(kBackgroundFade, 0, 0, [background] { background->setAlpha(0); });
    // Read before the animation starts; a readout that is not visible skips the pop and is just
    // collapsed in the second stage.
    const bool readoutShown = readoutWidget_->alpha() > 0;
    std::weak_ptr<BrushHUD> weak = std::static_pointer_cast<BrushHUD>(shared_from_this());
    const unsigned shows = showCount_;
    ui::View::animateWithDuration(
        kSettleDuration, 0, ui::ViewAnimationOptionCurveEaseIn,
        [this, readoutShown] {
            opacityWidget_->setTransform(poppedTransform());
            sizeWidget_->setTransform(poppedTransform());
            if (readoutShown) readoutWidget_->setTransform(poppedTransform());
        },
        [weak, shows](bool) {
            // The display may have gone during the first stage; then there is nothing left to
            // shrink.
            if (!weak.lock()) return;
            ui::View::animateWithDuration(
                kPopDuration, 0, ui::ViewAnimationOptionCurveLinear,
                [weak] {
                    if (auto hud = weak.lock()) {
                        hud->opacityWidget_->setTransform(collapsedTransform());
                        hud->sizeWidget_->setTransform(collapsedTransform());
                        hud->readoutWidget_->setTransform(collapsedTransform());
                    }
                },
                [weak, shows](bool) {
                    auto hud = weak.lock();
                    if (!hud) return;
                    // Hides only if no show() came since the hide began: with 4 captured and 5
                    // now, the display stays. The base method is named because the override would
                    // start the whole hide again.
                    if (hud->showCount_ == shows) hud->ui::View::setHidden(true);
                    hud->readoutWidget_->setTransform(restTransform());
                });
        });
}

// States 1 and 2 are a gesture's began and changed. Others are left to the caller, which learns
// that from the false.
bool BrushHUD::handlePanGesture(int state, cg::Point location) {
    if (state == 1) {
        handlePanBegan(location);
        return true;
    }
    if (state == 2) {
        handlePanChanged(location);
        return true;
    }
    return false;
}

void BrushHUD::willAnimateRotation(const cg::Rect& frame) { setFrame(frame); }

void BrushHUD::handlePanBegan(cg::Point p) {
    const double dx = p.x - initialLocation_.x;
    const double dy = p.y - initialLocation_.y;
    // Measured from the press, not from the last point, so slow movement adds up until a direction
    // is settled.
    if (std::max(std::fabs(dx), std::fabs(dy)) < kDecisionDistance) {
        panType_ = kPanUndecided;
        return;
    }
    // Equal distances count as vertical. The choice then holds until the next began event, however
    // the finger turns.
    panType_ = std::fabs(dx) > std::fabs(dy) ? kPanHorizontal : kPanVertical;
    if (panType_ == kPanHorizontal)
        animateHorizontalPanBegan();
    else
        animateVerticalPanBegan();
    // The point that settled the direction also sets a value. The two methods call each other, but
    // the direction is known by now, so this does not loop.
    handlePanChanged(p);
}

void BrushHUD::handlePanChanged(cg::Point p) {
    if (panType_ == kPanUndecided) {
        handlePanBegan(p);
        return;
    }
    // Values go only to the settings loaded by a press; with none loaded the drag changes nothing.
    const StrokeSettingsDataPtr settings = activeBrushSettings_.lock();
    if (!settings) return;
    if (panType_ == kPanVertical) {
        // View y grows downwards, so subtracting this way round makes an upward drag enlarge the
        // brush.
        const float d = mapDelta(float(initialLocation_.y - p.y));
        // Works out as the starting size plus `d` times the range: a `d` of 0.1 adds a tenth of
        // the range.
        float v = kMinBrushSize + kSizeRange * (d + (initialBrushSize_ - kMinBrushSize) / kSizeRange);
        v = std::clamp(v, kMinBrushSize, kMaxBrushSize);
        // Rounds to half units: 12.3 doubles to 24.6, rounds to 25 and gives 12.5.
        v = std::round(2 * v) / 2;
        settings->setBrushSize(v);
        sizeWidget_->setBrushSize(v);
        readoutWidget_->setReadoutValue(formatted("%3.1f", v));
    } else {
        const float d = mapDelta(float(p.x - initialLocation_.x));
        // The same sum for opacity, without the rounding, so the stored value may be finer than
        // the whole percent shown.
        float v = kMinBrushOpacity + kOpacityRange * (d + (initialOpacity_ - kMinBrushOpacity) / kOpacityRange);
        v = std::clamp(v, kMinBrushOpacity, kMaxBrushOpacity);
        settings->setOpacity(v);
        opacityWidget_->setOpacity(v);
        // Shown as a percentage padded to three characters: 0.5 reads as 50 with a space before
        // it.
        readoutWidget_->setReadoutValue(formatted("%3.0f", double(v) * 100));
    }
}

float BrushHUD::mapDelta(float t) const {
    if (t == 0) return 0;
    // The dead zone is taken off the distance in both directions, so the value starts to move
    // smoothly from its edge and does not jump. A drag of kDeadZone + 10 counts as 10, and one
    // within the zone as 0.
    float rest = t > 0 ? std::max(0.0f, t - kDeadZone) : std::min(0.0f, t + kDeadZone);
    // A sweep's length past the dead zone gives 1 or -1, the whole range; pad and phone differ in
    // how long that is.
    return rest / (isPad() ? kPadSweep : kPhoneSweep);
}

// Opacity stays on show, so the size widget is the one to leave. The readout goes near the right
// end of the opacity widget, centred on its height.
void BrushHUD::animateHorizontalPanBegan() {
    opacityWidget_->setShowArrows(false);
    const cg::Rect f = opacityWidget_->frame();
    readoutWidget_->setLocation(
        {f.maxX() - OpacityWidget::kArrowSpaceSize + 10, f.midY() - kReadoutWidgetSize.height / 2});
    swapInReadout(sizeWidget_);
}

void BrushHUD::animateVerticalPanBegan() {
    sizeWidget_->setShowArrows(false);
    const cg::Rect f = sizeWidget_->frame();
    // Centred over the size widget with a gap of 10 points; the opacity widget leaves.
    readoutWidget_->setLocation({f.midX() - kReadoutWidgetSize.width / 2, f.minY() - kReadoutWidgetSize.height - 10});
    swapInReadout(opacityWidget_);
}

// Runs in sequence: the leaving widget swells, shrinks and turns transparent, and then the readout
// pops in. Each completion holds the views weakly and checks them again, as the display may go
// between stages.
void BrushHUD::swapInReadout(const ui::ViewPtr& leaving) {
    std::weak_ptr<ui::View> weakLeaving = leaving;
    std::weak_ptr<ui::View> weakReadout = readoutWidget_;
    ui::View::animateWithDuration(
        kSettleDuration, 0, ui::ViewAnimationOptionCurveEaseIn, [leaving] { leaving->setTransform(poppedTransform()); },
        [weakLeaving, weakReadout](bool) {
            ui::View::animateWithDuration(
                kPopDuration, 0, ui::ViewAnimationOptionCurveLinear,
                [weakLeaving] { transformIfAlive(weakLeaving, collapsedTransform()); },
                [weakLeaving, weakReadout](bool) {
                    // setInitialLocation brings the widget back to full alpha at the next press.
                    if (auto gone = weakLeaving.lock()) gone->setAlpha(0);
                    auto readout = weakReadout.lock();
                    if (!readout) return;
                    // Collapsed before it becomes visible, otherwise it would stand at full size
                    // during the delay before the pop.
                    readout->setTransform(collapsedTransform());
                    readout->setAlpha(1);
                    popIn(readout, kReadoutDelay);
                });
        });
}
