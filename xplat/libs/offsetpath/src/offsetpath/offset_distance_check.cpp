#include "xplat/libs/offsetpath/src/offsetpath/offset_distance_check.h"

#include <algorithm>
#include <cmath>

namespace offsetpath {

namespace {

// How far a point of a result loop may come inside |d| before the loop counts as no true boundary, in
// tolerances: the offset pieces themselves may stray one tolerance, and the flattened input half of one.
constexpr double kSlackInTolerances = 3;
// Points sampled on every segment of a result loop, its ends excluded (they are the neighbours' too).
constexpr int kSamplesPerSegment = 3;
// The loops that a raw offset turns inside out round a tight turn or a small outline reach no farther across
// than twice the distance; a larger loop that comes near the input is a true boundary with a small stray (an
// inner join's chord where the pieces beside it are too short to cross), and is kept.
constexpr double kLargestLoopInDistances = 4;
// Chords per leaf of the bounding-box tree.
constexpr int kLeafChords = 8;

LongRealPoint Bezier(const LongRealPoint p[4], double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

double SegmentDistance(LongRealPoint p, LongRealPoint a, LongRealPoint b) {
    const LongRealPoint ab = b - a;
    const double length2 = DotProd(ab, ab);
    const double t = length2 > 0 ? std::clamp(DotProd(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return PointDistance(p, a + t * ab);
}

// Calls `visit` with each segment of the path as four points (a line repeats its ends as controls).
template <typename Visit>
void ForEachSegment(const TUserPathD& path, Visit visit) {
    if (!path.last) return;
    LongRealPoint current{path.startX, path.startY};
    for (const TPathSegTmplt<double>* seg = path.First();; seg = seg->next) {
        LongRealPoint p[4];
        p[0] = current;
        if (seg->IsCurve()) {
            const auto* c = static_cast<const TUserCurveTmplt<double>*>(seg);
            p[1] = {c->x, c->y};
            p[2] = {c->x2, c->y2};
            p[3] = {c->x3, c->y3};
            visit(p, true);
        } else {
            p[3] = {seg->x, seg->y};
            p[1] = p[0];
            p[2] = p[3];
            visit(p, false);
        }
        current = p[3];
        if (seg == path.last) break;
    }
}

}  // namespace

struct TOffsetDistanceCheck::Node {
    double x0, y0, x1, y1;
    int first, last;         // chords of a leaf
    int left = -1, right = -1;
};

TOffsetDistanceCheck::TOffsetDistanceCheck(const TUserObjD& input, double distance, double tolerance)
    : input_(input),
      reach_(std::fabs(distance) - kSlackInTolerances * tolerance),
      largest_(kLargestLoopInDistances * std::fabs(distance) + tolerance),
      flatness_(tolerance / 2) {}

// Flattening the input finely is most of the check's cost and most offsets keep no loop small enough to
// need it, so it waits for the first one that does.
void TOffsetDistanceCheck::Flatten() const {
    if (flattened_) return;
    flattened_ = true;
    for (const TUserPathD* path = input_.firstPath; path; path = path->next) {
        ForEachSegment(*path, [&](const LongRealPoint p[4], bool curve) {
            if (!curve) {
                AddChord(p[0], p[3]);
                return;
            }
            // A cubic's chords stray at most an eighth of its largest second difference times 6 / n^2.
            const double m = std::max(RealVectorLength(p[0] - 2 * p[1] + p[2]), RealVectorLength(p[1] - 2 * p[2] + p[3]));
            const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * m / flatness_))), 1, 1024);
            LongRealPoint a = p[0];
            for (int i = 1; i <= n; ++i) {
                const LongRealPoint b = i == n ? p[3] : Bezier(p, double(i) / n);
                AddChord(a, b);
                a = b;
            }
        });
        // Outlines are closed: the store leaves the closing side implicit when it is straight.
        const LongRealPoint end{path->EndX(), path->EndY()}, start{path->startX, path->startY};
        if (!(end == start)) AddChord(end, start);
    }
    if (!chords_.empty()) Build(0, int(chords_.size()));
}

TOffsetDistanceCheck::~TOffsetDistanceCheck() = default;

void TOffsetDistanceCheck::AddChord(LongRealPoint a, LongRealPoint b) const { chords_.push_back({a, b}); }

int TOffsetDistanceCheck::Build(int begin, int end) const {
    Node node{};
    node.x0 = node.y0 = INFINITY;
    node.x1 = node.y1 = -INFINITY;
    for (int i = begin; i < end; ++i) {
        const Chord& c = chords_[size_t(i)];
        node.x0 = std::min({node.x0, c.a.x, c.b.x}), node.x1 = std::max({node.x1, c.a.x, c.b.x});
        node.y0 = std::min({node.y0, c.a.y, c.b.y}), node.y1 = std::max({node.y1, c.a.y, c.b.y});
    }
    node.first = begin;
    node.last = end;
    const int index = int(nodes_.size());
    nodes_.push_back(node);
    if (end - begin <= kLeafChords) return index;
    // Split at the median along the longer side of the box.
    const bool alongX = node.x1 - node.x0 >= node.y1 - node.y0;
    const int middle = (begin + end) / 2;
    std::nth_element(chords_.begin() + begin, chords_.begin() + middle, chords_.begin() + end,
                     [alongX](const Chord& p, const Chord& q) {
                         return alongX ? p.a.x + p.b.x < q.a.x + q.b.x : p.a.y + p.b.y < q.a.y + q.b.y;
                     });
    const int left = Build(begin, middle);
    const int right = Build(middle, end);
    nodes_[size_t(index)].left = left;
    nodes_[size_t(index)].right = right;
    return index;
}

bool TOffsetDistanceCheck::AnyChordCloser(LongRealPoint p, double reach) const {
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[size_t(stack[--top])];
        const double dx = std::max({node.x0 - p.x, 0.0, p.x - node.x1});
        const double dy = std::max({node.y0 - p.y, 0.0, p.y - node.y1});
        if (dx * dx + dy * dy >= reach * reach) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.last; ++i)
                if (SegmentDistance(p, chords_[size_t(i)].a, chords_[size_t(i)].b) < reach) return true;
            continue;
        }
        if (top + 2 > 128) return false;
        stack[top++] = node.left;
        stack[top++] = node.right;
    }
    return false;
}

bool TOffsetDistanceCheck::OnTrueBoundary(const TUserPathD& path) const {
    if (reach_ <= 0) return true;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    ForEachSegment(path, [&](const LongRealPoint p[4], bool) {
        for (int i = 0; i < 4; ++i)
            x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    });
    if (std::hypot(x1 - x0, y1 - y0) > largest_) return true;
    Flatten();
    if (nodes_.empty()) return true;
    bool onBoundary = true;
    ForEachSegment(path, [&](const LongRealPoint p[4], bool) {
        for (int i = 1; i <= kSamplesPerSegment && onBoundary; ++i)
            if (AnyChordCloser(Bezier(p, double(i) / (kSamplesPerSegment + 1)), reach_)) onBoundary = false;
    });
    return onBoundary;
}

}  // namespace offsetpath
