#pragma once
// The interface files of the three settings flyouts, which the application builds in code: the pad and the
// phone layouts (setting slots stacked under each other, each a button with its caption below it and a
// transparent touch area over it), and the touch routing the flyouts share.

#include <memory>

#include "app/Classes/view/nav/flyouts/flyout_color_button.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

namespace flyout_layout {

struct Metrics {
    cg::Float width;         // of every flyout: the toolbar's width and room for a slider on either side
    cg::Float buttonX;       // the buttons' left edge
    cg::Size buttonSize;
    cg::Float slotTop[3];    // the top of the buttons in slots 1 to 3
    cg::Float captionHeight;
};

const Metrics& metrics(bool pad);
// The height of a flyout of `slots` slots.
cg::Float flyoutHeight(const Metrics& m, int slots);
cg::Rect buttonFrame(const Metrics& m, int slot);
cg::Rect captionFrame(const Metrics& m, int slot);
// The swatch inside a button: 2 points in from its edges.
cg::Rect swatchFrame(const cg::Rect& button);
// A square indicator of the button's height, centred on the button.
cg::Rect indicatorFrame(const cg::Rect& button);

// A setting button with the flyouts' normal, highlighted and selected backgrounds. Its touch area lies over
// it; while that area is off (the opacity area during an edit) the button takes the touch, so that it
// does not reach the drawing.
std::shared_ptr<ui::Button> makeSettingButton(const cg::Rect& frame);
std::shared_ptr<ui::Label> makeCaption(const cg::Rect& frame);

// The opacity swatch over a checkerboard, added to `flyout`; answers the swatch.
ui::ViewPtr addOpacitySwatch(ui::View& flyout, const cg::Rect& buttonFrame);
// The colour slot: button, swatch, previous-colour triangle and touch area, added to `flyout` in that order.
FlyoutColorButton::Outlets addColorSlot(ui::View& flyout, const cg::Rect& buttonFrame);

// Whether a point is in the flyout's bounds or on one of its visible subviews, which can reach beyond them
// (the big sliders).
bool pointInsideFlyout(const ui::View& flyout, cg::Point point);

}  // namespace flyout_layout
