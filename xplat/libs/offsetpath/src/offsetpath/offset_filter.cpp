/*
 * Incoming lines and cubics are scaled, held as cubics and replaced by pieces at a signed
 * distance, sent on to the next stream. A segment is cut in turn at inflections, at cusps of the
 * offset and by tangent direction, so that each remaining fragment can be fitted by one cubic or
 * halved until it can. Every piece goes through shared "last" state (end point, tangent, side,
 * radius), from which the next piece decides whether a bridge is needed. "First" state is kept as
 * well, so that ending a path can join its two ends. BeginPath must come before the segments, and
 * EndPath after them.
 */
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/bezier_table.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {

namespace {

// The root finder takes plain functions: the curvature target and the segment travel through these slots,
// one set per thread, so that filters on several threads keep out of each other's way.
thread_local double gCurvature = 0;
// The sign given to a curvature too large to use; it is taken from the middle of the interval
// being searched.
thread_local bool gCvtrSignPos = true;
thread_local CurvePolys* gCurvePolys = nullptr;

// Where the speed nearly vanishes the curvature grows without bound; this cap keeps the root
// finder's values finite.
constexpr double kFilterMaxCurvature = 1e10;
constexpr double kPi = 3.14159265358979323846;
// A quarter turn plus 0.001 radian, so that an arc of exactly a quarter turn is not cut because of
// rounding.
constexpr double kQuarterTurnAndABit = 1.5717963267948964;
// Halving a fragment this often leaves nothing a double parameter can still split.
constexpr int kMaxHalvings = 60;

// Zero where the curvature equals the target in gCurvature. All three slots must be set on the
// calling thread first.
double GCurvature(double t) {
    double k = GetCurvature(gCurvePolys, t);
    if (std::fabs(k) >= kFilterMaxCurvature) k = gCvtrSignPos ? kFilterMaxCurvature : -kFilterMaxCurvature;
    return k - gCurvature;
}

// Slope of GCurvature. Curvature is a cross product over speed cubed, so its derivative has the
// fifth power of the speed below the line.
double GDCurvature(double t) {
    CurvePolys* polys = gCurvePolys;
    double vx = EvalPoly(&polys->pdx, t), vy = EvalPoly(&polys->pdy, t);
    double speed = std::hypot(vx, vy);
    double fifth = speed * speed * speed * speed * speed;
    // This is a speed below 1e-8; a zero slope is returned instead of a division by almost
    // nothing.
    if (fifth < 1e-40) return 0;
    return EvalPoly(&polys->curvatureDerivative, t) / fifth;
}

LongRealPoint RightNormal(LongRealPoint t) { return {t.y, -t.x}; }

}  // namespace

TOffsetProgressTask::~TOffsetProgressTask() = default;

// Lengths are multiplied by the scale, while the miter limit and join minimum are ratios and stay
// as given. With flatness 0.5 and scale 2, tolerance_ is 1 and smallTolerance_ is 0.01. The inner
// max keeps the upper bound of the clamp from falling below its lower bound when the miter limit
// is negative.
TOffsetFilter::TOffsetFilter(TGeometryStream* next, double offset1, double flatness, bool flag, bool isArea, int join,
                             int cap, double miterLimit, double joinMinimum, double joinRadius, double scale,
                             bool nonNegative, bool filterFlag)
    : next_(next),
      radius_(offset1 * scale),
      tolerance_(flatness * scale),
      callerFlag_(flag),
      isArea_(isArea),
      nonNegative_(nonNegative),
      filterFlag_(filterFlag),
      joinType_(join),
      capType_(cap),
      miterLimit_(miterLimit),
      joinMinimum_(std::clamp(joinMinimum, 0.0, std::max(0.0, miterLimit))),
      joinRadius_(joinRadius * scale),
      smallTolerance_(flatness * scale / 100),
      scale_(scale) {}

void TOffsetFilter::BeginPage() { next_->BeginPage(); }
void TOffsetFilter::EndPage() { next_->EndPage(); }
void TOffsetFilter::BeginFill() { next_->BeginFill(); }
void TOffsetFilter::EndFill() { next_->EndFill(); }

// Nothing is sent downstream yet: the output starts at the first offset point, which is known only
// once a piece is ready.
void TOffsetFilter::BeginPath(double x, double y) {
    current_ = {x * scale_, y * scale_};
    pathStart_ = current_;
    farthest_ = current_;
    farthestDistance_ = 0;
    hasInput_ = false;
    emitted_ = false;
    turnPending_ = false;
    lastFragmentEndValid_ = false;
    circleSent_ = false;
    lastTangent_ = firstTangent_ = {};
    lastSide_ = firstSide_ = false;
    lastRadius_ = firstRadius_ = 0;
    lastSrcKind_ = 1;
}

void TOffsetFilter::Lineto(double x, double y, long flags) {
    segFlags_ = flags;
    LongRealPoint e = {x * scale_, y * scale_};
    // A line becomes a cubic whose handles sit on its end points, so lines and curves share the
    // same path through the code.
    AddSegment(BezCurve::FromPoints(current_, current_, e, e), true);
}

void TOffsetFilter::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long flags) {
    segFlags_ = flags;
    AddSegment(BezCurve::FromPoints(current_, {x1 * scale_, y1 * scale_}, {x2 * scale_, y2 * scale_},
                                    {x3 * scale_, y3 * scale_}),
               false);
}

