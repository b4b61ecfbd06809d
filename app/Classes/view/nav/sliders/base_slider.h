#pragma once
// The mechanics of the vertical sliders that slide out of the settings flyouts: a dragger on a track turns
// its height into a value, shown in a readout beside it. Heights run downwards: a dragger centre at half the
// dragger's height stands for the maximum, one a track length lower for 0. Subclasses give the value its
// meaning (range, steps, readout format, command and model observation).

#include <memory>
#include <string>

#include "app/Classes/view/nav/sliders/dragger.h"
#include "app/Classes/view/nav/sliders/slider_delegate.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class BaseSlider : public ui::View {
public:
    explicit BaseSlider(const cg::Rect& frame);

    // The parts an interface file would connect.
    std::shared_ptr<Dragger> dragger() const { return dragger_.lock(); }
    const ui::ViewPtr& sliderIndicator() const { return sliderIndicator_; }
    const std::shared_ptr<ui::Label>& sliderLabel() const { return sliderLabel_; }
    std::shared_ptr<ui::ImageView> sliderMarker() const { return sliderMarker_.lock(); }
    const std::shared_ptr<ui::ImageView>& bgSlider() const { return bgSlider_; }
    const ui::ViewPtr& sliderContainer() const { return sliderContainer_; }
    const ui::ViewPtr& clippingView() const { return clippingView_; }

    std::shared_ptr<SliderDelegate> sliderDelegate() const { return sliderDelegate_.lock(); }
    void setSliderDelegate(const std::shared_ptr<SliderDelegate>& delegate) { sliderDelegate_ = delegate; }
    cg::Point dragStartPt() const { return dragStartPt_; }
    float sliderDistance() const { return sliderDistance_; }

    // Puts the dragger at the height of `value`, then updates indicator, readout and (when asked) the model.
    void moveDraggerMaxValueUpdateModel(float value, float maxValue, bool updateModel);
    // Moves the indicator to the point's height and lets the subclass read the value there.
    void moveSliderIndicatorUpdateModel(cg::Point point, bool updateModel);
    // The value at a dragger centre height, limited to the range.
    float calculateSliderValueMaxValueMinValue(float y, float maxValue, float minValue) const;
    // Each subclass computes its value, readout and command from the height.
    virtual void setIndicatorAndSizeUpdateModel(float y, bool updateModel) {}
    // The model's value in slider units.
    virtual float getSliderValue() const { return 0; }
    void setSliderEnabled(bool enabled) { setUserInteractionEnabled(enabled); }
    // 0 for a toolbar on the left, 1 on the right: the right-hand side moves the readout and takes the
    // right-hand track and marker images; the left keeps the interface file's.
    void positionSlider(int position);

    // Fine adjustment: scales `offset->y` by 1 − 0.99 × |offset->x| / screen width, kept within 0.01..1 so
    // that a drag more than a screen width sideways never runs backwards, and 1 when no width is known.
    static void vernierAdjust(cg::Point* offset);
    // The key window's size in the current interface orientation (wider than tall in landscape); zero
    // without a key window.
    static cg::Size getScreenSize();

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    // The slider's layout as its interface file has it, with the left-hand track and marker images.
    struct Parts {
        const char* leftTrackImage;
        const char* rightTrackImage;
    };
    static void buildParts(BaseSlider& slider, const Parts& parts);
    // Set-up once the parts are in place; subclasses call the base first.
    virtual void awakeFromNib();

    static constexpr cg::Float kWidth = 80;
    static constexpr cg::Float kHeight = 320;

private:
    // Keeps the whole dragger inside the slider.
    cg::Float limitedDraggerHeight(cg::Float y) const;
    void placeDraggerAt(cg::Float y);

    std::weak_ptr<Dragger> dragger_;
    ui::ViewPtr sliderIndicator_;
    std::shared_ptr<ui::Label> sliderLabel_;
    std::weak_ptr<ui::ImageView> sliderMarker_;
    std::shared_ptr<ui::ImageView> bgSlider_;
    ui::ViewPtr sliderContainer_;
    ui::ViewPtr clippingView_;
    std::weak_ptr<SliderDelegate> sliderDelegate_;
    cg::Point dragStartPt_;
    float sliderDistance_ = 0;
    std::string rightTrackImage_;
};
