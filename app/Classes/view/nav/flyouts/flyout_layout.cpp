/*
 * Computes the frames of a settings flyout's slots from a pad or a phone table and builds the
 * views that fill them. A slot number picks the button frame, and the caption, swatch and
 * indicator frames are derived from that button, so a change to a table moves the whole slot
 * together. The building functions rely on subview order, where a view added later lies on top of
 * the earlier ones.
 */
#include "app/Classes/view/nav/flyouts/flyout_layout.h"

#include "app/Classes/view/components/view_constants.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace flyout_layout {

namespace {

// The slots keep the phone's colour button where the drawing screen's phone layout expects it (x 90,
// slots 100 points apart); the pad's buttons are larger.
constexpr Metrics kPad{240, 88, {64, 56}, {36, 136, 236}, 16};
constexpr Metrics kPhone{238, 90, {58, 44}, {31, 132, 231}, 14};

}  // namespace

const Metrics& metrics(bool pad) { return pad ? kPad : kPhone; }

// The count is clamped to 1 to 3, so 0 gives the height of one slot and 5 that of three. Three pad
// slots come to 236 + 56 + 2 + 16 + 4 = 314, three phone slots to 231 + 44 + 2 + 14 + 4 = 295.
cg::Float flyoutHeight(const Metrics& m, int slots) {
    const int last = slots < 1 ? 0 : (slots > 3 ? 2 : slots - 1);
    return m.slotTop[last] + m.buttonSize.height + 2 + m.captionHeight + 4;
}

// The slot counts from 1 and must be 1 to 3, since it indexes slotTop without the clamping that
// flyoutHeight does.
cg::Rect buttonFrame(const Metrics& m, int slot) {
    return {m.buttonX, m.slotTop[slot - 1], m.buttonSize.width, m.buttonSize.height};
}

cg::Rect captionFrame(const Metrics& m, int slot) {
    const cg::Rect b = buttonFrame(m, slot);
    return {b.minX() - 10, b.maxY() + 2, b.width() + 20, m.captionHeight};
}

cg::Rect swatchFrame(const cg::Rect& button) {
    return {button.minX() + 2, button.minY() + 2, button.width() - 4, button.height() - 4};
}

// The pad's first button is 64 by 56 at x 88, so its centre is 120 and the square starts at 120 -
// 28 = 92.
cg::Rect indicatorFrame(const cg::Rect& button) {
    const cg::Float side = button.height();
    return {button.midX() - side / 2, button.minY(), side, side};
}

std::shared_ptr<ui::Button> makeSettingButton(const cg::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    const std::string stem = frame.width() >= 64 ? "btn_flyout_setting" : "btn_flyout_setting_small";
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_normal.png"), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_highlighted.png"), ui::ControlStateHighlighted);
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_selected.png"), ui::ControlStateSelected);
    // The combined state has its own entry so that a selected button keeps its selected look while
    // it is pressed.
    button->setBackgroundImage(ui::Image::imageNamed(stem + "_selected.png"),
                               ui::ControlStateSelected | ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<ui::Label> makeCaption(const cg::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ViewConstants::uiNormalFontWithSize(frame.height() >= 16 ? 12 : 11));
    label->setTextColor(cg::Color::gray(0.85));
    label->setBackgroundColor(cg::Color::clear());
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    return label;
}

ui::ViewPtr addOpacitySwatch(ui::View& flyout, const cg::Rect& buttonFrame) {
    // A checkerboard under the swatch, so that its opacity shows.
    auto ground = std::make_shared<ui::ImageView>(swatchFrame(buttonFrame));
    ground->setImage(ui::Image::imageNamed("opacity_background.png"));
    ground->setClipsToBounds(true);
    ground->layer()->setCornerRadius(3);
    flyout.addSubview(ground);
    auto swatch = ui::View::make(swatchFrame(buttonFrame));
    swatch->setUserInteractionEnabled(false);
    flyout.addSubview(swatch);
    return swatch;
}

// The outlets are weak, so it is the flyout's hold on its subviews that keeps these views alive
// after the return.
FlyoutColorButton::Outlets addColorSlot(ui::View& flyout, const cg::Rect& frame) {
    FlyoutColorButton::Outlets outlets;
    auto button = makeSettingButton(frame);
    flyout.addSubview(button);
    auto swatch = ui::View::make(swatchFrame(frame));
    swatch->setUserInteractionEnabled(false);
    flyout.addSubview(swatch);
    auto triangle = std::make_shared<PreviousColorIndicator>(swatchFrame(frame));
    triangle->setUserInteractionEnabled(false);
    triangle->setHidden(true);
    flyout.addSubview(triangle);
    // Added last and as large as the button, the touch area lies over the views that draw the
    // slot.
    auto area = std::make_shared<ColorTouchSlider>(frame);
    flyout.addSubview(area);
    outlets.btnColor = button;
    outlets.colorIndicator = swatch;
    outlets.previousColorIndicator = triangle;
    outlets.colorTouchSlider = area;
    return outlets;
}

// The point is in the flyout's own coordinates, as are the subviews' frames. Hidden subviews are
// skipped, so a closed slider claims no touches beside the toolbar.
bool pointInsideFlyout(const ui::View& flyout, cg::Point point) {
    if (flyout.bounds().contains(point)) return true;
    for (const auto& sub : flyout.subviews()) {
        if (!sub->isHidden() && sub->frame().contains(point)) return true;
    }
    return false;
}

}  // namespace flyout_layout
