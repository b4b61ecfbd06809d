#include "xplat/libs/offsetpath/src/offsetpath/region_paths.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

void EnumRegionPaths(TPlnrMap* map, const std::function<void(const RegionPathPiece&)>& piece) {
    (void)map;
    (void)piece;
    SSRaiseError(kSSUnimplemented);
}

}  // namespace offsetpath
