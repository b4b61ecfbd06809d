#pragma once
// A slider: a value within a range chosen by dragging a thumb along a track. The track is drawn from the
// minimum and maximum track images (resizable images stretch), the thumb from the state's thumb image.

#include <map>

#include "platform/uikit/control.h"
#include "platform/uikit/image.h"

namespace ui {

class Slider : public Control {
public:
    explicit Slider(const cg::Rect& frame = {});

    float value() const { return value_; }
    // Clamped to the range. Animated changes move the drawn thumb over a short time; the value is at once.
    virtual void setValue(float value, bool animated);
    void setValue(float value) { setValue(value, false); }
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float v);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float v);
    // Continuous sliders send value-changed on every step of a drag, others only when the touch lifts.
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool b) { continuous_ = b; }

    void setThumbImage(ImagePtr image, unsigned state);
    void setMinimumTrackImage(ImagePtr image, unsigned state);
    void setMaximumTrackImage(ImagePtr image, unsigned state);
    ImagePtr thumbImageForState(unsigned state) const;
    ImagePtr minimumTrackImageForState(unsigned state) const;
    ImagePtr maximumTrackImageForState(unsigned state) const;
    ImagePtr currentThumbImage() const { return thumbImageForState(state()); }
    // Pictures at the two ends of the track (for what the ends mean); the track runs between them.
    ImagePtr minimumValueImage() const { return minimumValueImage_; }
    void setMinimumValueImage(ImagePtr image);
    ImagePtr maximumValueImage() const { return maximumValueImage_; }
    void setMaximumValueImage(ImagePtr image);

    // The rectangle queries. The value images sit at the bounds' ends, centred vertically, at their size.
    virtual cg::Rect minimumValueImageRectForBounds(const cg::Rect& bounds) const;
    virtual cg::Rect maximumValueImageRectForBounds(const cg::Rect& bounds) const;
    virtual cg::Rect trackRectForBounds(const cg::Rect& bounds) const;
    virtual cg::Rect thumbRectForBounds(const cg::Rect& bounds, const cg::Rect& trackRect, float value) const;
    // The value a touch at x along the track stands for (not clamped).
    float valueForTrackPosition(cg::Float x) const;

    bool beginTrackingWithTouch(Touch& touch, Event* event) override;
    bool continueTrackingWithTouch(Touch& touch, Event* event) override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void cancelTrackingWithEvent(Event* event) override;
    void drawRect(const cg::Rect& rect) override;
    void setEnabled(bool enabled) override;
    cg::Size sizeThatFits(cg::Size size) const override;

    static constexpr cg::Float kTrackHeight = 9;
    static constexpr cg::Float kDefaultThumbSize = 23;

private:
    cg::Size thumbSize() const;

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    bool changedDuringTracking_ = false;
    // Where the finger took the thumb, relative to its centre, so the thumb does not jump under it.
    cg::Float grabOffset_ = 0;
    ImagePtr minimumValueImage_, maximumValueImage_;
    std::map<unsigned, ImagePtr> thumbs_, minimumTracks_, maximumTracks_;
};

using SliderPtr = std::shared_ptr<Slider>;

}  // namespace ui
