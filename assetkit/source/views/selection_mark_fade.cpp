/*
 * Sets a selection mark's opacity to 1 or 0, directly or through a view animation.
 */
#include "assetkit/source/views/selection_mark_fade.h"

#include "assetkit/source/core/session.h"

namespace assetra::mui {

void FadeSelectionMark(const ui::ImageViewPtr& mark, bool selected, bool immediate, std::function<void(bool)> ended) {
    const double target = selected ? 1 : 0;
    // This path returns without calling `ended`, so callers cannot rely on it here.
    if (immediate) {
        mark->setAlpha(target);
        return;
    }
    const double duration = 0.15 * Session::Acquire().AnimationTimeMultiplier();
    // Starting from the current state lets a reversed selection continue from the opacity on
    // screen.
    const unsigned options = ui::ViewAnimationOptionAllowUserInteraction | ui::ViewAnimationOptionBeginFromCurrentState |
                             (selected ? ui::ViewAnimationOptionCurveEaseIn : ui::ViewAnimationOptionCurveEaseOut);
    ui::View::animateWithDuration(duration, 0, options, [mark, target] { mark->setAlpha(target); }, std::move(ended));
}

}  // namespace assetra::mui
