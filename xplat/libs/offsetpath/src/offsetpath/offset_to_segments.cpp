/*
 * Records one path as an array of anchors and replays it into another stream. BeginPath starts the
 * array afresh; Lineto and Curveto write the outgoing control point and flags of the current
 * anchor and then append the next one, so a segment's data is split between the anchors at its two
 * ends. EndPath joins the ends, and FeedSegsToStrm turns neighbouring anchors back into lines and
 * curves. Segments that arrive while no anchor is stored are ignored.
 */
#include "xplat/libs/offsetpath/src/offsetpath/offset_to_segments.h"

#include <algorithm>
#include <cmath>

namespace offsetpath {

TOffsetToSegments::TOffsetToSegments(bool keepReversedFlags, bool dropClosingAnchor)
    : dropClosingAnchor_(dropClosingAnchor), keepReversedFlags_(keepReversedFlags) {}

void TOffsetToSegments::SetLen(int n) {
    if (n > Capacity()) {
        // From empty, the first anchor makes 16 slots and the 17th makes 32.
        int capacity = std::max({2 * Capacity(), n, 16});
        anchors_.resize(capacity);
    }
    // Slots are reused from path to path, so they are cleared to keep old control points and flags
    // out of the new one.
    for (int i = length_; i < n; ++i) anchors_[i] = VNPathSegment();
    length_ = n;
}

void TOffsetToSegments::BeginFill() {
    length_ = 0;
    current_ = 0;
}

void TOffsetToSegments::BeginPath(double x, double y) {
    closed_ = false;
    length_ = 0;
    current_ = 0;
    Append(static_cast<float>(x), static_cast<float>(y));
}

void TOffsetToSegments::Append(float x, float y) {
    SetLen(length_ + 1);
    VNPathSegment& a = anchors_[length_ - 1];
    a.x = a.inX = a.outX = x;
    a.y = a.inY = a.outY = y;
    a.flags = VNPathSegment::kNewAnchor;
    current_ = length_ - 1;
}

void TOffsetToSegments::Lineto(double x, double y, long tag) {
    if (length_ == 0) return;
    VNPathSegment& a = anchors_[current_];
    a.outX = a.x;
    a.outY = a.y;
    a.flags = VNPathSegment::kStraight;
    if (keepReversedFlags_ && (tag & kTagReversedSide)) a.flags |= VNPathSegment::kReversed;
    Append(static_cast<float>(x), static_cast<float>(y));
}

void TOffsetToSegments::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    if (length_ == 0) return;
    VNPathSegment& a = anchors_[current_];
    a.outX = static_cast<float>(x1);
    a.outY = static_cast<float>(y1);
    a.flags = keepReversedFlags_ && (tag & kTagReversedSide) ? VNPathSegment::kReversed : 0;
    Append(static_cast<float>(x3), static_cast<float>(y3));
    // Fetched anew, since Append may have moved the array and left a dangling.
    VNPathSegment& b = anchors_[current_];
    b.inX = static_cast<float>(x2);
    b.inY = static_cast<float>(y2);
}

void TOffsetToSegments::EndPath(int, long) {
    if (length_ == 0) return;
    closed_ = true;
    VNPathSegment& first = anchors_[0];
    const VNPathSegment& last = anchors_[length_ - 1];
    // The last anchor is taken to repeat the first, so the segment arriving there supplies the
    // first anchor's incoming control point.
    first.inX = last.inX;
    first.inY = last.inY;
    if (dropClosingAnchor_) {
        if (length_ > 1) --length_;
    } else {
        anchors_[length_ - 1].flags = first.flags;
    }
    current_ = length_ - 1;
}

namespace {

// A cubic whose control points sit on (or within a unit of) the chord's third points is a line.
bool SegmentIsStraight(const VNPathSegment& a, const VNPathSegment& b) {
    if (a.outX == a.x && a.outY == a.y && b.inX == b.x && b.inY == b.y) return true;
    // For a chord from (0,0) to (30,0) the control points must lie within 1 of (10,0) and (20,0)
    // on each axis.
    const float third = 0.33333334f;
    float dx = b.x - a.x, dy = b.y - a.y;
    float t1x = a.x + third * dx, t1y = a.y + third * dy;
    float t2x = b.x - third * dx, t2y = b.y - third * dy;
    return std::fabs(a.outX - t1x) <= 1 && std::fabs(a.outY - t1y) <= 1 && std::fabs(b.inX - t2x) <= 1 &&
           std::fabs(b.inY - t2y) <= 1;
}

}  // namespace

void TOffsetToSegments::FeedSegsToStrm(TGeometryStream* stream, int count, bool skipReversed) const {
    count = std::min(count, length_);
    stream->BeginFill();
    bool startPath = true, skipped = false, sent = false;
    for (int i = 1; i < count; ++i) {
        const VNPathSegment& a = anchors_[i - 1];
        const VNPathSegment& b = anchors_[i];
        if (skipReversed && (a.flags & VNPathSegment::kReversed)) {
            skipped = true;
            // The next segment that is kept opens a new path at its own start.
            startPath = true;
            continue;
        }
        if (startPath) {
            stream->BeginPath(a.x, a.y);
            startPath = false;
        }
        // Flags 10, a straight reversed segment, give tag 2.
        long tag = a.flags & 3;
        if (SegmentIsStraight(a, b)) stream->Lineto(b.x, b.y, tag);
        else stream->Curveto(a.outX, a.outY, b.inX, b.inY, b.x, b.y, tag);
        sent = true;
    }
    // A path with a gap, or without segments, is not reported as ended.
    if (closed_ && !skipped && sent) stream->EndPath(1, 0);
    stream->EndFill();
}

}  // namespace offsetpath
