/*
 * Both slides move the view by animating its frame between x 0 and a point just past the
 * superview's right edge, and share one duration, which the session's time multiplier scales.
 */
#include "assetkit/source/views/side_slide.h"

#include "assetkit/source/core/session.h"

namespace assetra::mui {

namespace {
double SlideSeconds() { return kSideSlideSeconds * Session::Acquire().AnimationTimeMultiplier(); }
double BeyondRightEdge(const ui::View& view) {
    const auto parent = view.superview();
    // The extra point puts the view wholly outside: a 320 wide superview gives x 321. A view
    // without a superview gets 1.
    return (parent ? parent->bounds().size.width : 0) + 1;
}
}  // namespace

void SlideInFromRight(const ui::ViewPtr& view) {
    if (!view) return;
    const cg::Size size = view->frame().size;
    // The view is parked outside before it is shown, so it does not flash at its old place.
    view->setFrame(cg::Rect(BeyondRightEdge(*view), 0, size.width, size.height));
    view->setHidden(false);
    const cg::Rect to(0, 0, size.width, size.height);
    ui::View::animateWithDuration(SlideSeconds(), 0, ui::ViewAnimationOptionCurveEaseIn,
                                  [view, to] { view->setFrame(to); }, nullptr);
}

void SlideOutToRight(const ui::ViewPtr& view) {
    if (!view) return;
    cg::Rect to = view->frame();
    to.origin.x = BeyondRightEdge(*view);
    std::weak_ptr<ui::View> weak = view;
    ui::View::animateWithDuration(SlideSeconds(), 0, ui::ViewAnimationOptionCurveEaseOut,
                                  [view, to] { view->setFrame(to); },
                                  [weak](bool) {
                                      // A slide in that began meanwhile keeps the view.
                                      auto shown = weak.lock();
                                      // Decided from the frame when the animation ends: x 0 means
                                      // the view was brought back, so it stays visible.
                                      if (shown && shown->frame().origin.x > 0) shown->setHidden(true);
                                  });
}

}  // namespace assetra::mui
