#pragma once
// A colour picker that records what it is asked to do, and a factory slot filled with it for the life
// of a scope. Its size is fixed so that anchor arithmetic can be checked.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"

namespace kpx::testing {

class RecordingColorPickerView : public KPXColorPickerView {
public:
    struct ShowCall {
        bool show;
        bool animated;
        float delay;
    };

    RecordingColorPickerView(bool right, KPXColorValuePtr initialColor, cg::Size size)
        : KPXColorPickerView({{0, 0}, size}), right(right), initialColor(std::move(initialColor)) {
        setColor(this->initialColor);
    }

    void showColorPickerAnimatedDelay(bool show, bool animated, float delay) override {
        showCalls.push_back({show, animated, delay});
        KPXColorPickerView::showColorPickerAnimatedDelay(show, animated, delay);
    }
    void themesDidChange() override { ++themeReloads; }
    void scrollThemePickerToTop(bool animated) override { scrollsToTop.push_back(animated); }
    void resetColorSlider() override { ++sliderResets; }
    void handleColorSliderTouchesMoved(float distance) override { sliderMoves.push_back(distance); }
    void setColor(const KPXColorValuePtr& color) override {
        colorsSet.push_back(color);
        KPXColorPickerView::setColor(color);
    }

    const bool right;
    const KPXColorValuePtr initialColor;
    std::vector<ShowCall> showCalls;
    std::vector<KPXColorValuePtr> colorsSet;
    std::vector<bool> scrollsToTop;
    std::vector<float> sliderMoves;
    int themeReloads = 0;
    int sliderResets = 0;
};

// Fills the factory slot while it lives; every picker made is kept in `made`, in order.
class ColorPickerFactoryScope {
public:
    explicit ColorPickerFactoryScope(cg::Size size = {320, 400}) {
        KPXColorPickerView::setFactory([this, size](bool right, const KPXColorValuePtr& color) {
            auto picker = std::make_shared<RecordingColorPickerView>(right, color, size);
            made.push_back(picker);
            return picker;
        });
    }
    ~ColorPickerFactoryScope() { KPXColorPickerView::setFactory(nullptr); }
    ColorPickerFactoryScope(const ColorPickerFactoryScope&) = delete;
    ColorPickerFactoryScope& operator=(const ColorPickerFactoryScope&) = delete;

    std::vector<std::shared_ptr<RecordingColorPickerView>> made;
};

}  // namespace kpx::testing
