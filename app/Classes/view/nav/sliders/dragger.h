#pragma once
// The handle of a flyout slider. It takes touches (which travel on to its slider) and may become first
// responder.

#include "platform/uikit/image_view.h"

class Dragger : public ui::ImageView {
public:
    explicit Dragger(ui::ImagePtr image);
    bool canBecomeFirstResponder() const override { return true; }
};
