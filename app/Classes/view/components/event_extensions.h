#pragma once

#include "platform/uikit/touch.h"
#include "platform/uikit/view.h"

// The event's touches whose view is `view` or lies inside it.
ui::TouchSet touchesForViewTree(const ui::Event& event, const ui::View* view);
