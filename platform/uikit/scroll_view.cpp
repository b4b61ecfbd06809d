/*
 * Scrolls by moving the origin of the view's bounds, driven by drags in handlePan, by timed
 * motions in stepMotion, and by direct sets from code or the wheel. These meet in moveOffset,
 * which ignores an unchanged offset and otherwise leads to layout, indicators and the delegate.
 * One motion runs at a time: motion_ says which kind, and a repeating timer steps it. Each new
 * source calls stopMotion first, or the old timer would keep overwriting the offset. The
 * recognisers are built in the constructor but attached later, once the view is shared.
 */
#include "platform/uikit/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/transaction.h"
#include "platform/uikit/control.h"
#include "platform/uikit/window.h"

namespace ui {

namespace {

// Sets only how often a motion is stepped. Positions come from measured time, so a late frame
// costs smoothness, not speed.
constexpr double kFrameInterval = 1.0 / 60;
// The platform's normal deceleration: the speed keeps 0.998 of itself per millisecond.
constexpr double kDecelerationPerMs = 0.998;
// Below this speed (points per second) a deceleration stops.
constexpr double kStopSpeed = 8;
// A drag released faster than this keeps moving.
constexpr double kFlingSpeed = 50;
// How fast an offset beyond the edge springs back (per second, exponential).
constexpr double kSpringRate = 14;
constexpr double kIndicatorThickness = 3;
constexpr double kIndicatorMargin = 2;
constexpr double kIndicatorMinimumLength = 9;
constexpr double kIndicatorLinger = 0.5;
constexpr double kIndicatorFlash = 0.75;

// Cubic ease-out, mapping 0 to 0 and 1 to 1 with a fast start: halfway through the time, 0.875 of
// the distance is covered.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

}  // namespace

// The pan's delegate is a separate object so that subclasses remain free to be gesture delegates themselves.
class ScrollView::PanDelegate : public GestureRecognizerDelegate {
public:
    explicit PanDelegate(ScrollView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
        return owner_ && owner_->panShouldBegin(static_cast<PanGestureRecognizer&>(r));
    }
    // Not owned. The scroll view's destructor clears it, so a delegate that outlives the view
    // refuses to begin.
    ScrollView* owner_;
};

// Holds a new touch back from the content for a moment: it never recognises, it only fails, and its failure
// lets the held touch through. A pan that begins first cancels the touch before the content ever sees it.
class ScrollView::ContentTouchDelay : public GestureRecognizer {
public:
    explicit ContentTouchDelay(ScrollView* owner) : owner_(owner) {
        setDelaysTouchesBegan(true);
        // Only the start of a touch is held back. This recogniser does not cancel touches in the
        // view itself; that is left to the pan.
        setDelaysTouchesEnded(false);
        setCancelsTouchesInView(false);
    }
    ~ContentTouchDelay() override { stopTimer(); }
    void touchesBegan(const TouchSet& touches, Event*) override {
        bool delay = owner_ && owner_->scrollEnabled_ && owner_->delaysContentTouches();
        // Each touch in the set must qualify for the delay; a single one that does not releases
        // them all at once.
        for (auto& t : touches) delay = delay && owner_->shouldDelayTouchesIn(t->view().get());
        if (!delay) {
            setState(GestureRecognizerState::Failed);
            return;
        }
        // A later finger does not restart the wait, which runs from the first delayed touch.
        if (timer_) return;
        // The timer holds only a weak reference, so a pending wait does not keep the recogniser
        // alive.
        std::weak_ptr<ns::Object> weak = weakSelf();
        timer_ = ns::Timer::scheduledTimer(kContentTouchDelay, false, [weak](ns::Timer&) {
            if (auto self = std::static_pointer_cast<ContentTouchDelay>(weak.lock())) {
                self->timer_.reset();
                // The touch may have ended or been cancelled during the wait, so only a recogniser
                // still undecided is failed here.
                if (self->state() == GestureRecognizerState::Possible) self->setState(GestureRecognizerState::Failed);
            }
        });
    }
    // A tap shorter than the delay ends here, and failing releases the held start so that the
    // content still gets the tap.
    void touchesEnded(const TouchSet&, Event*) override { setState(GestureRecognizerState::Failed); }
    void touchesCancelled(const TouchSet&, Event*) override { setState(GestureRecognizerState::Failed); }
    // Stops a wait left over from one gesture from failing the next.
    void reset() override { stopTimer(); }
    // Together with the next method this keeps the delay out of the contest between gestures: it
    // cannot block the pan, but the pan can end it.
    bool canPreventGestureRecognizer(const GestureRecognizer&) const override { return false; }
    bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const override { return true; }

