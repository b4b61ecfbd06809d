#pragma once
// The geometry of a sortable list: header and row heights, and per column its width and the alignment of
// its title (0 left, 1 centre, 2 right).

#include <memory>
#include <vector>

struct TavexAssetraMuiSortableListMetrics {
    float headerHeight = 0;
    float rowHeight = 0;
    std::vector<double> columnWidths;
    std::vector<int> columnAlignments;
};

using TavexAssetraMuiSortableListMetricsPtr = std::shared_ptr<const TavexAssetraMuiSortableListMetrics>;