void TOffsetFilter::AddSegment(const BezCurve& curve, bool isLine) {
    // A dropped segment leaves current_ where it was, so the next segment starts from the old
    // point and tiny steps add up instead of being lost.
    if (DegenerateCurve(&curve, nullptr, smallTolerance_)) return;
    // The copy comes before the setup because polys_ refers to curve_, which must outlive this
    // call's argument.
    curve_ = curve;
    SetupCurvePolys(&curve_, &polys_);
    if (radius_ == 0) {
        // A line keeps its two points in the first two slots.
        if (isLine) {
            lastSrc_[0] = curve_.Point(0);
            lastSrc_[1] = curve_.Point(3);
        } else {
            for (int i = 0; i < 4; ++i) lastSrc_[i] = curve_.Point(i);
        }
        lastSrcKind_ = isLine ? 2 : 4;
        EmitOffsetCurve(curve_, false, isLine);
    } else {
        BreakAtInflection(0, 1);
    }
    current_ = curve_.Point(3);
    hasInput_ = true;
    // While nothing has been sent, the path may still turn out to be a dot; EndPath then needs its
    // extent to place a circle.
    if (!emitted_) {
        double d = PointDistance(current_, pathStart_);
        if (d > farthestDistance_) {
            farthestDistance_ = d;
            farthest_ = current_;
        }
    }
    if (progress_) {
        ++progressCount_;
        // The floor of 1 keeps the loop below finite for a zero or negative divisor. With a
        // divisor of 10, one step is reported per ten segments and the remainder carries over.
        long divisor = std::max(1L, progress_->StepDivisor());
        while (progressCount_ >= divisor) {
            progress_->DoProgress();
            progressCount_ -= divisor;
        }
    }
}

void TOffsetFilter::EndPath(int closed, long flags) {
    segFlags_ = flags;
    // A path that had segments but gave no piece is drawn as a circle about the middle between its
    // start and its farthest point.
    if (hasInput_ && !emitted_) {
        EmitSingleCircle(0.5 * (pathStart_ + farthest_), radius_);
        circleSent_ = true;
    }
    // At zero distance the pieces are the source itself, so the caller's closing values pass
    // through and no join is made.
    if (radius_ == 0 && firstRadius_ == 0) {
        next_->EndPath(closed, flags);
        return;
    }
    if (emitted_ && !(lastEnd_ == firstStart_)) {
        // The closing join turns about the path's last vertex, where the last source piece ends; an inner
        // join through the start of that piece would cut a sliver across the outline.
        lastSrc_[0] = current_;
        lastSrcKind_ = 1;
        // EmitFillet averages radius_ with the last piece's radius, so a path that starts at 2 and
        // ends at 4 is closed with 3. radius_ keeps the first radius afterwards, until
        // SetOffsetRadius is called.
        radius_ = firstRadius_;
        EmitFillet(&lastEnd_, lastTangent_, lastSide_, &firstStart_, firstTangent_, firstSide_, false, false);
    }
    // A path that produced nothing has nothing to end downstream.
    if (emitted_ || circleSent_) next_->EndPath(closed, firstSide_ ? 1 : 0);
}

