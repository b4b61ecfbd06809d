#pragma once
// Where a view's centre lies in its window: the point a test touches to hit the view.

#include "platform/uikit/view.h"

inline cg::Point centreInWindow(const ui::ViewPtr& v) {
    return v->convertPointToView({v->bounds().midX(), v->bounds().midY()}, nullptr);
}
