#pragma once
// One capture marker: a round target filled with its swatch's colour, with two rings (the inner one bright
// when its swatch is selected) and a small crosshair over the middle. Main thread only.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/view.h"

class KPXColorCaptureSingleMarkerView : public ui::View {
public:
    // A marker whose square frame is centred on the point, without a colour.
    static std::shared_ptr<KPXColorCaptureSingleMarkerView> initWithCenter(cg::Point center);
    explicit KPXColorCaptureSingleMarkerView(const cg::Rect& frame);

    // 28 points on the pad layout, 14 otherwise, read afresh each time.
    static float radius();
    float outerRingSize() const { return outerRingSize_; }
    float innerRingSize() const { return innerRingSize_; }
    float crosshairLength() const { return crosshairLength_; }
    float crosshairThickness() const { return crosshairThickness_; }

    const KPXColorValuePtr& color() const { return color_; }
    void setColor(KPXColorValuePtr color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    void drawRect(const cg::Rect& rect) override;

private:
    float outerRingSize_;
    float innerRingSize_;
    float crosshairLength_;
    float crosshairThickness_;
    KPXColorValuePtr color_;
    bool selected_ = false;
};
