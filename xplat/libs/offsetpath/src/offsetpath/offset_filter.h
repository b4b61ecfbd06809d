#pragma once
// The raw offset stage: every incoming line or cubic becomes cubic pieces at a fixed signed distance from it,
// and the gaps between consecutive pieces are bridged by joins, or caps where the source marks a path end.
// The loops and overlaps that offsetting makes are left to the planar-map stages that follow.
//
// A positive radius moves a point with unit tangent T to the side (T.y, -T.x): the right of the direction of
// travel when y points up.

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

// A progress sub-task that counts the filter's segments.
class TOffsetProgressTask {
public:
    virtual ~TOffsetProgressTask();
    virtual long StepDivisor() const = 0;
    virtual void DoProgress() = 0;
};

class TOffsetFilter : public TGeometryStream {
public:
    TOffsetFilter(TGeometryStream* next, double offset1, double flatness, bool flag, bool isArea, int join, int cap,
                  double miterLimit, double joinMinimum, double joinRadius, double scale, bool nonNegative,
                  bool filterFlag);
    // The segment's polynomials refer to the filter's own copy of the segment.
    TOffsetFilter(const TOffsetFilter&) = delete;
    TOffsetFilter& operator=(const TOffsetFilter&) = delete;

    void BeginPage() override;
    void EndPage() override;
    void BeginFill() override;
    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long flags) override;
    void Lineto(double x, double y, long flags) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long flags) override;

    void SetOffsetRadius(double d) { radius_ = d * scale_; }
    double OffsetRadius() const { return radius_; }
    void SetNext(TGeometryStream* next) { next_ = next; }
    // The source segment or fragment most recently offset (a line fills the first two points) and its kind:
    // 1 a point (a join is being drawn), 2 a line, 4 a cubic.
    const LongRealPoint* LastSource() const { return lastSrc_; }
    int LastSourceKind() const { return lastSrcKind_; }
    // The current point on the source path.
    LongRealPoint CurrentSourcePoint() const { return current_; }
    void SetProgressTask(TOffsetProgressTask* task) { progress_ = task; }

    // The bridges between pieces (joins, caps, arcs); public so that their geometry can be checked alone.
    bool EmitFillet(const LongRealPoint* p1, LongRealPoint t1, bool s1, const LongRealPoint* p2, LongRealPoint t2,
                    bool s2, bool first, bool ignored);
    void EmitLineJoins(double cross, double dot, const LongRealPoint* p1, const LongRealPoint* t1,
                       const LongRealPoint* p2, const LongRealPoint* t2, double r, bool ignored, bool beginPath,
                       bool inner);
    int ComputeMiterPts(double ignored, double cosTurn, const LongRealPoint* p1, const LongRealPoint* t1,
                        const LongRealPoint* p2, const LongRealPoint* t2, double r, double limit, double clip,
                        LongRealPoint out[2]);
    void EmitRoundJoins(double sinTurn, double cosTurn, const LongRealPoint* p1, const LongRealPoint* t1,
                        const LongRealPoint* p2, const LongRealPoint* t2, const LongRealPoint* centre, double r);
    void EmitSingleCircle(const LongRealPoint& centre, double r);

    // Segment flags sent with the next output segment.
    long segmentFlags() const { return segFlags_; }
    void setSegmentFlags(long flags) { segFlags_ = flags; }
    // The source segment whose first point is the vertex of an inner corner, and its kind (1 point, 2 line,
    // 4 cubic).
    void setLastSource(LongRealPoint vertex, int kind) {
        lastSrc_[0] = vertex;
        lastSrcKind_ = kind;
    }
    void setLastOutputRadius(double r) { lastRadius_ = r; }

private:
    void AddSegment(const BezCurve& curve, bool isLine);
    void BreakAtInflection(double t0, double t1);
    void BreakAtCurvature(double t0, double t1);
    void BreakAtTangent(double t0, double t1);
    void OffsetSafeFragment(double t0, double t1, int side, bool nearlyStraight, int depth = 0);
    void OffsetDegenerateCurve(LongRealPoint Q0, LongRealPoint Q3, LongRealPoint T0, LongRealPoint T1, bool reversed);
    void EmitOffsetCurve(const BezCurve& F, bool reversed, bool isLine);
    bool FilletFromLast(const LongRealPoint& to, LongRealPoint tangent, bool reversed);
    void SendPiece(const BezCurve& F, bool isLine);
    bool TurnIsPending(double gap, LongRealPoint tangent);

    TGeometryStream* next_;
    LongRealPoint lastSrc_[4];
    int lastSrcKind_ = 1;
    double radius_;
    double tolerance_;
    bool callerFlag_, isArea_, nonNegative_, filterFlag_;
    int joinType_, capType_;
    double miterLimit_, joinMinimum_, joinRadius_;
    double smallTolerance_;
    double scale_;
    long segFlags_ = 0;

    LongRealPoint current_;
    BezCurve curve_;
    CurvePolys polys_;

    bool emitted_ = false;
    bool turnPending_ = false;
    LongRealPoint lastFragmentEnd_;
    bool lastFragmentEndValid_ = false;
    LongRealPoint lastEnd_, lastTangent_;
    bool lastSide_ = false;
    double lastRadius_ = 0;
    LongRealPoint firstStart_, firstTangent_;
    bool firstSide_ = false;
    double firstRadius_ = 0;

    bool hasInput_ = false;
    LongRealPoint pathStart_, farthest_;
    double farthestDistance_ = 0;
    bool circleSent_ = false;

    TOffsetProgressTask* progress_ = nullptr;
    long progressCount_ = 0;
};

}  // namespace offsetpath
