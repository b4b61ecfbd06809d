#pragma once
// Removal of the small loops that offsetting makes in one path. The planar map built from the path tells
// where the path crosses itself; the loops between such crossings that are artefacts of offsetting (they hold
// segments the offset filter marked as reversed, or start on such segments and are short) are cut out of the
// anchor list in place. Coordinates are the planar map's integer grid, stored as floats.
//
// A path parameter p = i + t addresses the whole path: i is the segment from anchor i to anchor i + 1 and t
// the parameter on it. A crossing is reported per segment tag (1-based; tag 0 is a closing segment that a
// store added), so p = tag - 1 + t.

#include <cstdint>
#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_to_segments.h"

struct CBezCubicCrv;
class TPlnrColorMethods;
class TPlnrMap;

namespace offsetpath {

// A growable array of doubles whose every access is checked.
class DoubleArray {
public:
    void SetLen(int n);
    int Len() const { return length_; }
    double& operator[](int i);

private:
    std::unique_ptr<double[]> values_;
    int length_ = 0;
};

// One pass of the boundary walk through a self-crossing: the segment the walk goes on along and the other
// segment meeting it there, each as (tag, parameter), and the crossing point.
struct CrossingVisit {
    int takenTag = 0;
    float takenT = 0;
    int otherTag = 0;
    float otherT = 0;
    double x = 0, y = 0;
};

// A loop between two passes through one crossing.
struct CrvIntersection {
    static constexpr uint16_t kReversedMark = 0x8000;

    float pA = 0;      // where the loop starts
    float pB = 0;      // where it ends (past the path's end when it wraps round a closed path)
    float length = 0;  // arc length from pA to pB
    double x = 0, y = 0;
    uint16_t first = 0, last = 0;  // the anchor range; kReversedMark added for a crossing on reversed segments
};

// Arc length from the path's start to parameter p, from a table of 16 entries per segment.
float ParamToLength(float p, DoubleArray& table, int size);
// Whether parameter t of segment i lies on reversed segments (both of them at a segment end).
bool IsParamRetro(const VNPathSegment* anchors, int count, int i, float t);
// Whether b is clipped by a: one of b's ends lies inside a, shifted by n (the segment count) as needed.
bool TestClippedBy(const CrvIntersection& a, const CrvIntersection& b, int n);
// The segment from a to b as an integer cubic; a straight segment gets its control points at the thirds.
void VNSegToBezCrv(const VNPathSegment& a, const VNPathSegment& b, ::CBezCubicCrv& out);
// One loop ends at tEnd and the next begins at tStart inside the segment from a to b: the segment becomes
// its piece between the two crossings, a ends a loop and b starts one.
void MoveBothPnts(VNPathSegment& a, VNPathSegment& b, float tEnd, float tStart, double xEnd, double yEnd,
                  double xStart, double yStart);
void AssertThrowDefault(bool condition);

// Walks the path that is the map's only object round through its self-crossings, as the walkable output
// graph of the map shows them; false when the map has no graph.
bool FindSelfCrossings(TPlnrMap* map, TPlnrColorMethods* methods, std::vector<CrossingVisit>& visits);

// Cuts the chosen loops out of the store, given the passes of the walk round the path through its
// crossings; returns the new number of anchors. maxLoop bounds the length of a loop that starts on reversed
// segments.
int RmvLoops(TOffsetToSegments* store, const std::vector<CrossingVisit>& visits, bool closed, double maxLoop);

}  // namespace offsetpath
