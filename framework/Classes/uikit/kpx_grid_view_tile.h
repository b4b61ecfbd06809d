#pragma once
// A tile of the framework's grid and the fixed-pitch geometry the grid lays its tiles out by.

#include <cstdint>

#include "platform/foundation/variant.h"
#include "platform/uikit/view.h"

struct KPXGridViewMetrics {
    // Yes: the columns are fixed and the rows follow from the cell count; no: the other way round.
    bool variableRows = true;
    std::int32_t gridRows = 0;
    std::int32_t gridColumns = 0;
    std::int32_t gridLeftRightBorder = 0;
    std::int32_t gridTopBottomBorder = 0;
    std::int32_t tileWidth = 0;
    std::int32_t tileHeight = 0;
    // Pitches: from one column's (row's) leading edge to the next one's.
    float columnWidth = 0;
    float rowHeight = 0;
};

// The base of every tile. A tile without an identifier (nil) can be tapped but never selected.
class KPXGridViewTile : public ui::View {
public:
    using ui::View::View;

    virtual ns::Variant identifier() const { return {}; }
    virtual void showTileAsSelected() {}
    virtual void showTileAsNormal() {}
    // Whether the tile may wait in the grid's cache for reuse once it scrolls out.
    virtual bool shouldTileBeCached() const { return true; }
};

using KPXGridViewTilePtr = std::shared_ptr<KPXGridViewTile>;
