#pragma once
// Every boundary of a true offset by d lies exactly |d| from the boundary of what was offset. The raw offset
// of a turn tighter than the distance, or of a whole outline smaller than it, turns inside out, and the
// positive-winding cleanup can keep loops of it: thin holes in a growth, leftover pieces in a shrink. Each
// such loop comes clearly closer to the input's boundary than |d| somewhere, which no true boundary does; this
// check finds those loops so that the cleanup can drop them.

#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"

namespace offsetpath {

class TOffsetDistanceCheck {
public:
    // `input` is what was offset, `distance` the offset and `tolerance` what the offset may stray, all in the
    // same space; the input's cubics are flattened to half the tolerance. The input must outlive the check.
    TOffsetDistanceCheck(const TUserObjD& input, double distance, double tolerance);
    ~TOffsetDistanceCheck();

    // False when the closed path is small (at most a few distances across) and some point of it comes closer
    // to the input's boundary than |d| by more than a few tolerances: the path is no boundary of the true
    // offset.
    bool OnTrueBoundary(const TUserPathD& path) const;

private:
    struct Chord {
        LongRealPoint a, b;
    };
    struct Node;

    void Flatten() const;
    void AddChord(LongRealPoint a, LongRealPoint b) const;
    int Build(int begin, int end) const;
    bool AnyChordCloser(LongRealPoint p, double reach) const;

    const TUserObjD& input_;
    // The input's chords and their box tree, made on first need.
    mutable bool flattened_ = false;
    mutable std::vector<Chord> chords_;
    mutable std::vector<Node> nodes_;
    double reach_;
    double largest_;
    double flatness_;
};

}  // namespace offsetpath
