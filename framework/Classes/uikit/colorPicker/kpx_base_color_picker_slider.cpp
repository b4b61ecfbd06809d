/*
 * Draws a channel's colour ramp and turns the marker's height into a value and back. Touches go
 * through trackTouches to moveSlider, and the host tab is then told to read the markers. In the
 * other direction setMarkerValue ends in the same moveSlider but reports nothing, so showing a
 * colour does not count as picking one. When the strip paints, it fills a fresh ShaderValues from
 * the slider and its tab and has the subclass's function evaluated along a vertical axis. The
 * strip and the marker exist once initWithHostColorPickerTab has run.
 */
#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"

#include <algorithm>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

namespace {

const cg::Float cInputRange[] = {0, 1};
// A minimum and maximum for each of up to four outputs; the function is created with the count
// that says how many pairs apply.
const cg::Float cOutputValueRanges[] = {0, 1, 0, 1, 0, 1, 0, 1};

}  // namespace

// With a 256-point strip and a 32-point marker the inset is 16 / 256 = 0.0625, so t = 0.25 gives
// (0.25 - 0.0625) / 0.875, about 0.214, the same value markerValue gives with the marker's centre
// at that height.
float KPXShadingTrackValue(const ShaderValues& values, cg::Float t) {
    const double inset = values.inset;
    if (inset > t) return 0;
    if (1 - inset < t) return 1;
    return static_cast<float>((t - inset) / (1 - 2 * inset));
}

void KPXWriteShadingColor(const ShaderValues& values, float red, float green, float blue, cg::Float* out) {
    const cg::Float rgba[] = {red, green, blue, 1};
    // Held to the four entries of rgba, so a wrong count cannot read past the array.
    const int count = std::clamp(values.outputComponentCount, 0, 4);
    for (int i = 0; i < count; ++i) out[i] = rgba[i];
}

void KPXWriteShadingColorHSB(const ShaderValues& values, float hue, float saturation, float brightness,
                             cg::Float* out) {
    float r = 0, g = 0, b = 0;
    kpx::HSVToRGB(hue, saturation, brightness, r, g, b);
    KPXWriteShadingColor(values, r, g, b, out);
}

// The slider owns the strip as a subview, so the strip keeps a weak reference; a strong one would
// form a cycle and neither would be freed.
KPXSpectrumView::KPXSpectrumView(const cg::Rect& frame, std::weak_ptr<KPXBaseColorPickerSlider> slider)
    : ui::View(frame), slider_(std::move(slider)) {
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*this, 2, kpx::UIColorWithHex(0x000000, 0.1f), 1);
}

cg::FunctionPtr KPXSpectrumView::CreateShadingFunctionWithColorspaceShaderValues(cg::ColorSpace space,
                                                                                ShaderValues* values) const {
    auto owner = slider();
    if (!owner || !values || !owner->shaderFunction()) return nullptr;
    values->outputComponentCount = (space == cg::ColorSpace::DeviceRGB ? 3 : 1) + 1;
    // The record is passed as a bare pointer with no release callback, because it stays the
    // caller's.
    return cg::Function::create(values, 1, cInputRange, static_cast<std::size_t>(values->outputComponentCount),
                                cOutputValueRanges, {0, owner->shaderFunction(), nullptr});
}

void KPXSpectrumView::drawRect(const cg::Rect&) {
    auto owner = slider();
    if (!owner) return;
    // Lives on the stack for this whole method, and so outlasts the function and shading that
    // point to it.
    ShaderValues values;
    values.sliderComponent = owner->sliderComponent();
    const cg::Float height = frame().size.height;
    values.inset = height > 0 ? static_cast<float>(owner->halfMarkerHeightOffset() / height) : 0.0f;
    // Without a tab or a colour the three components stay 0 and the ramp is still drawn.
    if (auto tab = owner->hostTab()) {
        if (KPXColorValuePtr color = tab->selectedColor()) {
            values.c0 = color->component(0);
            values.c1 = color->component(1);
            values.c2 = color->component(2);
        }
    }
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    const cg::Size size = bounds().size;
    cg::FunctionPtr function = CreateShadingFunctionWithColorspaceShaderValues(cg::ColorSpace::DeviceRGB, &values);
    if (!function) return;
    // t = 0 at the strip's bottom edge, 1 at its top.
    cg::ShadingPtr shading =
        cg::Shading::createAxial(cg::ColorSpace::DeviceRGB, {0.5, 1.0}, {0.5, 0.0}, function, false, false);
    ctx->saveGState();
    // The shading is laid out in a unit square, which this stretches over the bounds; the saved
    // state keeps the scale from affecting later drawing.
    ctx->scaleCTM(size.width, size.height);
    ctx->drawShading(*shading);
    ctx->restoreGState();
}

