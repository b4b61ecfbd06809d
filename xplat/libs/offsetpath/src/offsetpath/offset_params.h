#pragma once
// The parameter record every stage of an offset job reads, its dash pattern and the library's enumerations.
// Lengths are kept in offset-space units: input coordinates moved so that the job's bounding box is centred
// on the origin and multiplied by the job's scale, so that the job fits the planar map's integer grid.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/job_runner.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"

namespace offsetpath {

class CQRBProgress;
class TGeometryStream;

enum TGMOffsetPathStyle : int { kOffsetArea = 0, kOffsetOpenPath = 1, kOffsetStroke = 2 };
enum VNMLineCapType : int { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };
enum VNMLineJoinType : int { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum VNMPointType : int { kPointMove = 0, kPointLine = 1, kPointCurve = 2, kPointClose = 3 };
// How the input's inside is decided; see WindingRuleToFillRule.
enum VNMOffsetWNRule : int {};

// The planar map's fill rule for a winding rule: 1 inside where the winding number is not 0, 2 where it is
// odd, 3 where it is above 0, 4 where it is below 0.
int WindingRuleToFillRule(VNMOffsetWNRule rule);

struct DashParams {
    unsigned count = 0;        // entries in lengths; 0 means no dashing
    float* lengths = nullptr;  // alternating dash and gap lengths, starting with a dash; not owned
    float phase = 0;           // distance into the pattern at which each job starts
    VNMLineCapType cap = kCapButt;

    // Multiplies every length (in place) and the phase by ratio.
    void Scale(double ratio);
    // Roughly how many dashes a length holds (for progress only).
    long EsitmateNDashes(double length) const;
};

struct OffsetParams {
    OffsetParams(TGMOffsetPathStyle style, float offset1, float offset2, VNMLineCapType cap, VNMLineJoinType join,
                 float miterLimit, VNMOffsetWNRule windingRule, float joinMinimum, float joinRadius,
                 unsigned int dropTaggedRegions, float flatness, const CQRBProgress* progress,
                 unsigned int skipCleanup, double scale, bool capDots, float areaTolerance, bool filterFlag);

    // Rescales the lengths to a new offset-space scale; flatness never drops below 2.
    void Scale(double newScale);

    DashParams dash;
    float offset1;
    float flatness;
    double scale;
    float miterLimit;
    float joinMinimum;
    float joinRadius;
    TGMOffsetPathStyle style;
    VNMLineJoinType join;
    VNMLineCapType cap;
    VNMOffsetWNRule windingRule;
    int unionMode;
    bool dropTaggedRegions;
    float taggedFraction;
    float unitLength;
    float offset2;
    int secondUnionMode;
    unsigned skipCleanup;
    int status;
    const CQRBProgress* progress;
    bool nonNegative;
    bool capDots;
    bool filterFlag;
    // Shares out an area offset's outlines among threads; without one they are offset one after another.
    JobRunner runJobs;
};

using OffsetSegmentCallback = int (*)(float, float, float, float, float, float, VNMPointType, void*);
using OffsetEndCompoundPathCallback = int (*)(void*);

// The offset object: hands out the entry streams that run a job in its offset space.
class TOffsetObject {
public:
    // Chooses the offset space from the bounding box of the points and the parameters' distances, rescales
    // the parameters to it and builds the offset object. Null on failure, with the parameters' status 1.
    // allocate and release are the planar map's memory procedures; allocatorArgument its maximum total.
    static std::unique_ptr<TOffsetObject> MakeOffsetObj(PlnrAllocProc allocate, PlnrReleaseProc release,
                                                        void* clientData, unsigned long allocatorArgument,
                                                        OffsetParams& params, unsigned pointCount,
                                                        const float* points, OffsetSegmentCallback segmentCallback,
                                                        OffsetEndCompoundPathCallback endCompoundPathCallback,
                                                        void* callbackData);

    virtual ~TOffsetObject();
    virtual std::unique_ptr<TGeometryStream> GetAreaOffsetFilter() = 0;
    virtual std::unique_ptr<TGeometryStream> GetPathOffsetFilter() = 0;
    virtual std::unique_ptr<TGeometryStream> GetStrokePathFilter() = 0;
    virtual double Scale() = 0;
    virtual double XOffset() = 0;
    virtual double YOffset() = 0;
};

}  // namespace offsetpath
