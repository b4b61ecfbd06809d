#pragma once
// The fade of a tile's or a row's selection mark: at once, or over 0.15 s times the session's animation
// multiplier, easing in when selecting and out when deselecting. `ended` hears whether the fade finished;
// the caller captures its owner weakly, so a fade that ends after the owner is gone does nothing.

#include <functional>

#include "platform/uikit/image_view.h"

namespace assetra::mui {

void FadeSelectionMark(const ui::ImageViewPtr& mark, bool selected, bool immediate, std::function<void(bool)> ended);

}  // namespace assetra::mui
