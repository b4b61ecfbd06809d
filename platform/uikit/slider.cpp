/*
 * Keeps a value inside a range and turns drags on a thumb into new values. The geometry is one
 * chain: the value images narrow the track, and the track and range place the thumb.
 * valueForTrackPosition runs that mapping backwards for touches. Drawing and the thumb's hit test
 * share the same rectangle queries, so what is seen and what can be grabbed stay together.
 */
#include "platform/uikit/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// Falls back to the normal state's image when the state has no entry or a null one, so storing
// null for another state removes its override. With no normal image the result is null, and
// callers use plain fills or default sizes.
ImagePtr lookup(const std::map<unsigned, ImagePtr>& table, unsigned state) {
    if (auto it = table.find(state); it != table.end() && it->second) return it->second;
    if (auto it = table.find(ControlStateNormal); it != table.end()) return it->second;
    return nullptr;
}

}  // namespace

Slider::Slider(const cg::Rect& frame) : Control(frame) {}

void Slider::setValue(float value, bool animated) {
    // std::clamp needs a low bound that is not above the high one, which the inner max ensures. In
    // a range of 0 to 1, setValue(3) stores 1. No event goes out from here; the tracking methods
    // send it.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (animated) {
        View::animateWithDuration(0.2, [this] { setNeedsDisplay(); });
    } else {
        setNeedsDisplay();
    }
}

void Slider::setMinimumValue(float v) {
    minimum_ = v;
    // A minimum above the maximum pulls the maximum up with it, so the range can shrink to a point
    // but not turn inside out. With 0 to 1 and value 0.5, a minimum of 5 gives the range 5 to 5
    // and the value 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    maximum_ = v;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::setThumbImage(ImagePtr image, unsigned state) { thumbs_[state] = std::move(image); setNeedsDisplay(); }
void Slider::setMinimumTrackImage(ImagePtr image, unsigned state) {
    minimumTracks_[state] = std::move(image);
    setNeedsDisplay();
}
void Slider::setMaximumTrackImage(ImagePtr image, unsigned state) {
    maximumTracks_[state] = std::move(image);
    setNeedsDisplay();
}
ImagePtr Slider::thumbImageForState(unsigned state) const { return lookup(thumbs_, state); }
ImagePtr Slider::minimumTrackImageForState(unsigned state) const { return lookup(minimumTracks_, state); }
ImagePtr Slider::maximumTrackImageForState(unsigned state) const { return lookup(maximumTracks_, state); }

void Slider::setMinimumValueImage(ImagePtr image) {
    minimumValueImage_ = std::move(image);
    setNeedsDisplay();
}
void Slider::setMaximumValueImage(ImagePtr image) {
    maximumValueImage_ = std::move(image);
    setNeedsDisplay();
}

cg::Rect Slider::minimumValueImageRectForBounds(const cg::Rect& b) const {
    // Without an image the size is empty, so trackRectForBounds takes nothing off this end.
    const cg::Size s = minimumValueImage_ ? minimumValueImage_->size() : cg::Size{};
    return {b.minX(), b.minY() + std::round((b.height() - s.height) / 2), s.width, s.height};
}

cg::Rect Slider::maximumValueImageRectForBounds(const cg::Rect& b) const {
    const cg::Size s = maximumValueImage_ ? maximumValueImage_->size() : cg::Size{};
    return {b.maxX() - s.width, b.minY() + std::round((b.height() - s.height) / 2), s.width, s.height};
}

void Slider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // Replaces whatever alpha the slider had; enabling it puts the alpha at 1.
    setAlpha(enabled ? 1 : 0.5);
}

cg::Size Slider::thumbSize() const {
    if (ImagePtr thumb = currentThumbImage()) return thumb->size();
    return {kDefaultThumbSize, kDefaultThumbSize};
}

cg::Rect Slider::trackRectForBounds(const cg::Rect& b) const {
    cg::Float h = kTrackHeight;
    // The minimum track image alone sets the height, and drawRect uses that height for the maximum
    // part too.
    if (ImagePtr track = minimumTrackImageForState(state())) h = track->size().height;
    const cg::Float left = minimumValueImageRectForBounds(b).width();
    const cg::Float right = maximumValueImageRectForBounds(b).width();
    return {b.minX() + left, b.minY() + std::floor((b.height() - h) / 2), std::max<cg::Float>(0, b.width() - left - right),
            h};
}