// Cuts where the cross polynomial changes sign, which leaves curvature of one sign in each part;
// BreakAtCurvature relies on this when it tests only the middle. Cuts at 0.3 and 0.7 give the
// parts 0 to 0.3, 0.3 to 0.7 and 0.7 to 1.
void TOffsetFilter::BreakAtInflection(double t0, double t1) {
    double cuts[8];
    int n = PolynomialZeroCrossings(GetCrossPoly(&polys_), t0, t1, 1e-8, true, cuts);
    double a = t0;
    for (int i = 0; i <= n; ++i) {
        // The clamp keeps the parts in order and inside the range even if a root comes back
        // slightly outside it.
        double b = i < n ? std::clamp(cuts[i], a, t1) : t1;
        if (!DegenerateFragment(&polys_, a, b, nullptr, smallTolerance_)) BreakAtCurvature(a, b);
        a = b;
    }
}

void TOffsetFilter::BreakAtCurvature(double t0, double t1) {
    double mid = (t0 + t1) / 2;
    double cuts[16];
    int n = 0;
    if (radius_ * EvalPoly(GetCrossPoly(&polys_), mid) < 0) {
        // The offset lies on the inner side: cut where the radius of curvature equals the offset (a cusp).
        double* extrema;
        // Between neighbouring extrema the curvature is monotone, so each stretch holds at most
        // one crossing of the target.
        int count = GetCvtrMinMaxList(&polys_, t0, t1, &extrema);
        double bounds[8];
        int boundCount = 0;
        bounds[boundCount++] = t0;
        for (int i = 0; i < count; ++i)
            if (extrema[i] > t0 && extrema[i] < t1) bounds[boundCount++] = extrema[i];
        bounds[boundCount++] = t1;
        // The offset's speed is the source's times 1 + radius * curvature, which vanishes here.
        // For a radius of 2 the target is -0.5.
        double target = -1 / radius_;
        for (int i = 0; i + 1 < boundCount; ++i) {
            double a = bounds[i], b = bounds[i + 1];
            bool positive;
            double ka = GetCurvatureAndSign(&polys_, a, b, positive);
            double kb = GetCurvatureAndSign(&polys_, b, a, positive);
            // Only a strict change of sign brackets a root; a curvature that merely touches the
            // target does not reverse the offset.
            if (!((ka - target < 0 && kb - target > 0) || (ka - target > 0 && kb - target < 0))) continue;
            gCurvePolys = &polys_;
            gCurvature = target;
            gCvtrSignPos = GetCurvature(&polys_, (a + b) / 2) >= 0;
            bool ok = true;
            // Near the offset distance, a change d in the radius of curvature changes the
            // curvature by about d / radius². With tolerance 0.1 and radius 10 this argument is
            // 1e-6.
            double root = RootFinder(GCurvature, GDCurvature, a, b, std::fabs(tolerance_ * 0.001 / (radius_ * radius_)),
                                     1e-10, &ok);
            if (ok && n < 16) cuts[n++] = root;
        }
    }
    double a = t0;
    for (int i = 0; i <= n; ++i) {
        double b = i < n ? std::clamp(cuts[i], a, t1) : t1;
        if (!DegenerateFragment(&polys_, a, b, nullptr, smallTolerance_)) BreakAtTangent(a, b);
        a = b;
    }
}

