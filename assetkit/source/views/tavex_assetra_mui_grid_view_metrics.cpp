/*
 * Sizes a whole grid as its borders, one tile and one pitch per further column or row, rounded
 * down.
 */
#include "assetkit/source/views/tavex_assetra_mui_grid_view_metrics.h"

#include <cmath>

// Borders of 10, tiles of 100, a pitch of 110.5 and 3 columns give 341.
std::int32_t TavexAssetraMuiGridViewMetrics::WidthThatFits() const {
    if (gridColumns <= 0) return 0;
    return static_cast<std::int32_t>(
        std::floor(gridLeftBorder + tileWidth + static_cast<double>(columnWidth) * (gridColumns - 1) + gridRightBorder));
}

std::int32_t TavexAssetraMuiGridViewMetrics::HeightThatFits() const {
    if (gridRows <= 0) return 0;
    return static_cast<std::int32_t>(
        std::floor(gridTopBorder + tileHeight + static_cast<double>(rowHeight) * (gridRows - 1) + gridBottomBorder));
}