// The thumb's centre runs from one end of the track to the other, inset by half the thumb.
cg::Rect Slider::thumbRectForBounds(const cg::Rect&, const cg::Rect& track, float value) const {
    const cg::Size thumb = thumbSize();
    // On a track 223 wide starting at 0, a thumb 23 wide can travel 200. At 0.25 in a range of 0
    // to 1 its left edge is at 50 and its centre at 61.5.
    const cg::Float travel = std::max<cg::Float>(0, track.width() - thumb.width);
    const float span = maximum_ - minimum_;
    // An empty range would divide by zero, so the thumb rests at the left end instead.
    const cg::Float fraction = span > 0 ? std::clamp((value - minimum_) / span, 0.0f, 1.0f) : 0;
    return {std::round(track.minX() + travel * fraction), std::round(track.midY() - thumb.height / 2), thumb.width,
            thumb.height};
}

// The inverse of thumbRectForBounds, with x as the thumb's centre: on that same track 61.5 gives
// (61.5 - 11.5) / 200 = 0.25.
float Slider::valueForTrackPosition(cg::Float x) const {
    const cg::Rect track = trackRectForBounds(bounds());
    const cg::Float half = thumbSize().width / 2;
    const cg::Float travel = track.width() - 2 * half;
    // A track no wider than the thumb leaves no travel to divide by, so each position means the
    // minimum.
    if (travel <= 0) return minimum_;
    return static_cast<float>(minimum_ + (maximum_ - minimum_) * (x - track.minX() - half) / travel);
}

bool Slider::beginTrackingWithTouch(Touch& touch, Event*) {
    const cg::Rect b = bounds();
    const cg::Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), value_);
    const cg::Point p = touch.locationInView(this);
    changedDuringTracking_ = false;
    // Only a touch on the thumb drags it; elsewhere the platform's slider ignores the touch.
    if (!thumb.insetBy(-10, -10).contains(p)) return false;
    grabOffset_ = p.x - thumb.midX();
    return true;
}

bool Slider::continueTrackingWithTouch(Touch& touch, Event*) {
    const float old = value_;
    setValue(valueForTrackPosition(touch.locationInView(this).x - grabOffset_));
    // Compared after setValue has clamped, so dragging on past an end sends nothing.
    if (value_ != old) {
        changedDuringTracking_ = true;
        if (continuous_) sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTrackingWithTouch(Touch*, Event*) {
    // Reports the whole drag once. The flag stays set even if the thumb came back to where it
    // started.
    if (!continuous_ && changedDuringTracking_) sendActionsForControlEvents(ControlEventValueChanged);
    changedDuringTracking_ = false;
}

// A cancelled drag keeps the value it reached, so a non-continuous slider still has to report the
// change.
void Slider::cancelTrackingWithEvent(Event* event) { endTrackingWithTouch(nullptr, event); }

cg::Size Slider::sizeThatFits(cg::Size size) const {
    return {size.width > 0 ? size.width : bounds().width(), std::max<cg::Float>(23, thumbSize().height)};
}

void Slider::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Rect b = bounds();
    const cg::Rect track = trackRectForBounds(b);
    const cg::Rect thumb = thumbRectForBounds(b, track, value_);
    const cg::Float split = thumb.midX();
    // The two parts meet at the thumb's centre, and the thumb is drawn last to cover the seam. The
    // max calls matter when the track is narrower than the thumb and the split falls past its
    // right end.
    cg::Rect minPart{track.minX(), track.minY(), std::max<cg::Float>(0, split - track.minX()), track.height()};
    cg::Rect maxPart{split, track.minY(), std::max<cg::Float>(0, track.maxX() - split), track.height()};
    if (ImagePtr image = minimumTrackImageForState(state())) {
        image->drawInRect(*ctx, minPart);
    } else {
        ctx->setFillColor(cg::Color::rgb(0.2, 0.45, 0.9));
        ctx->fillRect(minPart);
    }
    if (ImagePtr image = maximumTrackImageForState(state())) {
        image->drawInRect(*ctx, maxPart);
    } else {
        ctx->setFillColor(cg::Color::gray(0.8));
        ctx->fillRect(maxPart);
    }
    if (minimumValueImage_) minimumValueImage_->drawInRect(*ctx, minimumValueImageRectForBounds(b));
    if (maximumValueImage_) maximumValueImage_->drawInRect(*ctx, maximumValueImageRectForBounds(b));
    if (ImagePtr image = currentThumbImage()) {
        image->drawInRect(*ctx, thumb);
    } else {
        ctx->setFillColor(cg::Color::gray(1));
        ctx->fillRect(thumb);
    }
}

}  // namespace ui