// Cuts so that a fragment turns by no more than about a quarter turn, which the apex construction
// in OffsetSafeFragment needs.
void TOffsetFilter::BreakAtTangent(double t0, double t1) {
    LongRealPoint T0, T1;
    GetGeometricTangent(&polys_, t0, t1, &T0);
    GetGeometricTangent(&polys_, t1, t0, &T1);
    double a0 = std::atan2(T0.y, T0.x), a1 = std::atan2(T1.y, T1.x);
    double lo = std::min(a0, a1), hi = std::max(a0, a1);
    double turn = hi - lo;

    double cuts[6];
    int n = 0;
    // The end angles alone don't tell which way round the curve turns, so both arcs between them
    // are tried: lo up to hi, then hi onwards through the wrap back to lo.
    for (int pass = 0; pass < 2; ++pass) {
        double start = pass == 0 ? lo : hi;
        double arc = pass == 0 ? turn : 2 * kPi - turn;
        if (arc <= kQuarterTurnAndABit) continue;
        // One step per quarter turn or part of one. End angles 0 and 2 give an arc of 2 and two
        // steps, so one direction at 1 radian; the other arc of 4.28 gives three steps and two
        // directions.
        int steps = static_cast<int>(std::ceil(2 * arc / kPi));
        for (int i = 1; i < steps; ++i) {
            double angle = start + arc * i / steps;
            LongRealPoint direction = {std::cos(angle), std::sin(angle)};
            double found[8];
            int count = GetTangentPoints(&polys_, t0, t1, &direction, found);
            int kept = 0;
            for (int k = 0; k < count; ++k) {
                LongRealPoint d = {EvalPoly(&polys_.pdx, found[k]), EvalPoly(&polys_.pdy, found[k])};
                // Points where the curve runs against the direction are dropped; the small slack
                // keeps those where the derivative vanishes.
                if (DotProd(d, direction) > -1e-12) found[kept++] = found[k];
            }
            // Checked before storing, since cuts holds six values.
            if (kept > 2 || n + kept > 6) throw TGMGeometryFailure();
            for (int k = 0; k < kept; ++k) cuts[n++] = found[k];
        }
    }
    // At most six cuts: an insertion sort.
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
    double a = t0;
    for (int i = 0; i <= n; ++i) {
        double b = i < n ? std::clamp(cuts[i], a, t1) : t1;
        if (!DegenerateFragment(&polys_, a, b, nullptr, smallTolerance_)) OffsetSafeFragment(a, b, 0, false);
        a = b;
    }
}

