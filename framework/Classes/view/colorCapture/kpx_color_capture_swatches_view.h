#pragma once
// The capture screen's band of five swatches: a strip of buttons with rounded ends (a row in portrait, a
// column in landscape) in a frame, and a white frame around the selected one. Tapping a swatch selects it
// through the select-swatch command. Swatches are counted from 1; 0 is none. Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/button.h"
#include "platform/uikit/view.h"

class KPXColorCaptureSwatchesView : public ui::View {
public:
    static constexpr std::size_t kSwatchCount = 5;

    static std::shared_ptr<KPXColorCaptureSwatchesView> create(const cg::Rect& frame);
    explicit KPXColorCaptureSwatchesView(const cg::Rect& frame);

    void layoutSwatches(bool portrait);
    std::uint32_t selectedSwatch() const { return selectedSwatch_; }
    void setSelectedSwatch(std::uint32_t swatch);
    void updateSwatchesFromArray(const std::vector<KPXColorValuePtr>& colors);
    // Counted from 1; null outside 1..5.
    std::shared_ptr<ui::Button> buttonForIndex(std::uint32_t index) const;
    // The frame of the button at the offset along the strip.
    cg::Rect layoutColorButtonIsPortrait(float offset, bool portrait) const;
    // The button and strip sizes of the layout and orientation.
    cg::Size buttonSize(bool portrait) const;
    cg::Size containerSize(bool portrait) const;

    const std::array<std::shared_ptr<ui::Button>, kSwatchCount>& colorArray() const { return colorArray_; }
    const ui::ViewPtr& swatchesContainer() const { return swatchesContainer_; }
    const ui::ViewPtr& borderView() const { return borderView_; }
    const ui::ViewPtr& selectedSwatchView() const { return selectedSwatchView_; }
    bool isPad() const { return isPad_; }

private:
    void createSwatches();
    void layoutSelectedSwatch();
    void swatchTouchUpInsideAction(std::size_t index);

    std::array<std::shared_ptr<ui::Button>, kSwatchCount> colorArray_;
    std::uint32_t selectedSwatch_ = 0;
    ui::ViewPtr swatchesContainer_;
    ui::ViewPtr borderView_;
    ui::ViewPtr selectedSwatchView_;
    bool isPad_ = false;
};
