#pragma once
// The state backgrounds of the framework's image buttons, named after one stem.

#include <string>

#include "platform/uikit/button.h"

namespace kpx {

// Normal: stem + normalSuffix; highlighted, selected and disabled: stem + "_highlighted", "_selected" and
// "_disabled"; all ".png" images of the main bundle.
void SetButtonBackgroundImages(ui::Button& button, const std::string& stem, const std::string& normalSuffix);

}  // namespace kpx
