/*
 * Converts between slider values and thumb positions, measuring by the thumb's core, which is the
 * image less its insets. thumbRectForBounds goes from value to rectangle and valueForPosition from
 * x to value. A drag starts by storing how far from the thumb's middle the finger landed, and
 * later moves subtract that distance.
 */
#include "framework/Classes/uikit/kpx_slider.h"

#include <cmath>

#include "platform/uikit/touch.h"

ui::EdgeInsets KPXSlider::thumbOutsets() const {
    return {-thumbInsets_.top, -thumbInsets_.left, -thumbInsets_.bottom, -thumbInsets_.right};
}

cg::Size KPXSlider::thumbImageSize() const {
    if (ui::ImagePtr thumb = currentThumbImage()) return thumb->size();
    return {kDefaultThumbSize, kDefaultThumbSize};
}

// A 40 wide image with insets of 5 left and right has a core 30 wide.
cg::Size KPXSlider::coreSize() const {
    const cg::Size image = thumbImageSize();
    return {image.width - (thumbInsets_.left + thumbInsets_.right),
            image.height - (thumbInsets_.top + thumbInsets_.bottom)};
}

bool KPXSlider::pointInside(cg::Point point, ui::Event*) const {
    return bounds().insetBy(-kHitOutsetX, -kHitOutsetY).contains(point);
}

bool KPXSlider::beginTrackingWithTouch(ui::Touch& touch, ui::Event*) {
    const cg::Point p = touch.locationInView(this);
    const cg::Rect b = bounds();
    const cg::Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), value());
    // Grabbing the thumb, or within 10 of it, leaves the value alone; the stored offset keeps the
    // thumb from jumping to the finger.
    if (thumb.insetBy(-10, -10).contains(p)) {
        grabOffset_ = p.x - thumb.midX();
        return true;
    }
    // Elsewhere the thumb moves to the finger, and the change is sent at once, even if the slider
    // is not continuous.
    grabOffset_ = 0;
    setValue(valueForPosition(p.x), true);
    sendActionsForControlEvents(ui::ControlEventValueChanged);
    return true;
}

// The platform's dragging, over this slider's own geometry.
bool KPXSlider::continueTrackingWithTouch(ui::Touch& touch, ui::Event*) {
    const float old = value();
    setValue(valueForPosition(touch.locationInView(this).x - grabOffset_));
    if (value() != old && isContinuous()) sendActionsForControlEvents(ui::ControlEventValueChanged);
    return true;
}

cg::Rect KPXSlider::thumbRectForBounds(const cg::Rect&, const cg::Rect& track, float v) const {
    const cg::Size core = coreSize();
    const cg::Float travelX = track.minX() + core.width / 2;
    const cg::Float travel = track.width() - core.width;
    const float range = maximumValue() - minimumValue();
    // An empty value range puts the thumb at the start instead of dividing by zero.
    const cg::Float fraction = range != 0 ? (v - minimumValue()) / range : 0;
    // For a track from 0 to 200, a core of 20 and a fraction of 0.5, this is 10 + 90 - 10 = 90.
    const cg::Float x = std::round(travelX + travel * fraction - core.width / 2);
    const cg::Float y = std::round(track.midY() - core.height / 2);
    return {x - thumbInsets_.left, y - thumbInsets_.top, core.width + thumbInsets_.left + thumbInsets_.right,
            core.height + thumbInsets_.top + thumbInsets_.bottom};
}

float KPXSlider::valueForPosition(cg::Float x) const {
    const cg::Size core = coreSize();
    const cg::Rect b = bounds();
    const cg::Float start = b.minX() + core.width / 2;
    const cg::Float width = b.width() - core.width;
    // With no room for the core to travel, the division below would be meaningless.
    if (width <= 0) return minimumValue();
    return static_cast<float>(minimumValue() + (maximumValue() - minimumValue()) * (x - start) / width);
}
