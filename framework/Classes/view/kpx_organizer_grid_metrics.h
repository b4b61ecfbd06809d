#pragma once
// The organizer grid's geometry for each device and orientation: a fixed number of columns of thumbnail-wide
// tiles at a fixed pitch, growing downwards.

#include <cstdint>

#include "framework/Classes/uikit/kpx_grid_view_tile.h"

struct KPXOrganizerGridLayout {
    bool pad = true;
    bool portrait = false;
    // The organizer view's bounds width; it decides the phone's landscape columns.
    double viewWidth = 0;
    std::int32_t thumbnailSize = 0;
    std::int32_t tileSize = 0;
};

// The phone in landscape takes five columns from this width on, four below it.
inline constexpr double kKPXOrganizerWideLandscapeWidth = 568.0;

KPXGridViewMetrics KPXOrganizerGridMetrics(const KPXOrganizerGridLayout& layout);
