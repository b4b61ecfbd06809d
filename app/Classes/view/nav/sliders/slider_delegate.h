#pragma once

// The owner of a flyout slider (a settings flyout).
class SliderDelegate {
public:
    virtual ~SliderDelegate() = default;
    // After every touch-down and move the slider handled, once dragger, readout and model are updated.
    virtual void sliderTouchesBeganMoved() {}
};
