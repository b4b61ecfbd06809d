#pragma once
// The plain container of the toolbar's buttons and flyouts; the header bar derives from it. Touches on its own
// empty area pass through to the drawing below.

#include "platform/uikit/view.h"

class NavContainerView : public ui::View {
public:
    using ui::View::View;

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
};
