#pragma once
// The share sheet of the drawing screen's header: the platform's sheet, keeping the status bar hidden.

#include "platform/uikit/activity_view_controller.h"

class KPXActivityViewController : public ui::ActivityViewController {
public:
    using ui::ActivityViewController::ActivityViewController;
    bool prefersStatusBarHidden() const override { return true; }
};
