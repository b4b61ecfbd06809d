/*
 * Cuts loops out of an offset path held as an array of anchors, where neighbouring anchors bound
 * one segment. RmvLoops turns crossing visits into parameter intervals, measures them with a
 * length table, picks the loops to remove, trims the segments at the crossings and closes up the
 * array. A position on the path is one float, segment index plus t, so 3.25 is t = 0.25 on segment
 * 3. Flag bits on the anchors carry the choices from step to step, so the order of the steps
 * matters. Broken assumptions throw TGMGeometryFailure, possibly after anchors have changed.
 */
#include "xplat/libs/offsetpath/src/offsetpath/loop_removal.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"
#include "xplat/libs/offsetpath/src/offsetpath/polynomials.h"
#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

namespace offsetpath {

void AssertThrowDefault(bool condition) {
    if (!condition) throw TGMGeometryFailure();
}

void DoubleArray::SetLen(int n) {
    // The old values go first, so a failed allocation leaves an empty array. The nothrow new lets
    // that failure surface as TGMGeometryFailure, and the trailing parentheses zero the elements.
    values_.reset();
    length_ = 0;
    if (n <= 0) return;
    values_.reset(new (std::nothrow) double[n]());
    AssertThrowDefault(values_ != nullptr);
    length_ = n;
}

double& DoubleArray::operator[](int i) {
    AssertThrowDefault(i >= 0 && i < length_);
    return values_[i];
}

// Table entry k holds the length up to the end of step k, with 16 steps to a segment, and the
// result is interpolated between neighbouring entries. p = 0.15625 gives s = 2.5, k = 2 and f =
// 0.5, halfway between entries 1 and 2. The path's very end stays inside the table: with one
// segment, p = 1 gives k = 15 and f = 1.
float ParamToLength(float p, DoubleArray& table, int size) {
    float s = 16 * p;
    int k = static_cast<int>(std::ceil(s)) - 1;
    if (k < 0) return 0;
    AssertThrowDefault(k < size);
    float f = s - static_cast<float>(k);
    if (k == 0) return static_cast<float>(f * table[0]);
    return static_cast<float>((1 - f) * table[k - 1] + f * table[k]);
}

bool IsParamRetro(const VNPathSegment* anchors, int count, int i, float t) {
    auto reversed = [&](int k) {
        AssertThrowDefault(k >= 0 && k < count);
        return (anchors[k].flags & VNPathSegment::kReversed) != 0;
    };
    if (t > 0 && t < 1) return reversed(i);
    // A point on an anchor belongs to two segments and counts as reversed only when both are.
    if (t >= 1) {
        AssertThrowDefault(i + 1 < count);
        return reversed(i) && reversed(i + 1);
    }
    int before = i == 0 ? count - 2 : i - 1;
    return reversed(i) && reversed(before);
}

// Tells whether either end of b falls within a, with n segments making one turn: for n = 10, a
// from 8 to 11 and b starting at 0.5, that start becomes 10.5 and lies inside. Touching counts. A
// b that encloses a has neither end inside and is not clipped, so the order of the arguments
// matters.
bool TestClippedBy(const CrvIntersection& a, const CrvIntersection& b, int n) {
    float pA = b.pA;
    if (pA < a.pA) pA += static_cast<float>(n);
    if (pA >= a.pA && pA <= a.pB) return true;
    float pB = b.pB;
    if (pB < a.pA) pB += static_cast<float>(n);
    else if (pB > a.pB) pB -= static_cast<float>(n);
    return pB >= a.pA && pB <= a.pB;
}

namespace {

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

offsetpath::CBezCubicCrv ToStepped(const ::CBezCubicCrv& c) {
    return {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3};
}

// Writes a cut piece of the segment from a to b back into the two anchors.
void WriteBack(const ::CBezCubicCrv& c, VNPathSegment& a, VNPathSegment& b) {
    a.x = static_cast<float>(c.x0);
    a.y = static_cast<float>(c.y0);
    a.outX = static_cast<float>(c.x1);
    a.outY = static_cast<float>(c.y1);
    b.inX = static_cast<float>(c.x2);
    b.inY = static_cast<float>(c.y2);
    b.x = static_cast<float>(c.x3);
    b.y = static_cast<float>(c.y3);
}

// A start and an end on one anchor cancel, as together they would leave the depth count in
// RmvLoops unchanged; a second start on the same anchor throws.
void SetLoopStart(VNPathSegment& anchor) {
    if (anchor.flags & VNPathSegment::kLoopEnd) {
        anchor.flags &= ~VNPathSegment::kLoopEnd;
        return;
    }
    AssertThrowDefault(!(anchor.flags & VNPathSegment::kLoopStart));
    anchor.flags |= VNPathSegment::kLoopStart;
}

void SetLoopEnd(VNPathSegment& anchor) {
    if (anchor.flags & VNPathSegment::kLoopStart) {
        anchor.flags &= ~VNPathSegment::kLoopStart;
        return;
    }
    AssertThrowDefault(!(anchor.flags & VNPathSegment::kLoopEnd));
    anchor.flags |= VNPathSegment::kLoopEnd;
}

int Wrap(int i, int segments) {
    if (segments <= 0) return i;
    i %= segments;
    return i < 0 ? i + segments : i;
}

// Calls visit for every anchor index from first to last inclusive, wrapping past the last segment.
template <typename Visit>
void ForRange(int first, int last, int segments, Visit visit) {
    if (first <= last) {
        for (int k = first; k <= last; ++k) visit(k);
        return;
    }
    for (int k = first; k < segments; ++k) visit(k);
    for (int k = 0; k <= last; ++k) visit(k);
}

}  // namespace

void VNSegToBezCrv(const VNPathSegment& a, const VNPathSegment& b, ::CBezCubicCrv& out) {
    out.x0 = Round(a.x);
    out.y0 = Round(a.y);
    out.x3 = Round(b.x);
    out.y3 = Round(b.y);
    if (a.flags & VNPathSegment::kStraight) {
        out.x1 = Round(2.0 / 3.0 * a.x + 1.0 / 3.0 * b.x);
        out.y1 = Round(2.0 / 3.0 * a.y + 1.0 / 3.0 * b.y);
        out.x2 = Round(1.0 / 3.0 * a.x + 2.0 / 3.0 * b.x);
        out.y2 = Round(1.0 / 3.0 * a.y + 2.0 / 3.0 * b.y);
    } else {
        out.x1 = Round(a.outX);
        out.y1 = Round(a.outY);
        out.x2 = Round(b.inX);
        out.y2 = Round(b.inY);
    }
}

// Keeps only the middle of the segment, from tEnd, where one loop stops, to tStart, where the next
// sets in. Both cuts are made on the one uncut curve, since a first cut would shift the meaning of
// the second parameter.
void MoveBothPnts(VNPathSegment& a, VNPathSegment& b, float tEnd, float tStart, double xEnd, double yEnd,
                  double xStart, double yStart) {
    SetLoopEnd(a);
    SetLoopStart(b);
    ::CBezCubicCrv curve, piece;
    VNSegToBezCrv(a, b, curve);
    IPoint pEnd{Round(xEnd), Round(yEnd)}, pStart{Round(xStart), Round(yStart)};
    curve.SubCurve(piece, tEnd, pEnd, 0, 0, tStart, pStart, 0, 0);
    WriteBack(piece, a, b);
}

namespace {

// The arc-length table of the first n anchors: 16 steps per segment, running total in single precision.
void BuildLengthTable(const VNPathSegment* anchors, int n, DoubleArray& table) {
    int segments = n - 1;
    table.SetLen(16 * segments);
    float total = 0;
    double steps[16];
    for (int i = 0; i < segments; ++i) {
        ::CBezCubicCrv curve;
        VNSegToBezCrv(anchors[i], anchors[i + 1], curve);
        CFDCubicCrv stepper(ToStepped(curve), 4);
        stepper.GenerateVecLengths(16, steps);
        for (int k = 0; k < 16; ++k) {
            total += static_cast<float>(steps[k]);
            table[16 * i + k] = total;
        }
    }
}

}  // namespace

// Returns how many anchors remain. They fill the front of the store's array; entries beyond them
// are left over, and the store's own length is not changed here.
int RmvLoops(TOffsetToSegments* store, const std::vector<CrossingVisit>& visits, bool closed, double maxLoop) {
    VNPathSegment* anchors = store->Anchors();
    const int n = store->Len();
    const int segments = n - 1;

    // 1. Count the crossings: every pass along a path segment counts, every pass along the closing segment
    //    takes one back (the closing segment of an open path is no part of it).
    int total = 0;
    for (const CrossingVisit& v : visits) total += v.takenTag != 0 ? 1 : -1;
    if (total == 0) return n;
    AssertThrowDefault(total > 0);
    int capacity = total;
    if (!closed) {
        AssertThrowDefault(total % 2 == 0);
        capacity = total / 2;
    } else {
        // The last anchor of a closed path stands for the first one again, so it needs the same
        // flags when IsParamRetro looks past the last segment.
        anchors[n - 1].flags = anchors[0].flags;
    }
    AssertThrowDefault(segments > 0);

    // 2. Arc lengths.
    DoubleArray table;
    BuildLengthTable(anchors, n, table);
    const int size = table.Len();
    const float L = ParamToLength(static_cast<float>(segments), table, size);
    const float half = L / 2;

    // 3. Collect the loops.
    std::vector<CrvIntersection> records;
    records.reserve(capacity);
    for (const CrossingVisit& v : visits) {
        if (!closed && (v.takenTag == 0 || v.otherTag == 0)) continue;
        float pA = static_cast<float>(v.takenTag - 1) + v.takenT;
        float pB = static_cast<float>(v.otherTag - 1) + v.otherT;
        // An open path can only loop from a smaller to a larger parameter. On a closed one either
        // view of a crossing can give a loop: with 10 segments, 2.5 and 8.25 give the loop from
        // 2.5 to 8.25 or, the other way round, from 8.25 to 12.5.
        if (closed ? pA == pB : pA >= pB) continue;
        bool retro = IsParamRetro(anchors, n, v.takenTag - 1, v.takenT) ||
                     IsParamRetro(anchors, n, v.otherTag - 1, v.otherT);
        bool wraps = false;
        if (closed && pA > pB) {
            pB += static_cast<float>(segments);
            wraps = true;
        }
        int ca = static_cast<int>(std::ceil(pA)), fb = static_cast<int>(std::floor(pB));
        // The loop must hold at least one whole segment: 2.5 to 4.25 gives ca = 3 and fb = 4 and
        // passes, while 2.5 to 3.9 gives 3 and 3 and is skipped.
        if (!(ca < fb)) continue;

        CrvIntersection r;
        r.pA = pA;
        r.pB = pB;
        r.x = v.x;
        r.y = v.y;
        if (retro) {
            // The mark shares the 16 bits with the index, which step 5 reads back through 0x7fff,
            // so an index has to fit in 15 bits.
            r.first = static_cast<uint16_t>(Wrap(ca, segments) | CrvIntersection::kReversedMark);
            r.last = static_cast<uint16_t>(Wrap(fb, segments) | CrvIntersection::kReversedMark);
        } else {
            int first = -1, last = -1;
            // An unmarked loop is narrowed to its reversed segments: with ca = 3, fb = 7 and only
            // 4 and 5 reversed, the range is 4 to 5. One without a reversed segment is no
            // candidate.
            for (int k = ca; k < fb; ++k) {
                int i = closed ? Wrap(k, segments) : k;
                AssertThrowDefault(i >= 0 && i < n);
                if (anchors[i].flags & VNPathSegment::kReversed) {
                    if (first < 0) first = i;
                    last = i;
                }
            }
            if (first < 0) continue;
            r.first = static_cast<uint16_t>(first);
            r.last = static_cast<uint16_t>(last);
        }
        // A wrapped end lies beyond the table, so it is looked up one turn back and the full
        // length added: from 8.25 to 12.5 of 10 segments is the length at 2.5 plus L, less the
        // length at 8.25.
        float endLength = wraps ? ParamToLength(pB - static_cast<float>(segments), table, size) + L
                                : ParamToLength(pB, table, size);
        r.length = endLength - ParamToLength(pA, table, size);
        // The negated comparison also drops a length that is not a number.
        if (!(r.length <= half)) continue;
        if (retro && !(r.length <= maxLoop)) continue;
        AssertThrowDefault(static_cast<int>(records.size()) < capacity);
        records.push_back(r);
    }

    // 4. Order: unmarked loops before marked ones, each group shortest first; of two loops over the same
    //    anchors only the shorter stays.
    auto marked = [](const CrvIntersection& r) { return (r.first & CrvIntersection::kReversedMark) != 0; };
    std::vector<CrvIntersection> list;
    for (const CrvIntersection& r : records) {
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const CrvIntersection& o) { return o.first == r.first && o.last == r.last; });
        if (same != list.end()) {
            if (!(r.length < same->length)) continue;
            list.erase(same);
        }
        auto at = std::find_if(list.begin(), list.end(), [&](const CrvIntersection& o) {
            if (marked(o) != marked(r)) return marked(o);
            return r.length < o.length;
        });
        list.insert(at, r);
    }

    // 5. Choose: a loop stays when it claims reversed anchors that no loop before it claimed; loops it clips
    //    go. Then, from the other end, loops clipped by a kept one go too (an inner loop of a removed one).
    std::vector<CrvIntersection> kept;
    std::vector<bool> dropped(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (dropped[i]) continue;
        const CrvIntersection& r = list[i];
        bool claimed = false;
        ForRange(r.first & 0x7fff, r.last & 0x7fff, segments, [&](int k) {
            AssertThrowDefault(k >= 0 && k < n);
            int& flags = anchors[k].flags;
            // kInLoop records claims across loops, so a loop whose reversed anchors are all taken
            // is passed over and drops nothing.
            if ((flags & VNPathSegment::kReversed) && !(flags & VNPathSegment::kInLoop)) {
                flags |= VNPathSegment::kInLoop;
                claimed = true;
            }
        });
        if (!claimed) continue;
        kept.push_back(r);
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!dropped[j] && TestClippedBy(r, list[j], segments)) dropped[j] = true;
        }
    }
    // The first pass misses a later loop that encloses an earlier one, because only ends are
    // tested. With 20 segments, loops 3 to 5 and then 2 to 7 can both be kept; going backwards, 2
    // to 7 comes first, 3 falls inside it, and 3 to 5 goes.
    std::reverse(kept.begin(), kept.end());
    std::vector<CrvIntersection> chosen;
    int wrapping = 0;
    for (const CrvIntersection& r : kept) {
        bool clipped = std::any_of(chosen.begin(), chosen.end(),
                                   [&](const CrvIntersection& e) { return TestClippedBy(e, r, segments); });
        if (clipped) continue;
        chosen.push_back(r);
        // Such a loop covers the path's start, so step 7 begins already inside it.
        if (r.pB >= static_cast<float>(segments)) ++wrapping;
    }

    // 6. Cut the segments at the crossings. Where one loop ends and the next begins inside one segment, the
    //    segment keeps its middle part.
    const size_t count = chosen.size();
    std::vector<bool> usedA(count, false), usedB(count, false);
    auto endParam = [&](const CrvIntersection& r) {
        return r.pB >= static_cast<float>(segments) ? r.pB - static_cast<float>(segments) : r.pB;
    };
    auto checkSegment = [&](int s) { AssertThrowDefault(s >= 0 && s + 1 < n); };
    for (size_t i = 0; i < count; ++i) {
        const CrvIntersection& r = chosen[i];
        if (!usedA[i]) {
            // A crossing exactly on an anchor counts as the end of the segment before it for pA
            // and as the start of the segment after it for pB: 4.0 gives segment 3 with t = 1, or
            // segment 4 with t = 0.
            int s = static_cast<int>(std::ceil(r.pA)) - 1;
            checkSegment(s);
            size_t q = i + 1;
            for (; q < count; ++q) {
                if (!usedB[q] && static_cast<int>(std::floor(endParam(chosen[q]))) == s) break;
            }
            if (q < count) {
                float tEnd = endParam(chosen[q]) - static_cast<float>(s);
                float tStart = r.pA - static_cast<float>(s);
                MoveBothPnts(anchors[s], anchors[s + 1], tEnd, tStart, chosen[q].x, chosen[q].y, r.x, r.y);
                usedB[q] = true;
            } else {
                SetLoopStart(anchors[s + 1]);
                float t = r.pA - std::floor(r.pA);
                if (t == 0) t = 1;
                ::CBezCubicCrv curve, head;
                VNSegToBezCrv(anchors[s], anchors[s + 1], curve);
                curve.HeadCurve(head, t, IPoint{Round(r.x), Round(r.y)}, 0, 0);
                WriteBack(head, anchors[s], anchors[s + 1]);
            }
            usedA[i] = true;
        }
        if (!usedB[i]) {
            float pB = endParam(r);
            int s = static_cast<int>(std::floor(pB));
            checkSegment(s);
            size_t q = i + 1;
            for (; q < count; ++q) {
                if (!usedA[q] && static_cast<int>(std::ceil(chosen[q].pA)) == s + 1) break;
            }
            if (q < count) {
                float tEnd = pB - static_cast<float>(s);
                float tStart = chosen[q].pA - static_cast<float>(s);
                MoveBothPnts(anchors[s], anchors[s + 1], tEnd, tStart, r.x, r.y, chosen[q].x, chosen[q].y);
                usedA[q] = true;
            } else {
                SetLoopEnd(anchors[s]);
                ::CBezCubicCrv curve, tail;
                VNSegToBezCrv(anchors[s], anchors[s + 1], curve);
                curve.TailCurve(tail, pB - static_cast<float>(s), IPoint{Round(r.x), Round(r.y)}, 0, 0);
                WriteBack(tail, anchors[s], anchors[s + 1]);
            }
            usedB[i] = true;
        }
    }

    // 7. Compact: drop the anchors inside loops; the two cut ends at each crossing become one anchor.
    std::vector<VNPathSegment> packed;
    packed.reserve(n);
    int depth = wrapping;
    float rememberedInX = 0, rememberedInY = 0;
    bool remembered = false;
    for (int i = 0; i < n; ++i) {
        VNPathSegment a = anchors[i];
        int before = depth;
        if (a.flags & VNPathSegment::kLoopStart) ++depth;
        if (a.flags & VNPathSegment::kLoopEnd) --depth;
        AssertThrowDefault(depth >= 0);
        if (before == 0 && depth == 0) {
            a.flags &= VNPathSegment::kNewAnchor;
            packed.push_back(a);
        } else if (before == 0) {
            // The entering anchor is dropped, but its in-handle shapes the last stretch before the
            // crossing and passes to the anchor that leaves the loop.
            rememberedInX = a.inX;
            rememberedInY = a.inY;
            remembered = true;
        } else if (depth == 0) {
            if (remembered) {
                a.inX = rememberedInX;
                a.inY = rememberedInY;
            }
            a.flags = VNPathSegment::kNewAnchor;
            packed.push_back(a);
        } else if (wrapping > 0 && i == n - 1 && !packed.empty()) {
            // Here the last anchor lies inside a loop that was entered earlier and runs past the
            // path's end, so the path is closed on a copy of its first kept anchor, with the
            // trimmed segment's in-handle where one was remembered.
            VNPathSegment last = packed.front();
            if (remembered) {
                last.inX = rememberedInX;
                last.inY = rememberedInY;
            }
            last.flags = VNPathSegment::kNewAnchor;
            packed.push_back(last);
        }
    }
    // Each round adds at most one anchor, so the result fits in the old array.
    for (size_t i = 0; i < packed.size(); ++i) anchors[i] = packed[i];
    return static_cast<int>(packed.size());
}

}  // namespace offsetpath
