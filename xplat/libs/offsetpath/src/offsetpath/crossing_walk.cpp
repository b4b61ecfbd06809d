#include <cstdint>

#include "xplat/libs/offsetpath/src/offsetpath/loop_removal.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"

namespace offsetpath {

namespace {

// The walk gives up on a boundary longer than this: the graph is not the single path it should be.
constexpr int kMaxWalk = 100000;

// The path segment a half-edge comes from: its tag is the segment's 1-based number, 0 for a closing segment.
int SegmentTag(const PlnrCurveStrg* curve) {
    return curve ? static_cast<int16_t>(static_cast<const TUserSeg*>(curve)->edgeInfo) : 0;
}

int KeepLastEdge(PMAtomicRegion* region, void* user) {
    for (PMRegionPath* path = region->paths; path; path = path->next) {
        if (path->edge) {
            *static_cast<PMEdge**>(user) = path->edge;
            break;
        }
    }
    return 0;
}

}  // namespace

bool FindSelfCrossings(TPlnrMap* map, TPlnrColorMethods* methods, std::vector<CrossingVisit>& visits) {
    PMOutput* graph = map->GetPMGraph(methods, 0.1f);
    if (!graph) return false;
    PMEdge* start = nullptr;
    graph->EnumerateFwd(KeepLastEdge, &start);
    if (!start) return false;

    PMEdge* edge = start;
    int steps = 0;
    do {
        AssertThrowDefault(++steps <= kMaxWalk);
        PMEdge* next = edge->next;
        if (next->Twin()->next == edge->Twin()) {
            // Only the path passes this vertex.
            edge = next;
            continue;
        }
        // A self-crossing: go straight through, along the path.
        PMEdge* taken = next->Twin()->next;
        CrossingVisit visit;
        float t = 0;
        double x = 0, y = 0;
        visit.takenTag = SegmentTag(taken->GetStartInfo(graph, visit.x, visit.y, visit.takenT));
        visit.otherTag = SegmentTag(next->GetStartInfo(graph, x, y, t));
        visit.otherT = t;
        visits.push_back(visit);
        edge = taken;
    } while (edge != start);
    return true;
}

}  // namespace offsetpath
