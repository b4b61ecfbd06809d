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

// Walks the pieces unbuffered and at scale 1, so that the pieces stay in offset space.
void EnumRegionPaths(TPlnrMap* map, const std::function<void(const RegionPathPiece&)>& piece);

}  // namespace offsetpath
