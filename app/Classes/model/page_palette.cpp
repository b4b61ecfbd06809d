/*
 * Keeps five swatches, each set through setColorAtIndex, which raises the flag and the change
 * count the saver reads.
 */
#include "app/Classes/model/page_palette.h"

#include <algorithm>

#include "app/Classes/base/app_data_constants.h"

PagePalette::PagePalette()
    : colors_{AppDataConstants::initSwatchColor1(), AppDataConstants::initSwatchColor2(),
              AppDataConstants::initSwatchColor3(), AppDataConstants::initSwatchColor4(),
              AppDataConstants::initSwatchColor5()} {}

std::shared_ptr<PagePalette> PagePalette::make() { return std::make_shared<PagePalette>(); }

std::vector<KPXColorValuePtr> PagePalette::colors() const { return {colors_.begin(), colors_.end()}; }

// Three colours set swatches 0 to 2 and raise the count by 3; an empty list leaves the palette as
// it was.
void PagePalette::setColors(const std::vector<KPXColorValuePtr>& colors) {
    const std::size_t count = std::min(colors.size(), colors_.size());
    for (std::size_t i = 0; i < count; ++i) setColorAtIndex(colors[i], static_cast<int>(i));
}

KPXColorValuePtr PagePalette::colorAtIndex(int index) const { return colors_.at(static_cast<std::size_t>(index)); }

void PagePalette::setColorAtIndex(KPXColorValuePtr color, int index) {
    // at() throws for an index outside 0 to 4 before the flag or the count is touched.
    KPXColorValuePtr& swatch = colors_.at(static_cast<std::size_t>(index));
    hasUnsavedChanges_ = true;
    ++changeCount_;
    swatch = std::move(color);
}
