#pragma once
// The five swatch colours of one page and whether they changed since the page was last read or
// saved. Indexes passed in must lie in 0 to 4. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/object.h"

class PagePalette : public ns::Object {
public:
    static constexpr int kNumColors = 5;

    // The application's five initial swatch colours, saved.
    PagePalette();
    static std::shared_ptr<PagePalette> make();

    int numColors() const { return kNumColors; }
    std::vector<KPXColorValuePtr> colors() const;
    // Sets the first min(count, 5) swatches from the array; further swatches keep their colours.
    void setColors(const std::vector<KPXColorValuePtr>& colors);

    KPXColorValuePtr colorAtIndex(int index) const;
    // Marks the palette unsaved, even when the colour is the one already there.
    void setColorAtIndex(KPXColorValuePtr color, int index);

    KPXColorValuePtr swatchColor1() const { return colorAtIndex(0); }
    KPXColorValuePtr swatchColor2() const { return colorAtIndex(1); }
    KPXColorValuePtr swatchColor3() const { return colorAtIndex(2); }
    KPXColorValuePtr swatchColor4() const { return colorAtIndex(3); }
    KPXColorValuePtr swatchColor5() const { return colorAtIndex(4); }
    void setSwatchColor1(KPXColorValuePtr color) { setColorAtIndex(std::move(color), 0); }
    void setSwatchColor2(KPXColorValuePtr color) { setColorAtIndex(std::move(color), 1); }
    void setSwatchColor3(KPXColorValuePtr color) { setColorAtIndex(std::move(color), 2); }
    void setSwatchColor4(KPXColorValuePtr color) { setColorAtIndex(std::move(color), 3); }
    void setSwatchColor5(KPXColorValuePtr color) { setColorAtIndex(std::move(color), 4); }

    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    void setHasUnsavedChanges(bool value) { hasUnsavedChanges_ = value; }
    // Rises with every swatch set: a save that copied the colours marks them saved only when no swatch
    // was set while it wrote them.
    std::uint64_t changeCount() const { return changeCount_; }

private:
    std::array<KPXColorValuePtr, kNumColors> colors_;
    bool hasUnsavedChanges_ = false;
    std::uint64_t changeCount_ = 0;
};
