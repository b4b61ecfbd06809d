#pragma once
// The parts the organizer's drop-down menus share: a white scrolling area with a fixed sheet of long
// buttons, 320 points wide.

#include <memory>

#include "platform/uikit/button.h"
#include "platform/uikit/scroll_view.h"

namespace kpx {

inline constexpr cg::Float kMenuWidth = 320;
inline constexpr cg::Float kMenuSheetHeight = 130;

// The scrolling area (0, 0, 320, 130) with its content size.
std::shared_ptr<ui::ScrollView> MakeMenuScrollArea();
// The fixed sheet (0, 0, 320, 130) that holds the rows.
ui::ViewPtr MakeMenuSheet();
// A long white-titled row button; touch-up-inside sends the selector to the target (held weakly).
std::shared_ptr<ui::Button> MakeMenuRowButton(const cg::Rect& frame, std::weak_ptr<ns::Object> target,
                                              const ns::Selector& action);

}  // namespace kpx
