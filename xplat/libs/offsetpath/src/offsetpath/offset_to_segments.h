#pragma once
// A compact store of one raw offset path: an array of anchors, each with its incoming and outgoing control
// points, so that loop removal can cut segments and drop anchors in place before the path is sent on.

#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

struct VNPathSegment {
    // Flag bits.
    static constexpr int kNewAnchor = 1;
    static constexpr int kReversed = 2;    // the segment leaving this anchor is on the reversed side
    static constexpr int kInLoop = 4;      // the anchor lies inside a loop chosen for removal
    static constexpr int kStraight = 8;    // the segment leaving this anchor is a straight line
    static constexpr int kLoopStart = 0x40;
    static constexpr int kLoopEnd = 0x80;

    float x = 0, y = 0;        // the anchor
    float inX = 0, inY = 0;    // incoming control point
    float outX = 0, outY = 0;  // outgoing control point
    int flags = 0;
};

class TOffsetToSegments : public TGeometryStream {
public:
    TOffsetToSegments(bool keepReversedFlags, bool dropClosingAnchor);

    // Grows to n anchors; the capacity at least doubles and starts at 16, new anchors are zeroed.
    void SetLen(int n);
    int Len() const { return length_; }
    int Capacity() const { return static_cast<int>(anchors_.size()); }
    bool Closed() const { return closed_; }
    VNPathSegment* Anchors() { return anchors_.data(); }
    VNPathSegment& operator[](int i) { return anchors_[i]; }

    void BeginFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    // Sends the first count anchors as one fill. With skipReversed, reversed segments are left out and the
    // path is split where they were.
    void FeedSegsToStrm(TGeometryStream* stream, int count, bool skipReversed) const;

private:
    void Append(float x, float y);

    std::vector<VNPathSegment> anchors_;
    int length_ = 0;
    int current_ = 0;
    bool closed_ = false;
    bool dropClosingAnchor_;
    bool keepReversedFlags_;
};

}  // namespace offsetpath
