#pragma once
// Small builders the toolbar's interface files share.

#include <string>

#include "platform/uikit/button.h"

namespace toolbar_parts {

// A custom button with the named images for the normal, highlighted and disabled states (an empty name
// leaves that state to the normal image).
ui::ButtonPtr makeButton(const cg::Rect& frame, const std::string& normal, const std::string& highlighted,
                         const std::string& disabled);

}  // namespace toolbar_parts