// Offsets a fragment with one cubic or halves it and tries again. A side of 0 means undecided; the
// halves receive the side found here, so rounding in a small half cannot flip its direction.
void TOffsetFilter::OffsetSafeFragment(double t0, double t1, int side, bool nearlyStraight, int depth) {
    if (depth > kMaxHalvings) throw TGMGeometryFailure();
    CurveFragment fragment;
    SetupFragment(&polys_, t0, t1, &fragment);
    LongRealPoint P[4];
    for (int i = 0; i < 4; ++i) P[i] = fragment.curve.Point(i);
    LongRealPoint T0, T1;
    GetGeometricTangent(&polys_, t0, t1, &T0);
    GetGeometricTangent(&polys_, t1, t0, &T1);
    double s = CrossProd(T1, T0);
    double chord = PointDistance(P[3], P[0]);
    for (int i = 0; i < 4; ++i) lastSrc_[i] = P[i];
    lastSrcKind_ = 4;

    double r = radius_;
    // The ends of the offset are exact; only the handles between them are approximated.
    LongRealPoint Q0 = P[0] + r * RightNormal(T0);
    LongRealPoint Q3 = P[3] + r * RightNormal(T1);

    int R = side;
    if (R == 0) {
        double k = GetCurvature(&polys_, (t0 + t1) / 2);
        // True where 1 + r * k is negative, so the offset runs against the source. With r = 2 and
        // k = -1 the factor is -1. The cuts at cusps let the middle speak for the whole fragment.
        bool backwards = r > 0 ? k < -1 / r : k > -1 / r;
        R = backwards ? -1 : 1;
    }
    bool reversed = R < 0;

    // lastFragmentEnd_ does not move for such a fragment, so a run of tiny ones is measured from
    // the same point until it leaves the tolerance.
    if (DegenerateCurve(&fragment.curve, nullptr, tolerance_) && lastFragmentEndValid_ &&
        PointDistance(P[3], lastFragmentEnd_) <= tolerance_) {
        OffsetDegenerateCurve(Q0, Q3, T0, T1, reversed);
        return;
    }
    lastFragmentEnd_ = P[3];
    lastFragmentEndValid_ = true;

    double span = PointDistance(Q3, Q0);
    // For a nearly straight fragment the source's own handles are good enough, and the fit tests
    // are skipped. With s = 0.01, a span of 10 and tolerance 0.1, the estimate is 0.075 and
    // passes.
    if (std::fabs(s) < 0.2 && 0.75 * std::fabs(s) * std::max(span, chord) < tolerance_) {
        if (chord == 0) throw TGMGeometryFailure();
        // Scales the source handles to the offset's chord; a span of 5 over a chord of 10 on the
        // reversed side gives -0.5.
        double k = span * R / chord;
        BezCurve candidate = BezCurve::FromPoints(Q0, Q0 + k * (P[1] - P[0]), Q3 + k * (P[2] - P[3]), Q3);
        EmitOffsetCurve(candidate, reversed, tolerance_ * 0.1 > span * std::fabs(s));
        return;
    }

    bool haveCandidate = false;
    BezCurve candidate;
    // The apex of the offset's end tangents.
    double det = CrossProd(T1, T0);
    if (det != 0) {
        // Crossing Q0 + a * T0 = Q3 + b * T1 with T1 removes b. For Q0 = (0,0), T0 = (1,0), Q3 =
        // (2,2) and T1 = (0,1), a is 2 and the apex is (2,0).
        double a = CrossProd(T1, Q3 - Q0) / det;
        LongRealPoint A = Q0 + a * T0;
        LongRealPoint e1 = Q0 - A, e2 = Q3 - A;
        // The angle at the apex must be a right angle or wider, so the end tangents turn by at
        // most a quarter.
        if (DotProd(e1, e2) <= 0) {
            LongRealPoint directions[3];
            GetTableTangents(directions);
            double area = CrossProd(e1, e2);
            double w[3], m[3];
            for (int j = 0; j < 3; ++j) {
                LongRealPoint q = directions[j].y * e2 + directions[j].x * e1;
                double found[8];
                int count = GetTangentPoints(&polys_, t0, t1, &q, found);
                if (count == 0) throw TGMGeometryFailure();
                double t = found[0];
                // Of two points with this tangent, the one lying deeper inside the fragment is
                // used.
                if (count > 1 && std::fabs(found[1] - t1) > std::fabs(found[0] - t0)) t = found[1];
                LongRealPoint p = CurvePoint(&polys_, t);
                double qLength = RealVectorLength(q);
                if (area == 0 || qLength == 0) throw TGMGeometryFailure();
                // Relative distance from the apex to the offset's tangent line parallel to q;
                // multiplying by m[j] turns it back into a length.
                w[j] = (R * r * qLength - CrossProd(p - A, q)) / area;
                m[j] = std::fabs(area / qLength);
            }
            if (w[0] <= 0 && w[1] <= 0 && w[2] <= 0)
                for (double& x : w) x = -x;
            bool inside = true;
            for (double x : w) inside = inside && x >= 0 && x <= 1;
            if (inside) {
                double u, v;
                double error = LookupBezierCurve(w, m, &u, &v, tolerance_ * 0.25);
                if (error < tolerance_) {
                    // The handles lie on the apex's two sides: a factor of 1 puts one on the end
                    // point, 0 on the apex. The end tangents are therefore kept for whatever the
                    // lookup returns.
                    candidate = BezCurve::FromPoints(Q0, A + u * e1, A + v * e2, Q3);
                    haveCandidate = true;
                } else {
                    double middle = (t0 + t1) / 2;
                    OffsetSafeFragment(t0, middle, R, false, depth + 1);
                    OffsetSafeFragment(middle, t1, R, false, depth + 1);
                    return;
                }
            }
        }
    }
    // Fallback for a short offset without a usable apex: handles a third of the span along the end
    // tangents, pointing backwards when R is -1. It must still pass the tests below.
    if (!haveCandidate && span < 3 * tolerance_) {
        double handle = R * span / 3;
        candidate = BezCurve::FromPoints(Q0, Q0 + handle * T0, Q3 - handle * T1, Q3);
        haveCandidate = true;
    }
    if (haveCandidate) {
        CurvePolys candidatePolys;
        SetupCurvePolys(&candidate, &candidatePolys);
        CurveFragment candidateFragment;
        SetupFragment(&candidatePolys, 0, 1, &candidateFragment);
        // Both tests must pass; the measure against the exact offset costs a fraction of the fit test and
        // turns down most of the candidates that fail, so it goes first.
        if (CloseToExactOffset(&polys_, t0, t1, r, candidate, tolerance_) &&
            CheckFit(&fragment, r, &candidateFragment, tolerance_)) {
            EmitOffsetCurve(candidate, reversed, false);
            return;
        }
    }
    double middle = (t0 + t1) / 2;
    OffsetSafeFragment(t0, middle, R, false, depth + 1);
    OffsetSafeFragment(middle, t1, R, false, depth + 1);
}

