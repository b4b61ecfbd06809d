#pragma once
// What the share sheet asks of the view it is shared from (the drawing screen's header).

#include <memory>

#include "platform/graphics/geometry.h"
#include "platform/uikit/view.h"
#include "platform/uikit/view_controller.h"

class ShareSheetHost {
public:
    virtual ~ShareSheetHost() = default;
    // The view the sheet's popover and the Open-In menu are anchored in.
    virtual ui::ViewPtr shareAnchorView() = 0;
    // The share button's frame in that view.
    virtual cg::Rect shareButtonFrame() = 0;
    // The drawing screen's bounds: the size of the shared image.
    virtual cg::Rect shareParentBounds() = 0;
    // Presents the sheet on the phone.
    virtual std::shared_ptr<ui::ViewController> shareOwningViewController() = 0;
    // The sheet's popover came up or went away (the header ignores full screen meanwhile).
    virtual void sharePopoverShowingChanged(bool showing) {}
};
