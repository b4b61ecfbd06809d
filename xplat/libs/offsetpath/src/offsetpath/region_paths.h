#pragma once
// The boundary loops of a flattened planar map's current region, piece by piece, with the tag of the
// stored segment each piece comes from.

#include <functional>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"

class TPlnrMap;

namespace offsetpath {

struct RegionPathPiece {
    bool firstOfLoop = false;
    bool lastOfLoop = false;
    bool isLine = false;
    LongRealPoint points[4];  // start, control 1, control 2, end; a line uses the start and the end
    long tag = 0;
};

// Walks the pieces at scale 1, so that they stay in offset space, in their tidied form: where coinciding edges
// bound a region without area (a zero-width spike of the input, a sliver that offsetting closed), the raw
// walk goes out and straight back, and offsetting that spur would grow a capsule around it.
void EnumRegionPaths(TPlnrMap* map, const std::function<void(const RegionPathPiece&)>& piece);

}  // namespace offsetpath