// Bridges from the last output end to a new start. The kind is set to 1 meanwhile, because
// EmitLineJoins goes through the vertex in lastSrc_[0] only for that kind. Callers must store the
// returned side together with a matching tangent.
bool TOffsetFilter::FilletFromLast(const LongRealPoint& to, LongRealPoint tangent, bool reversed) {
    int savedKind = lastSrcKind_;
    lastSrcKind_ = 1;
    LongRealPoint from = lastEnd_;
    bool turned = EmitFillet(&from, lastTangent_, lastSide_, &to, tangent, reversed, false, false);
    lastSrcKind_ = savedKind;
    return turned;
}

// Tells whether a piece too small to send still turns enough to matter. With tolerance 0.1 and
// radius 10, a turn of 0.005 moves the offset by 0.05 and is ignored, while 0.01 gives 0.101 and
// counts. On false the callers keep the old tangent, so small turns add up. Once true, it stays so
// until a piece or join is sent.
bool TOffsetFilter::TurnIsPending(double gap, LongRealPoint tangent) {
    if (turnPending_) return true;
    double turn = std::fabs(CrossProd(lastTangent_, tangent));
    turnPending_ = turn > 0.1 || gap + turn * std::fabs(radius_) * 1.01 >= tolerance_;
    return turnPending_;
}

