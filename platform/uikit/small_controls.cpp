/*
 * Draws four small views with plain fills or images, two of which take touches. Setters that
 * change the look store state and ask for a redraw, and drawRect reads that state back. The switch
 * and the segmented control update themselves first and then send value-changed, and only for
 * touches; changes made by code are silent. The activity indicator owns a repeating timer, and
 * that pointer doubles as its record of whether it is animating.
 */
#include "platform/uikit/small_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/path.h"

namespace ui {

// --- Switch ---------------------------------------------------------------------------------------------

Switch::Switch(const cg::Rect& frame) : Control(cg::Rect{frame.origin, {79, 27}}) {}

// The animated flag has no effect: the new look appears at the next redraw.
void Switch::setOn(bool on, bool animated) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouch(Touch* touch, Event*) {
    // A null touch or a finger lifted outside leaves the switch as it was.
    if (!touch || !isTouchInside()) return;
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect b = bounds();
    ctx->setFillColor(on_ ? onTint_.value_or(cg::Color::rgb(0.3, 0.85, 0.4)) : cg::Color::gray(0.85));
    ctx->fillRect(b);
    ctx->setFillColor(cg::Color::gray(1));
    // The knob is a square as wide as the control is high. In bounds of 79 by 27 its left edge is
    // at 0 when off and at 79 - 27 = 52 when on.
    ctx->fillRect({on_ ? b.maxX() - b.height() : b.minX(), b.minY(), b.height(), b.height()});
}

// --- SegmentedControl -----------------------------------------------------------------------------------

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : Control(cg::Rect{0, 0, 0, 44}) {
    for (auto& t : titles) segments_.push_back({std::move(t), true});
    // Gives 80 points to each title, so three make 240, and an empty control still gets 80. Later
    // inserts and removals leave the bounds alone, and the segments share whatever width there is.
    setBounds({0, 0, std::max<cg::Float>(1, segments_.size()) * 80, 44});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, {title, true});
    // Keeps the same segment selected after the shift: with 1 selected, inserting at 0 makes it 2.
    // The index is at least 0 here, so kNoSegment (-1) is left as it is.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment selects no neighbour in its place. Removing an earlier one
    // moves the index down, so 2 becomes 1 when segment 0 goes.
    if (selected_ == index) selected_ = kNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) segments_[segment].title = title;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int segment) const {
    return segment >= 0 && segment < numberOfSegments() ? segments_[segment].title : std::string();
}

