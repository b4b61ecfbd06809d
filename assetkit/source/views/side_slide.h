#pragma once
// A panel that slides in over its superview from the right edge and back out again, at the kit's animation
// speed.
#include "platform/uikit/view.h"

namespace assetra::mui {

constexpr double kSideSlideSeconds = 0.3;

// From just beyond the superview's right edge to x 0, easing in; the view is shown first.
void SlideInFromRight(const ui::ViewPtr& view);
// Back beyond the right edge, easing out; the view is hidden when the slide ends.
void SlideOutToRight(const ui::ViewPtr& view);

}  // namespace assetra::mui
