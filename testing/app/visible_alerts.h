#pragma once
// A shown alert keeps itself alive until one of its buttons is pressed; tests that leave one up press its
// first button so nothing outlives the test.

#include <memory>

#include "platform/uikit/alert_view.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

inline void dismissVisibleAlerts() {
    for (const auto& window : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) alert->dismissWithClickedButtonIndex(0, false);
}
