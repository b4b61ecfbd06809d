/*
 * Picks one row of fixed margins and gaps by device, orientation and width, then adds the
 * thumbnail size to get the column and row pitch.
 */
#include "framework/Classes/view/kpx_organizer_grid_metrics.h"

KPXGridViewMetrics KPXOrganizerGridMetrics(const KPXOrganizerGridLayout& layout) {
    KPXGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.tileWidth = layout.thumbnailSize;
    m.tileHeight = layout.tileSize;
    const auto t = static_cast<float>(layout.thumbnailSize);
    // Each row: columns, side margin, top and bottom margin, column pitch beyond the thumbnail, row pitch
    // beyond the thumbnail.
    struct Row {
        std::int32_t columns, sides, topBottom;
        float columnExtra, rowExtra;
    };
    Row row;
    if (layout.pad) {
        row = layout.portrait ? Row{4, 34, 42, 40, 64} : Row{5, 42, 42, 53, 64};
    } else if (layout.portrait) {
        // With 86-point thumbnails this fills 320 points: three thumbnails (258), two gaps of 14
        // and two margins of 17.
        row = Row{3, 17, 22, 14, 46};
    } else if (layout.viewWidth >= kKPXOrganizerWideLandscapeWidth) {
        row = Row{5, 32, 22, 18, 46};
    } else {
        // Likewise four thumbnails (344), three gaps of 24 and two margins of 32 make 480.
        row = Row{4, 32, 22, 24, 46};
    }
    m.gridColumns = row.columns;
    m.gridLeftRightBorder = row.sides;
    m.gridTopBottomBorder = row.topBottom;
    m.columnWidth = t + row.columnExtra;
    m.rowHeight = t + row.rowExtra;
    return m;
}