// Replaces a tiny fragment by a bridge to its offset end, which may be far away when the fragment
// turns sharply.
void TOffsetFilter::OffsetDegenerateCurve(LongRealPoint Q0, LongRealPoint Q3, LongRealPoint T0, LongRealPoint T1,
                                          bool reversed) {
    if (reversed) {
        T0 = -T0;
        T1 = -T1;
    }
    if (emitted_ && PointDistance(Q0, lastEnd_) > tolerance_) {
        bool turned = FilletFromLast(Q0, T0, reversed);
        lastSide_ = turned;
        lastTangent_ = reversed != turned ? -T0 : T0;
        lastEnd_ = Q0;
    } else if (!emitted_) {
        lastEnd_ = Q0;
        lastTangent_ = T0;
        lastSide_ = reversed;
    }
    double threshold = emitted_ ? tolerance_ : smallTolerance_;
    if (PointDistance(Q3, lastEnd_) > threshold) {
        // For the first output, EmitFillet must begin the path itself and must not average with
        // lastRadius_, which no piece has set yet.
        bool first = !emitted_;
        LongRealPoint from = lastEnd_;
        bool turned = EmitFillet(&from, lastTangent_, lastSide_, &Q3, T1, reversed, first, false);
        lastEnd_ = Q3;
        // The side goes with the tangent: together they give back the source direction at Q3. A side left
        // over from an earlier reversed piece would turn the next bridge over, and it would cut straight
        // across the round growth of a tight turn instead of going round it.
        lastSide_ = turned;
        lastTangent_ = reversed != turned ? -T1 : T1;
        lastRadius_ = radius_;
        if (first) {
            firstStart_ = Q0;
            firstTangent_ = T0;
            firstSide_ = reversed;
            firstRadius_ = radius_;
            emitted_ = true;
        }
        return;
    }
    if (!TurnIsPending(0, T1)) return;
    lastSide_ = reversed;
    lastTangent_ = T1;
}

void TOffsetFilter::EmitOffsetCurve(const BezCurve& F, bool reversed, bool isLine) {
    CurvePolys polys;
    SetupCurvePolys(&F, &polys);
    LongRealPoint S = F.Point(0), E = F.Point(3);
    LongRealPoint Tin, Tout;
    // These tangents follow the output, so they point against the source on a reversed piece; the
    // side flag records that.
    GetGeometricTangent(&polys, 0, 1, &Tin);
    GetGeometricTangent(&polys, 1, 0, &Tout);

    // A smaller gap needs no bridge: only handles and end points are sent, so the piece simply
    // starts from the last end.
    if (emitted_ && PointDistance(S, lastEnd_) > tolerance_) {
        bool turned = FilletFromLast(S, Tin, reversed);
        // The side goes with the tangent, as after a bridge across a fragment too small to offset: when F
        // turns out too small to send, the next bridge starts from these, and a side left over from before
        // this bridge would turn that bridge over into a loop the size of the distance.
        lastEnd_ = S;
        lastSide_ = turned;
        lastTangent_ = reversed != turned ? -Tin : Tin;
    }
    double threshold = emitted_ ? tolerance_ : smallTolerance_;
    double gap = PointDistance(E, S);
    // The ends being close is not enough, since a loop can return to its start and must still be
    // sent.
    if (gap <= threshold && DegenerateCurve(&F, nullptr, threshold)) {
        if (!TurnIsPending(gap, Tout)) return;
        lastSide_ = reversed;
        lastTangent_ = Tout;
        return;
    }
    // Joins leave their own bits in segFlags_, so both are cleared before this piece sets its
    // side.
    segFlags_ = (segFlags_ & ~(kTagReversedSide | kTagJoin)) | (reversed ? kTagReversedSide : 0);
    if (!emitted_) next_->BeginPath(S.x, S.y);
    SendPiece(F, isLine);
    lastEnd_ = E;
    lastTangent_ = Tout;
    lastSide_ = reversed;
    lastRadius_ = radius_;
    turnPending_ = false;
    if (!emitted_) {
        // EndPath closes the outline against these values, so they are taken once per path.
        firstStart_ = S;
        firstTangent_ = Tin;
        firstSide_ = reversed;
        firstRadius_ = radius_;
        emitted_ = true;
    }
}

void TOffsetFilter::SendPiece(const BezCurve& F, bool isLine) {
    LongRealPoint E = F.Point(3);
    if (isLine) {
        next_->Lineto(E.x, E.y, segFlags_);
    } else {
        LongRealPoint c1 = F.Point(1), c2 = F.Point(2);
        next_->Curveto(c1.x, c1.y, c2.x, c2.y, E.x, E.y, segFlags_);
    }
}

}  // namespace offsetpath