    ScrollView* owner_;

private:
    void stopTimer() {
        if (timer_) timer_->invalidate();
        timer_.reset();
    }
    std::shared_ptr<ns::Timer> timer_;
};

// Builds and wires the recognisers only; they receive touches once attachPan has added them to the
// view.
ScrollView::ScrollView(const cg::Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>();
    panDelegate_ = std::make_shared<PanDelegate>(this);
    pan_->setDelegate(panDelegate_);
    pan_->addAction([this](GestureRecognizer& r) { handlePan(static_cast<PanGestureRecognizer&>(r)); });
    delay_ = std::make_shared<ContentTouchDelay>(this);
}

// Called from each point where the recognisers may first be needed. Repeated calls do nothing once
// the pan has a view, and calls made before a shared pointer owns this view are put off to a later
// one.
void ScrollView::attachPan() {
    if (pan_->view() || weak_from_this().expired()) return;
    addGestureRecognizer(delay_);
    addGestureRecognizer(pan_);
}

bool ScrollView::shouldDelayTouchesIn(View* view) {
    // Touches on the scroll view's own background have no content to be held back from.
    if (!view || view == this) return false;
    // Content that keeps its touches from the scroll for reasons of its own (not a control, which the
    // platform delays like anything else) gets them at once.
    return touchesShouldCancelInContentView(view) || dynamic_cast<Control*>(view) != nullptr;
}

const std::shared_ptr<PanGestureRecognizer>& ScrollView::panGestureRecognizer() {
    attachPan();
    return pan_;
}

ViewPtr ScrollView::hitTest(cg::Point point, Event* event) {
    attachPan();
    return View::hitTest(point, event);
}

void ScrollView::willMoveToWindow(Window* newWindow) {
    attachPan();
    View::willMoveToWindow(newWindow);
}

// The delegate and the delay recogniser may be held elsewhere for longer than the view, so their
// raw back pointers are cleared. The timers are invalidated so that the run loop does not go on
// firing them for a dead view.
ScrollView::~ScrollView() {
    panDelegate_->owner_ = nullptr;
    static_cast<ContentTouchDelay&>(*delay_).owner_ = nullptr;
    if (motionTimer_) motionTimer_->invalidate();
    if (indicatorTimer_) indicatorTimer_->invalidate();
}

// The offset stays where it is even if the new size puts it out of range; only visible indicators
// are placed again.
void ScrollView::setContentSize(cg::Size size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    if (indicatorsShown_) placeIndicators();
}

void ScrollView::setContentInset(const EdgeInsets& insets) { contentInset_ = insets; }

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
    // Stops silently: the delegate gets no end-of-motion call for a motion cut short this way.
    if (!enabled) stopMotion();
}

void ScrollView::setShowsVerticalScrollIndicator(bool b) {
    showsVertical_ = b;
    if (indicatorsShown_) placeIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool b) {
    showsHorizontal_ = b;
    if (indicatorsShown_) placeIndicators();
}

