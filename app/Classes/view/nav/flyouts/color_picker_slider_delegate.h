#pragma once

// Receives the drags on a settings flyout's colour button while the mini colour slider is showing (the
// toolbar, which passes them on to that slider).
class ColorPickerSliderDelegate {
public:
    virtual ~ColorPickerSliderDelegate() = default;
    // The touch's vertical distance in points from where it came down on the colour button, positive
    // downwards; sent on every move while the mini colour slider shows.
    virtual void handleColorSliderTouchesMoved(float distance) = 0;
};
