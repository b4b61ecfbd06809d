/*
 * Answers a request for self-crossings by raising kSSUnimplemented, without touching any of its
 * arguments.
 */
#include "xplat/libs/offsetpath/src/offsetpath/loop_removal.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

bool FindSelfCrossings(TPlnrMap*, TPlnrColorMethods*, std::vector<CrossingVisit>&) {
    SSRaiseError(kSSUnimplemented);
}

}  // namespace offsetpath
