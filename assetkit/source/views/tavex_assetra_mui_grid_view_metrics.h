#pragma once
// The geometry a screen gives its tile grid for the current size and orientation: cells, borders, tile
// size and the pitch from one cell to the next.

#include <cstdint>

struct TavexAssetraMuiGridViewMetrics {
    // True: the columns are fixed and the rows follow from the tile count (vertical scrolling); false: the
    // other way round.
    bool variableRows = true;
    std::int32_t gridRows = 0;
    std::int32_t gridColumns = 0;
    std::int32_t gridLeftBorder = 0;
    std::int32_t gridRightBorder = 0;
    std::int32_t gridTopBorder = 0;
    std::int32_t gridBottomBorder = 0;
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    float columnWidth = 0;
    float rowHeight = 0;

    std::int32_t WidthThatFits() const;
    std::int32_t HeightThatFits() const;
    void SetHorizontalBorder(int border) { gridLeftBorder = gridRightBorder = border; }
    void SetVerticalBorder(int border) { gridTopBorder = gridBottomBorder = border; }
};
