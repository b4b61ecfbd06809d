#pragma once
// A scroll view: a window onto content larger than itself. The content offset is the origin of the view's
// bounds, so subviews placed in content coordinates move as it scrolls. A drag (the view's own pan
// recogniser) or the host's mouse wheel moves the offset; animated scrolls and deceleration step the offset
// once per frame on the main run loop, and every step asks for a layout pass and tells the delegate.

#include <memory>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/edge_insets.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/view.h"

namespace ui {

class ScrollView;
class Window;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset, whatever its cause.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After an animated setContentOffset or scrollRectToVisible reached its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    explicit ScrollView(const cg::Rect& frame = {});
    ~ScrollView() override;

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return scrollDelegate_.lock(); }

    cg::Size contentSize() const { return contentSize_; }
    void setContentSize(cg::Size size);
    // Room around the content that scrolling can reach (the offset may go to -left / -top).
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }

    // Setting the offset in code is not limited to the scrollable range, as on the platform.
    cg::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(cg::Point offset);
    void setContentOffset(cg::Point offset, bool animated);
    // Scrolls as little as needed to show a rectangle of the content (inside the content insets).
    void scrollRectToVisible(const cg::Rect& rect, bool animated);
    // The offsets a user can scroll to without bouncing.
    cg::Point minimumContentOffset() const;
    cg::Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    // With paging, a drag ends on a whole multiple of the view's size.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool b) { pagingEnabled_ = b; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool b) { scrollsToTop_ = b; }

    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool b);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool b);
    // Shows the indicators for a moment, as after a scroll.
    void flashScrollIndicators();
    // Whether an indicator shows now (tests and drawing).
    bool isShowingVerticalScrollIndicator() const;
    bool isShowingHorizontalScrollIndicator() const;

    // Content touches: a drag that turns into a scroll cancels the touches the content was tracking, unless
    // this is off or the content view refuses (controls refuse by default).
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool b) { canCancelContentTouches_ = b; }
    // Content touches wait up to kContentTouchDelay seconds (or until they end) so that a drag can become a
    // scroll before the content sees anything. Asked when each touch begins.
    virtual bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool b) { delaysContentTouches_ = b; }
    virtual bool touchesShouldCancelInContentView(View* view);

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer();

    // The mouse wheel: moves the offset by delta (positive y shows content further down), within the
    // scrollable range. False when this view cannot move that way, so an outer scroll view may take it.
    bool scrollByWheel(cg::Point delta);

    // Seconds an animated offset change takes.
    static constexpr double kScrollAnimationDuration = 0.3;
    static constexpr double kContentTouchDelay = 0.15;

    ViewPtr hitTest(cg::Point point, Event* event) override;
    void willMoveToWindow(Window* newWindow) override;

protected:
    // Every change of the offset ends here: the bounds move, layout is asked for, the delegate hears.
    virtual void didChangeContentOffset();

private:
    class PanDelegate;
    class ContentTouchDelay;
    enum class Motion { None, Animating, Decelerating };

    // The pan joins the view once the view is shared (a constructor cannot hand itself out).
    void attachPan();
    bool shouldDelayTouchesIn(View* view);
    void handlePan(PanGestureRecognizer& pan);
    bool panShouldBegin(PanGestureRecognizer& pan);
    void moveOffset(cg::Point offset);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    cg::Point clampedOffset(cg::Point offset) const;
    cg::Point rubberBanded(cg::Point offset) const;
    void startMotion(Motion motion);
    void stopMotion();
    void stepMotion();
    void finishMotion();
    void showIndicators(double seconds);
    void hideIndicators();
    void placeIndicators();

    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PanDelegate> panDelegate_;
    std::shared_ptr<GestureRecognizer> delay_;
    cg::Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool scrollsToTop_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool canCancelContentTouches_ = true;
    bool delaysContentTouches_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;

    // The drag.
    cg::Point dragStartOffset_;

    // The running motion, stepped once per frame.
    Motion motion_ = Motion::None;
    std::shared_ptr<ns::Timer> motionTimer_;
    double motionStart_ = 0;
    double lastStep_ = 0;
    cg::Point animationFrom_;
    cg::Point animationTo_;
    cg::Point velocity_;  // points per second, in offset terms

    // Indicators live as layers so that the subviews stay the content's alone.
    ca::LayerPtr verticalIndicator_;
    ca::LayerPtr horizontalIndicator_;
    std::shared_ptr<ns::Timer> indicatorTimer_;
    bool indicatorsShown_ = false;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

// Hands a mouse-wheel movement at a window point to the innermost scroll view under it that can move that
// way. True when one took it.
bool sendScrollWheel(Window& window, cg::Point windowPoint, cg::Point delta);

}  // namespace ui
