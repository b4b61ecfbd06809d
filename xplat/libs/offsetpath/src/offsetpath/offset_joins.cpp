// The bridges of the offset filter: joins between pieces, caps at path ends, and circular arcs as cubics.

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"

namespace offsetpath {

namespace {

// The normal that points from an offset point back towards its source when the radius is positive.
LongRealPoint LeftNormal(LongRealPoint t) { return {-t.y, t.x}; }

LongRealPoint Normalised(LongRealPoint v) {
    double length = RealVectorLength(v);
    return length > 0 ? (1.0 / length) * v : v;
}

// The cosine of a turn within ten degrees of a full reversal.
constexpr double kNearReversalCos = -0.984807753;

}  // namespace

bool TOffsetFilter::EmitFillet(const LongRealPoint* p1, LongRealPoint t1, bool s1, const LongRealPoint* p2,
                               LongRealPoint t2, bool s2, bool first, bool ignored) {
    double r = radius_;
    if (!first) r = (r + lastRadius_) / 2;
    if (s1) t1 = -t1;
    if (s2) t2 = -t2;
    double dot = std::clamp(DotProd(t1, t2), -1.0, 1.0);
    double cross = CrossProd(t1, t2);
    bool turned = false;
    // Which way the source turns where it all but doubles back (the tip of a zero-width spike, a tiny piece
    // between two reversals) is down to the rounding of its tangents. A round bridge there only adds the disc
    // round the source vertex, wound as the offset is, and every point of that disc belongs to the true offset
    // of an area; a bridge through the vertex on the wrongly judged side leaves out the tip's round cap, and two
    // of them back to back wind a sliver the wrong way round. So an area offset goes round a near reversal.
    const bool nearReversal = isArea_ && dot < kNearReversalCos;
    if ((r < 0 ? -cross : cross) < -1e-11 && !nearReversal) {
        t1 = -t1;
        t2 = -t2;
        r = -r;
        turned = true;
    }
    EmitLineJoins(cross, dot, p1, &t1, p2, &t2, r, false, first, turned);
    return turned;
}

void TOffsetFilter::EmitLineJoins(double cross, double dot, const LongRealPoint* p1, const LongRealPoint* t1,
                                  const LongRealPoint* p2, const LongRealPoint* t2, double r, bool ignored,
                                  bool beginPath, bool inner) {
    segFlags_ = (segFlags_ | kTagJoin) & ~kTagReversedSide;
    if (inner) segFlags_ |= kTagReversedSide;
    turnPending_ = false;
    if (beginPath) next_->BeginPath(p1->x, p1->y);

    int kind = joinType_;
    double clip = joinMinimum_, limit = miterLimit_, fillet = joinRadius_;
    if (segFlags_ & kTagPathEnd) {
        switch (capType_) {
        case 2:  // projecting
            kind = 0;
            limit = 1;
            clip = 1;
            break;
        case 1:  // round
            kind = 1;
            fillet = 0;
            break;
        default:  // butt
            kind = 2;
            break;
        }
    }

    auto roundBridge = [&] {
        if (fillet > 0 && std::fabs(r) > fillet + smallTolerance_) {
            // Round the corner with the join radius instead of the offset distance.
            double f = r > 0 ? fillet : -fillet;
            double inward = r - f;
            LongRealPoint q1 = *p1 + f * LeftNormal(*t1), q2 = *p2 + f * LeftNormal(*t2);
            LongRealPoint miter[2];
            int n = ComputeMiterPts(clip, dot, &q1, t1, &q2, t2, inward, limit, clip, miter);
            if (n == 0) {
                LongRealPoint centre = 0.5 * (q1 + q2);
                EmitRoundJoins(cross, dot, p1, t1, p2, t2, &centre, f);
            } else {
                LongRealPoint start = miter[0] - f * LeftNormal(*t1);
                next_->Lineto(start.x, start.y, segFlags_);
                if (n == 2) {
                    LongRealPoint u = Normalised(miter[1] - miter[0]);
                    LongRealPoint end1 = miter[0] - f * LeftNormal(u);
                    EmitRoundJoins(CrossProd(*t1, u), DotProd(*t1, u), &start, t1, &end1, &u, &miter[0], f);
                    LongRealPoint start2 = miter[1] - f * LeftNormal(u);
                    next_->Lineto(start2.x, start2.y, segFlags_);
                    LongRealPoint end2 = miter[1] - f * LeftNormal(*t2);
                    EmitRoundJoins(CrossProd(u, *t2), DotProd(u, *t2), &start2, &u, &end2, t2, &miter[1], f);
                } else {
                    LongRealPoint end = miter[0] - f * LeftNormal(*t2);
                    EmitRoundJoins(cross, dot, &start, t1, &end, t2, &miter[0], f);
                }
            }
            next_->Lineto(p2->x, p2->y, segFlags_);
            return;
        }
        // The centre is the source vertex, found back from both offset points.
        LongRealPoint centre = 0.5 * ((*p1 + r * LeftNormal(*t1)) + (*p2 + r * LeftNormal(*t2)));
        EmitRoundJoins(cross, dot, p1, t1, p2, t2, &centre, r);
    };

    if (!inner) {
        if (kind == 1) {
            roundBridge();
        } else if (kind == 2) {
            next_->Lineto(p2->x, p2->y, segFlags_);
        } else {
            LongRealPoint miter[2];
            int n = ComputeMiterPts(clip, dot, p1, t1, p2, t2, r, limit, clip, miter);
            for (int i = 0; i < n; ++i) next_->Lineto(miter[i].x, miter[i].y, segFlags_);
            next_->Lineto(p2->x, p2->y, segFlags_);
        }
        return;
    }
    if (!isArea_ && !filterFlag_ && kind != 2) {
        roundBridge();
        return;
    }
    // Where the pieces overlap (the next one starts behind the end of the last; the tangents here point
    // against the travel), the bridge goes round the source vertex, and the loop this makes on the inner side
    // is removed by the later stages. Where they leave a gap instead, the way out to the vertex and back
    // would cut a slit the length of the distance into the offset.
    const bool overlapping = DotProd(*p2 - *p1, *t1) > 0;
    if (nonNegative_ && lastSrcKind_ == 1 && overlapping) next_->Lineto(lastSrc_[0].x, lastSrc_[0].y, segFlags_);
    next_->Lineto(p2->x, p2->y, segFlags_);
}

int TOffsetFilter::ComputeMiterPts(double ignored, double cosTurn, const LongRealPoint* p1, const LongRealPoint* t1,
                                   const LongRealPoint* p2, const LongRealPoint* t2, double r, double limit,
                                   double clip, LongRealPoint out[2]) {
    double ch = std::sqrt(std::max(0.0, (cosTurn + 1) / 2));  // cosine of half the turn
    double sh = std::sqrt(std::max(0.0, (1 - cosTurn) / 2));
    bool withinLimit = limit * ch >= 1;
    double d;
    if (withinLimit) {
        d = std::fabs(r) * sh / ch;
    } else if (ch >= clip) {
        d = 0;
    } else if (ch > 0.707) {
        d = (std::fabs(r) * sh / ch) * (clip - ch) / (limit - ch);
    } else {
        d = std::fabs(r) * (clip - ch) / sh;
    }
    if (d <= smallTolerance_) return 0;
    out[0] = *p1 + d * *t1;
    if (withinLimit) return 1;
    out[1] = *p2 - d * *t2;
    return PointDistance(out[1], out[0]) > tolerance_ * 0.01 ? 2 : 1;
}

void TOffsetFilter::EmitRoundJoins(double sinTurn, double cosTurn, const LongRealPoint* p1, const LongRealPoint* t1,
                                   const LongRealPoint* p2, const LongRealPoint* t2, const LongRealPoint* centre,
                                   double r) {
    double h = std::sqrt(std::max(0.0, (cosTurn + 1) / 2));  // cos a/2
    if (cosTurn >= -1e-15) {
        double v = std::sqrt((h + 1) / 2);  // cos a/4
        double w = sinTurn / (4 * v * h);   // sin a/4
        double error = std::fabs(std::pow(w, 6) * r * 0.148148148148 / (v * v));
        if (tolerance_ >= error) {
            double k = std::fabs(r * 1.333333333333 * w / v);
            LongRealPoint c1 = *p1 + k * *t1, c2 = *p2 - k * *t2;
            next_->Curveto(c1.x, c1.y, c2.x, c2.y, p2->x, p2->y, segFlags_);
            return;
        }
    }
    // Split the arc at its middle.
    LongRealPoint m;
    if (cosTurn < -0.7) {
        m = Normalised({(t1->y - t2->y) / 2, (t2->x - t1->x) / 2});
        if (r > 0) m = -m;
    } else {
        m = Normalised(0.5 * (*t1 + *t2));
    }
    LongRealPoint middle = *centre + r * LongRealPoint{m.y, -m.x};
    // Round a near reversal the arc may sweep beyond a half turn; each half then turns beyond a quarter.
    double halfCos = DotProd(*t1, m) < 0 ? -h : h;
    double halfSin = cosTurn > 0 ? sinTurn / (2 * h) : std::sqrt(std::max(0.0, 1 - h * h));
    if (std::fabs(halfSin) < 0.001) return;
    EmitRoundJoins(halfSin, halfCos, p1, t1, &middle, &m, centre, r);
    EmitRoundJoins(halfSin, halfCos, &middle, &m, p2, t2, centre, r);
}

void TOffsetFilter::EmitSingleCircle(const LongRealPoint& centre, double r) {
    LongRealPoint left = {centre.x - r, centre.y}, right = {centre.x + r, centre.y};
    LongRealPoint down = {0, -1}, up = {0, 1};
    next_->BeginPath(left.x, left.y);
    EmitRoundJoins(0, -1, &left, &down, &right, &up, &centre, r);
    EmitRoundJoins(0, -1, &right, &up, &left, &down, &centre, r);
}

}  // namespace offsetpath
