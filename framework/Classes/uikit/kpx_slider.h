#pragma once
// A slider with a larger touch area, a thumb image whose visible core can be smaller than the image (the
// insets say by how much), and a jump to the touched position.

#include "platform/uikit/edge_insets.h"
#include "platform/uikit/slider.h"

class KPXSlider : public ui::Slider {
public:
    using ui::Slider::Slider;

    ui::EdgeInsets thumbInsets() const { return thumbInsets_; }
    void setThumbInsets(const ui::EdgeInsets& insets) { thumbInsets_ = insets; setNeedsDisplay(); }
    ui::EdgeInsets thumbOutsets() const;

    bool pointInside(cg::Point point, ui::Event* event) const override;
    bool beginTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;
    bool continueTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;
    cg::Rect trackRectForBounds(const cg::Rect& bounds) const override { return bounds; }
    cg::Rect thumbRectForBounds(const cg::Rect& bounds, const cg::Rect& trackRect, float value) const override;
    float valueForPosition(cg::Float x) const;

    // How far beyond the bounds a touch still hits.
    static constexpr cg::Float kHitOutsetX = 10;
    static constexpr cg::Float kHitOutsetY = 8;

private:
    cg::Size thumbImageSize() const;
    cg::Size coreSize() const;

    ui::EdgeInsets thumbInsets_;
    cg::Float grabOffset_ = 0;
};