cg::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// With content 1000 high, a bottom inset of 20 and a view 400 high, the largest y is 620. When the
// content is smaller than the view, the maximum falls back to the minimum, so the range is a
// single point and clampedOffset can rely on minimum ≤ maximum.
cg::Point ScrollView::maximumContentOffset() const {
    cg::Point min = minimumContentOffset();
    cg::Size b = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

cg::Point ScrollView::clampedOffset(cg::Point p) const {
    cg::Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

// Asking for a constant bounce makes the axis draggable even when the content fits; the drag then
// only stretches away from the edge and springs back.
bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

// The motion must stop first, or its next step would overwrite the offset set here.
void ScrollView::setContentOffset(cg::Point offset) {
    stopMotion();
    moveOffset(offset);
}

void ScrollView::setContentOffset(cg::Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    stopMotion();
    // Already there, so no animation starts and the delegate gets no end-of-animation call.
    if (offset == contentOffset()) return;
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    startMotion(Motion::Animating);
}

void ScrollView::scrollRectToVisible(const cg::Rect& rect, bool animated) {
    cg::Rect r = rect.standardized();
    // During an animated scroll, measuring starts from where it will end rather than from the
    // passing position.
    cg::Point off = motion_ == Motion::Animating ? animationTo_ : contentOffset();
    cg::Size b = bounds().size;
    // Works on one axis. A range that starts before the visible part, or is larger than it, is
    // aligned to the leading edge; one that runs past the end is aligned to the trailing edge.
    // With extent 400, no insets and offset 0, the range 450 to 500 gives 500 - 400 = 100.
    auto axis = [](double offset, double lo, double hi, double insetLo, double insetHi, double extent) {
        double visibleLo = offset + insetLo, visibleHi = offset + extent - insetHi;
        if (hi - lo > visibleHi - visibleLo || lo < visibleLo) return lo - insetLo;
        if (hi > visibleHi) return hi - extent + insetHi;
        return offset;
    };
    cg::Point target{axis(off.x, r.minX(), r.maxX(), contentInset_.left, contentInset_.right, b.width),
                     axis(off.y, r.minY(), r.maxY(), contentInset_.top, contentInset_.bottom, b.height)};
    target = clampedOffset(target);
    // While a motion runs, even a target equal to the current offset goes on, so that the motion
    // is stopped instead of carrying the rectangle away.
    if (target == contentOffset() && motion_ == Motion::None) return;
    setContentOffset(target, animated);
}

void ScrollView::moveOffset(cg::Point offset) {
    // Without this check, a drag held still or a finished spring would cause needless layout
    // passes and delegate calls.
    if (offset == contentOffset()) return;
    cg::Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    didChangeContentOffset();
}

void ScrollView::didChangeContentOffset() {
    setNeedsLayout();
    if (showsVertical_ || showsHorizontal_) showIndicators(kIndicatorLinger);
    if (auto d = scrollDelegate_.lock()) d->scrollViewDidScroll(*this);
}

bool ScrollView::touchesShouldCancelInContentView(View* view) { return dynamic_cast<Control*>(view) == nullptr; }

// Each touch on content must allow being cancelled; one that refuses blocks the whole pan. Touches
// on the scroll view itself, or without a view, do not count.
bool ScrollView::panShouldBegin(PanGestureRecognizer& pan) {
    if (!scrollEnabled_ || (!canScrollHorizontally() && !canScrollVertically())) return false;
    for (auto& touch : pan.touches()) {
        auto view = touch->view();
        if (!view || view.get() == this) continue;
        if (!canCancelContentTouches_ || !touchesShouldCancelInContentView(view.get())) return false;
    }
    return true;
}

// Beyond an edge the content follows at half the distance: with a maximum of 600, a drag to 700
// shows 650. Without bouncing the offset is clamped to the range.
cg::Point ScrollView::rubberBanded(cg::Point p) const {
    cg::Point min = minimumContentOffset(), max = maximumContentOffset();
    auto band = [this](double v, double lo, double hi) {
        if (!bounces_) return std::clamp(v, lo, hi);
        if (v < lo) return lo - (lo - v) * 0.5;
        if (v > hi) return hi + (v - hi) * 0.5;
        return v;
    };
    return {band(p.x, min.x, max.x), band(p.y, min.y, max.y)};
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    // Measured in the superview, because this view's own coordinates shift with each offset change
    // and would feed the scroll back into the translation.
    cg::Point t = pan.translationInView(superview().get());
    switch (pan.state()) {
    case GestureRecognizerState::Began: {
        // Touching moving content catches it, without an end-of-deceleration call to the delegate.
        stopMotion();
        tracking_ = dragging_ = true;
        dragStartOffset_ = contentOffset();
        if (auto d = scrollDelegate_.lock()) d->scrollViewWillBeginDragging(*this);
        // The distance the finger covered before the pan began is applied at once.
        [[fallthrough]];
    }
    case GestureRecognizerState::Changed: {
        // The offset moves against the finger: from a start of 100, a finger 30 points further
        // down gives 70. It is computed from the start of the drag rather than from the last
        // offset, so the rubber band's halving does not compound.
        cg::Point p{canScrollHorizontally() ? dragStartOffset_.x - t.x : dragStartOffset_.x,
                    canScrollVertically() ? dragStartOffset_.y - t.y : dragStartOffset_.y};
        moveOffset(rubberBanded(p));
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
        tracking_ = dragging_ = false;
        cg::Point v = pan.velocityInView(superview().get());
        // Turned round like the translation, and zero on an axis that cannot scroll, so that a
        // slanted flick does not drift sideways.
        velocity_ = {canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0};
        // A cancelled drag does not fling, but it can still spring back from beyond an edge or
        // snap to a page.
        if (pan.state() == GestureRecognizerState::Cancelled) velocity_ = {0, 0};
        cg::Point off = contentOffset();
        bool outside = clampedOffset(off) != off;
        if (pagingEnabled_) {
            cg::Size page = bounds().size;
            auto snap = [](double o, double v, double size, double lo, double hi) {
                // Avoids dividing by zero for a view without a size.
                if (size <= 0) return o;
                // Looks 0.15 seconds ahead and takes the nearest page. With pages of 320, offset
                // 400 and speed 600 give 490 / 320 ≈ 1.53, so page 2 at 640; released at rest, 400
                // / 320 = 1.25 goes back to 320. The clamp afterwards may end on a partial last
                // page.
                double target = std::round((o + v * 0.15) / size) * size;
                return std::clamp(target, lo, hi);
            };
            cg::Point min = minimumContentOffset(), max = maximumContentOffset();
            animationTo_ = {snap(off.x, velocity_.x, page.width, min.x, max.x),
                            snap(off.y, velocity_.y, page.height, min.y, max.y)};
            animationFrom_ = off;
            bool moves = animationTo_ != off;
            if (auto d = scrollDelegate_.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, moves);
            if (moves) startMotion(Motion::Decelerating);
            break;
        }
        bool fling = std::hypot(velocity_.x, velocity_.y) > kFlingSpeed;
        // Content beyond an edge has to return even when the finger lets go without speed.
        bool decelerate = outside || fling;
        if (auto d = scrollDelegate_.lock()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
        if (decelerate) {
            animationTo_ = animationFrom_ = off;  // no target: free deceleration
            startMotion(Motion::Decelerating);
        }
        break;
    }
    default:
        break;
    }
}

void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    motionStart_ = lastStep_ = ns::RunLoop::main().now();
    if (motion == Motion::Decelerating) {
        decelerating_ = true;
        if (auto d = scrollDelegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
    }
    if (motion_ == Motion::None) return;  // the delegate stopped it
    // The repeating timer must not keep the view alive; once the view is gone, the callback
    // invalidates the timer itself.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    // The delegate may have started an animated scroll in the callback above. Its timer is
    // replaced here, so only one steps the motion.
    if (motionTimer_) motionTimer_->invalidate();
    motionTimer_ = ns::Timer::scheduledTimer(kFrameInterval, true, [weak](ns::Timer& timer) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->stepMotion();
    });
}

// Can be called with no motion running. It does not tell the delegate; finishMotion does that for
// motions that reach their end.
void ScrollView::stopMotion() {
    if (motionTimer_) motionTimer_->invalidate();
    motionTimer_.reset();
    motion_ = Motion::None;
    decelerating_ = false;
}

void ScrollView::stepMotion() {
    double now = ns::RunLoop::main().now();
    // The real time since the last step, kept from going negative if the clock steps back.
    double dt = std::max(0.0, now - lastStep_);
    lastStep_ = now;
    // Animated scrolls and paged drags both have a fixed target and share this path. Equal end
    // points mark a free deceleration, which is handled below.
    if (motion_ == Motion::Animating || (motion_ == Motion::Decelerating && animationTo_ != animationFrom_)) {
        double t = std::min(1.0, (now - motionStart_) / kScrollAnimationDuration);
        double e = easeOut(t);
        moveOffset({animationFrom_.x + (animationTo_.x - animationFrom_.x) * e,
                    animationFrom_.y + (animationTo_.y - animationFrom_.y) * e});
        if (t >= 1) finishMotion();
        return;
    }
    if (motion_ != Motion::Decelerating) return;
    // Free deceleration: the speed decays; beyond an edge the offset springs back (or stops without bounce).
    double decay = std::pow(kDecelerationPerMs, dt * 1000);
    cg::Point off = contentOffset();
    cg::Point min = minimumContentOffset(), max = maximumContentOffset();
    // Moves one axis and updates its speed in place through v, so one axis can spring back while
    // the other still glides.
    auto axis = [&](double o, double& v, double lo, double hi) {
        if (o < lo || o > hi) {
            v = 0;
            double edge = o < lo ? lo : hi;
            // The distance beyond the edge shrinks by a factor of about 0.79 per frame at 60
            // frames a second, so 100 points over become about 79.
            double next = edge + (o - edge) * std::exp(-kSpringRate * dt);
            // The exponential only approaches the edge. Snapping within half a point puts the
            // offset exactly on it, which the settled test below depends on.
            return std::fabs(next - edge) < 0.5 ? edge : next;
        }
        v *= decay;
        double next = o + v * dt;
        // With bouncing, the step that crosses the edge is kept; the next one finds the offset
        // outside and takes the spring branch above.
        if (next < lo || next > hi) {
            if (!bounces_) {
                v = 0;
                return std::clamp(next, lo, hi);
            }
            v *= 0.5;  // runs over the edge a little, then springs back
        }
        return next;
    };
    cg::Point next{axis(off.x, velocity_.x, min.x, max.x), axis(off.y, velocity_.y, min.y, max.y)};
    moveOffset(next);
    // Both conditions are needed, since a slow offset beyond an edge still has to spring back. A
    // glide starting at 1000 points per second falls below the limit after about 2.4 seconds.
    bool settled = std::hypot(velocity_.x, velocity_.y) < kStopSpeed && clampedOffset(next) == next;
    if (settled) finishMotion();
}

void ScrollView::finishMotion() {
    // stopMotion clears the kind, so it is saved first. Stopping before the delegate is called
    // lets the delegate start a new scroll that is not stopped again here.
    Motion ended = motion_;
    stopMotion();
    if (auto d = scrollDelegate_.lock()) {
        if (ended == Motion::Animating) d->scrollViewDidEndScrollingAnimation(*this);
        else if (ended == Motion::Decelerating) d->scrollViewDidEndDecelerating(*this);
    }
}

bool ScrollView::scrollByWheel(cg::Point delta) {
    if (!scrollEnabled_) return false;
    // Reported as taken, so that an outer scroll view does not move while this one is being
    // dragged.
    if (dragging_) return true;  // the finger holds the content
    cg::Point from = motion_ == Motion::Animating ? animationTo_ : contentOffset();
    cg::Point target = clampedOffset({from.x + delta.x, from.y + delta.y});
    // At the edge nothing moves: at a maximum of 600, a delta of 30 is clamped back to 600, and
    // the wheel is left for an outer scroll view.
    if (target == contentOffset()) return false;
    setContentOffset(target);
    return true;
}

bool ScrollView::isShowingVerticalScrollIndicator() const {
    return verticalIndicator_ && verticalIndicator_->superlayer() && !verticalIndicator_->isHidden();
}

bool ScrollView::isShowingHorizontalScrollIndicator() const {
    return horizontalIndicator_ && horizontalIndicator_->superlayer() && !horizontalIndicator_->isHidden();
}

void ScrollView::flashScrollIndicators() { showIndicators(kIndicatorFlash); }

// Each call restarts the countdown, so continuous scrolling keeps the indicators up. The view must
// already be owned by a shared pointer, because the timer takes a weak reference made from it.
void ScrollView::showIndicators(double seconds) {
    indicatorsShown_ = true;
    placeIndicators();
    if (indicatorTimer_) indicatorTimer_->invalidate();
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    indicatorTimer_ = ns::Timer::scheduledTimer(seconds, false, [weak](ns::Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
            // Indicators stay while a finger or a motion still moves the content.
            if (self->dragging_ || self->motion_ != Motion::None) self->showIndicators(kIndicatorLinger);
            else self->hideIndicators();
        }
    });
}

void ScrollView::hideIndicators() {
    indicatorsShown_ = false;
    ca::Transaction::begin();
    // Turns off the layers' implicit animations so the change takes effect at once; the setting
    // lasts until the matching commit.
    ca::Transaction::setDisableActions(true);
    if (verticalIndicator_) verticalIndicator_->setHidden(true);
    if (horizontalIndicator_) horizontalIndicator_->setHidden(true);
    ca::Transaction::commit();
}

// The indicator layers live in the scrolling coordinates, so their frames include the bounds
// origin and must be recomputed after each offset change to appear fixed at the edge. An axis
// whose content fits gets no indicator.
void ScrollView::placeIndicators() {
    cg::Rect b = bounds();
    cg::Point min = minimumContentOffset(), max = maximumContentOffset();
    double totalH = contentSize_.height + contentInset_.top + contentInset_.bottom;
    double totalW = contentSize_.width + contentInset_.left + contentInset_.right;
    bool vertical = showsVertical_ && totalH > b.size.height;
    bool horizontal = showsHorizontal_ && totalW > b.size.width;
    ca::Transaction::begin();
    ca::Transaction::setDisableActions(true);
    // Layers are created on first use and reused afterwards; when not needed they are hidden, not
    // discarded.
    auto ensure = [this](ca::LayerPtr& layer) {
        if (!layer) {
            layer = ca::Layer::make();
            layer->setBackgroundColor(cg::Color::gray(0, 0.5));
            layer->setCornerRadius(kIndicatorThickness / 2);
        }
        // Always the topmost layer, above content added since.
        layer->removeFromSuperlayer();
        this->layer()->addSublayer(layer);
        layer->setHidden(false);
    };
    auto place = [](double offset, double lo, double hi, double track, double visible, double total) {
        // The length mirrors the visible share: a track of 396 with 400 of 1000 points visible
        // gives 158.4. At offset 300 in a range of 0 to 600, the position is half of the remaining
        // 237.6, or 118.8.
        double length = std::max(kIndicatorMinimumLength, track * visible / total);
        // The clamp holds the indicator at the end of its track while the content is stretched
        // past an edge, and an empty range avoids a division by zero.
        double fraction = hi > lo ? std::clamp((offset - lo) / (hi - lo), 0.0, 1.0) : 0.0;
        return std::pair{fraction * (track - length), std::min(length, track)};
    };
    if (vertical) {
        ensure(verticalIndicator_);
        double track = b.size.height - indicatorInsets_.top - indicatorInsets_.bottom - 2 * kIndicatorMargin;
        auto [pos, length] = place(b.origin.y, min.y, max.y, track, b.size.height, totalH);
        verticalIndicator_->setFrame({b.maxX() - indicatorInsets_.right - kIndicatorMargin - kIndicatorThickness,
                                      b.minY() + indicatorInsets_.top + kIndicatorMargin + pos, kIndicatorThickness,
                                      length});
    } else if (verticalIndicator_) {
        verticalIndicator_->setHidden(true);
    }
    if (horizontal) {
        ensure(horizontalIndicator_);
        double track = b.size.width - indicatorInsets_.left - indicatorInsets_.right - 2 * kIndicatorMargin;
        auto [pos, length] = place(b.origin.x, min.x, max.x, track, b.size.width, totalW);
        horizontalIndicator_->setFrame({b.minX() + indicatorInsets_.left + kIndicatorMargin + pos,
                                        b.maxY() - indicatorInsets_.bottom - kIndicatorMargin - kIndicatorThickness,
                                        length, kIndicatorThickness});
    } else if (horizontalIndicator_) {
        horizontalIndicator_->setHidden(true);
    }
    ca::Transaction::commit();
}

bool sendScrollWheel(Window& window, cg::Point windowPoint, cg::Point delta) {
    ViewPtr view = window.hitTest(windowPoint, nullptr);
    // Climbs from the deepest view hit through its superviews. A scroll view that is disabled or
    // already at its edge returns false, and the whole delta is offered to the next one out.
    for (; view; view = view->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view)) {
            if (scroll->scrollByWheel(delta)) return true;
        }
    }
    return false;
}

}  // namespace ui