KPXBaseColorPickerSlider::KPXBaseColorPickerSlider(const cg::Rect& frame) : ui::View(frame) {}

// Needs a slider already held by a shared_ptr, since shared_from_this fails inside a constructor.
// The marker is added after the strip so that it lies on top.
void KPXBaseColorPickerSlider::initWithHostColorPickerTab(std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
    hostTab_ = std::move(hostTab);
    spectrum_ = std::make_shared<KPXSpectrumView>(
        bounds(), std::static_pointer_cast<KPXBaseColorPickerSlider>(shared_from_this()));
    addSubview(spectrum_);
    marker_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kMarkerImageName));
    halfMarkerHeightOffset_ = static_cast<float>(marker_->frame().size.height / 2);
    // The marker starts at the top end of its travel.
    marker_->setCenter({bounds().size.width / 2, marker_->frame().size.height / 2});
    addSubview(marker_);
}

void KPXBaseColorPickerSlider::redraw(const KPXColorValuePtr&) {
    if (spectrum_) spectrum_->setNeedsDisplay();
}

// With a height of 256 and an offset of 16 the travel is 224, so a centre at 72 gives 1 - 56 / 224
// = 0.75. The final clamp absorbs the 2 points of overshoot at the bottom.
float KPXBaseColorPickerSlider::markerValue() const {
    if (!marker_) return 0;
    const double h = frame().size.height;
    const double o = halfMarkerHeightOffset_;
    const double c = marker_->center().y;
    if (c <= o + 0.001) return 1;
    const double travel = h - 2 * o;
    if (travel <= 0) return 0;
    return std::clamp(static_cast<float>(1 - (c - o) / travel), 0.0f, 1.0f);
}

void KPXBaseColorPickerSlider::setMarkerValue(float value) {
    const float v = value > 1 ? 1.0f : (value >= 0 ? value : 0.0f);  // NaN counts as 0
    const double h = frame().size.height;
    const double o = halfMarkerHeightOffset_;
    // For 0.25 on the same 256-point track this is 16 + 0.75 * 224 = 184.
    moveSlider(o + (1 - v) * (h - 2 * o));
}

void KPXBaseColorPickerSlider::moveSlider(cg::Float y) {
    if (!marker_) return;
    const double h = frame().size.height;
    const double o = halfMarkerHeightOffset_;
    const double m = marker_->frame().size.height;
    const double lower = o - 2;
    const double upper = (h - m) + o + 2;
    // The lower bound is applied last, so it wins if the strip is too short for the marker and the
    // bounds cross.
    y = std::max(std::min(y, upper), lower);
    // The ends of the track snap 2 points beyond it, where the strip shows the end colours.
    if (y == lower + 2) {
        y = lower;
    } else if (y == upper - 2) {
        y = upper;
    }
    marker_->setCenter({marker_->center().x, y});
}

void KPXBaseColorPickerSlider::touchesBegan(const ui::TouchSet& touches, ui::Event*) { trackTouches(touches); }

void KPXBaseColorPickerSlider::touchesMoved(const ui::TouchSet& touches, ui::Event*) { trackTouches(touches); }

void KPXBaseColorPickerSlider::trackTouches(const ui::TouchSet& touches) {
    if (touches.empty()) return;
    // The marker has to move before the tab is told, because the tab works out its colour from the
    // marker positions.
    moveSlider(touches.front()->locationInView(this).y);
    // The tab may let go of this slider while it reports.
    auto keep = shared_from_this();
    if (auto tab = hostTab()) tab->notifyChange(*this);
}
