#pragma once
// A vertical channel slider of the RGB and HSB tabs: a strip (the spectrum) showing the picked colour for
// every value of one channel, the tab's other two channels held, and a marker dragged along it. The
// marker's height is the value, 1 at the top and 0 at the bottom; its position is the only place the
// value lives. Subclasses give the channel and the strip's colour function. Main thread only.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_slider_based_color_picker_tab.h"
#include "platform/graphics/shading.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/touch.h"
#include "platform/uikit/view.h"

class KPXBaseColorPickerSlider;

// What the strip's colour function reads: filled afresh for every drawing of the strip.
struct ShaderValues {
    // Floats the function writes: the colour space's components plus alpha.
    int outputComponentCount = 0;
    int sliderComponent = 0;
    // Half the marker's height as a fraction of the strip's height: the strip's ends show the end colours
    // over that much, so that the ramp between lines up with the marker's travel.
    float inset = 0;
    float c0 = 0, c1 = 0, c2 = 0;
};

// Where a shading's t lies on the marker's track: 0 and 1 over the insets at the ends.
float KPXShadingTrackValue(const ShaderValues& values, cg::Float t);
// Writes an opaque colour's red, green, blue and alpha, as many as the record's output count asks for.
void KPXWriteShadingColor(const ShaderValues& values, float red, float green, float blue, cg::Float* out);
// The same for a colour given as hue, saturation and brightness (the framework's HSV arithmetic, unrounded).
void KPXWriteShadingColorHSB(const ShaderValues& values, float hue, float saturation, float brightness, cg::Float* out);

class KPXSpectrumView : public ui::View {
public:
    KPXSpectrumView(const cg::Rect& frame, std::weak_ptr<KPXBaseColorPickerSlider> slider);

    std::shared_ptr<KPXBaseColorPickerSlider> slider() const { return slider_.lock(); }

    // The slider's colour function over t in [0, 1], writing red, green, blue and alpha; it also records
    // the output count in `values`, which must outlive the function. Null without a slider or function.
    cg::FunctionPtr CreateShadingFunctionWithColorspaceShaderValues(cg::ColorSpace space, ShaderValues* values) const;

    void drawRect(const cg::Rect& rect) override;

private:
    std::weak_ptr<KPXBaseColorPickerSlider> slider_;
};

class KPXBaseColorPickerSlider : public ui::View {
public:
    using ShaderFunction = void (*)(void* info, const cg::Float* in, cg::Float* out);

    static constexpr const char* kMarkerImageName = "kpx_color_picker_slider_marker.png";

    explicit KPXBaseColorPickerSlider(const cg::Rect& frame);

    // The channel: 1, 2 or 3 (0 for the base).
    virtual int sliderComponent() const { return 0; }
    // The strip's colour function; none for the base.
    virtual ShaderFunction shaderFunction() const { return nullptr; }
    // Asks for the strip to be painted again (it reads the tab's colour when it paints).
    virtual void redraw(const KPXColorValuePtr& color);

    float markerValue() const;
    // Clamped to [0, 1]; 1 and 0 put the marker 2 points beyond the ends of its track.
    void setMarkerValue(float value);
    // Places the marker's centre at y (own coordinates), held within 2 points beyond the track's ends.
    void moveSlider(cg::Float y);

    const std::shared_ptr<ui::ImageView>& marker() const { return marker_; }
    const std::shared_ptr<KPXSpectrumView>& spectrum() const { return spectrum_; }
    std::shared_ptr<KPXSliderBasedColorPickerTab> hostTab() const { return hostTab_.lock(); }
    float halfMarkerHeightOffset() const { return halfMarkerHeightOffset_; }

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    // Builds the strip and the marker; the factories call it once the slider is shared.
    void initWithHostColorPickerTab(std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab);

    template <class Slider>
    static std::shared_ptr<Slider> build(std::shared_ptr<Slider> slider,
                                         std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
        slider->initWithHostColorPickerTab(std::move(hostTab));
        return slider;
    }

private:
    void trackTouches(const ui::TouchSet& touches);

    std::shared_ptr<ui::ImageView> marker_;
    std::shared_ptr<KPXSpectrumView> spectrum_;
    std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab_;
    float halfMarkerHeightOffset_ = 0;
};