void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) segments_[segment].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const {
    return segment >= 0 && segment < numberOfSegments() && segments_[segment].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range clears the selection. Code may select a disabled segment; the enabled
    // flag is checked for touches.
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

int SegmentedControl::segmentAtPoint(cg::Point p) const {
    const cg::Rect b = bounds();
    if (segments_.empty() || !b.contains(p)) return kNoSegment;
    // With three segments in 240 points each takes 80, so x = 170 gives 2.125, cut to 2. The clamp
    // catches a quotient that rounds up to the count at the right edge.
    const int i = static_cast<int>((p.x - b.minX()) / (b.width() / numberOfSegments()));
    return std::clamp(i, 0, numberOfSegments() - 1);
}

bool SegmentedControl::beginTrackingWithTouch(Touch& touch, Event*) {
    const int i = segmentAtPoint(touch.locationInView(this));
    if (i == kNoSegment || !segments_[i].enabled) return false;
    // The selection moves on touch down and before the event, so a handler reads the new index.
    // Touching the selected segment again is tracked but sends nothing.
    if (i != selected_) {
        selected_ = i;
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void SegmentedControl::endTrackingWithTouch(Touch*, Event*) {
    // With the selection cleared on release, the next touch on the same segment counts as a change
    // and sends value-changed again.
    if (momentary_) setSelectedSegmentIndex(kNoSegment);
}

void SegmentedControl::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx || segments_.empty()) return;
    const cg::Rect b = bounds();
    const cg::Float w = b.width() / numberOfSegments();
    for (int i = 0; i < numberOfSegments(); ++i) {
        cg::Rect r{b.minX() + i * w, b.minY(), w, b.height()};
        ctx->setFillColor(i == selected_ ? cg::Color::rgb(0.2, 0.45, 0.9) : cg::Color::gray(0.95));
        // Half a point off each side leaves a gap of one point between neighbours.
        ctx->fillRect(r.insetBy(0.5, 0.5));
        cg::Color text = i == selected_ ? cg::Color::gray(1) : cg::Color::gray(0.2);
        ctx->setFillColor(segments_[i].enabled ? text : text.withAlpha(0.4));
        cg::Font font = cg::Font::boldSystemFont(13);
        cg::Float lh = cg::fontMetrics(font).lineHeight;
        ctx->drawText(segments_[i].title, {r.minX(), r.midY() - lh / 2, r.width(), lh}, font,
                      cg::TextAlignment::Center, cg::LineBreakMode::TruncateTail);
    }
}

// --- ProgressView ---------------------------------------------------------------------------------------

ProgressView::ProgressView(ProgressViewStyle style)
    : View(cg::Rect{0, 0, 150, style == ProgressViewStyle::Bar ? 11.0 : 9.0}), style_(style) {}

void ProgressView::setProgress(float progress, bool) {
    // NaN fails both comparisons inside std::clamp and would come through unchanged, so it becomes
    // 0 first.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

cg::Rect ProgressView::progressRect() const {
    const cg::Rect b = bounds();
    // Rounds to whole points: 150 wide at 0.25 is 37.5, drawn as 38. At 0.002 the width rounds to
    // 0 and drawRect leaves the fill out.
    return {b.minX(), b.minY(), std::round(b.width() * progress_), b.height()};
}

void ProgressView::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    if (trackImage_) {
        trackImage_->drawInRect(*ctx, bounds());
    } else {
        ctx->setFillColor(trackTint_.value_or(cg::Color::gray(0.8)));
        ctx->fillRect(bounds());
    }
    const cg::Rect filled = progressRect();
    if (filled.width() <= 0) return;
    if (progressImage_) {
        progressImage_->drawInRect(*ctx, filled);
    } else {
        ctx->setFillColor(progressTint_.value_or(cg::Color::rgb(0.2, 0.45, 0.9)));
        ctx->fillRect(filled);
    }
}

// --- ActivityIndicatorView ------------------------------------------------------------------------------

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(style == ActivityIndicatorViewStyle::WhiteLarge ? cg::Rect{0, 0, 37, 37} : cg::Rect{0, 0, 20, 20}),
      style_(style) {
    setUserInteractionEnabled(false);
    // Matches hidesWhenStopped_, which starts true while no timer is running.
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::startAnimating() {
    // A second start would replace timer_ and leave the first timer with nobody to invalidate it.
    if (timer_) return;
    setHidden(false);
    // The view must already be owned by a shared_ptr, so this cannot run from its constructor. The
    // view holds the timer and the timer holds the callback; a strong pointer here would close a
    // cycle and keep the view alive.
    std::weak_ptr<ActivityIndicatorView> weak = std::static_pointer_cast<ActivityIndicatorView>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(1.0 / 12, true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) {
            self->phase_ = (self->phase_ + 1) % 12;
            self->setNeedsDisplay();
        }
    });
}

void ActivityIndicatorView::stopAnimating() {
    if (timer_) timer_->invalidate();
    // An empty timer_ makes isAnimating() false and lets startAnimating() work again. The phase is
    // kept for the next start.
    timer_.reset();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool b) {
    hidesWhenStopped_ = b;
    // Takes effect at once when stopped, so passing false shows a resting indicator. While the
    // timer runs, the setting waits for stopAnimating.
    if (!timer_) setHidden(b);
}

void ActivityIndicatorView::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect b = bounds();
    const cg::Color base = color_.value_or(style_ == ActivityIndicatorViewStyle::Gray ? cg::Color::gray(0.5)
                                                                                       : cg::Color::gray(1));
    const cg::Float r = std::min(b.width(), b.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        const double angle = (i - phase_) * M_PI / 6;
        const double alpha = 1.0 - ((12 + i - phase_) % 12) / 12.0 * 0.8;
        ctx->setFillColor(base.withAlpha(base.alpha() * alpha));
        // In bounds of 20 by 20, r is 10: the spokes are squares of 2.4 points centred 7 points
        // from the middle.
        const cg::Float cx = b.midX() + std::cos(angle) * r * 0.7, cy = b.midY() + std::sin(angle) * r * 0.7;
        ctx->fillRect({cx - r * 0.12, cy - r * 0.12, r * 0.24, r * 0.24});
    }
}

}  // namespace ui
