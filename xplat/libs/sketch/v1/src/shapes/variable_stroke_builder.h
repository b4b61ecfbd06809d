#pragma once
// Turns the centre line of a stroke, with a width at every sample, into the filled outline the user
// sees. While the stroke is drawn it keeps one swept outline per centre-line piece and re-sweeps only
// the pieces near the end that tapering changes, so the preview grows with a small damage area. At the
// end the whole stroke is rebuilt into one closed cubic outline with its tapers.
//
// Widths are kept as nib scales: scale = width / nib diameter.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"
#include "xplat/libs/sketch/v1/src/shapes/stroke_segment.h"

namespace shapes {

class VariableStrokeBuilder {
public:
    using Point = Curve::Point;
    // Arc length from the stroke's start, nib scale.
    using Sample = std::pair<float, float>;

    VariableStrokeBuilder(const geom::Box<float>& limits, float minWidth);

    // Called before every stroke.
    void setFittingParameters(float fidelity, float cornerThreshold, float smoothness, int noisePasses, bool fitWidths,
                              float taper, bool postFit, bool postFitToPreview);
    void setBrush(const std::shared_ptr<const Paint::Brush>& brush);

    // Each step widens `damage` by the bounds of every piece it sweeps.
    void moveTo(const Point& point, float width, geom::Box<float>& damage,
                const std::shared_ptr<const Paint::Brush>& brush);
    // Both return false when they added nothing.
    bool lineTo(const Point& point, float width, geom::Box<float>& damage);
    bool curveTo(const Point& c1, const Point& c2, const Point& p3, float width, geom::Box<float>& damage);

    // Writes the preview outline (one closed outline per piece) into the figure's path.
    void strokePath(Figure& figure) const;
    // The outlines the preview would end in if the centre line went on straight through `tail` (points
    // with widths), kept nowhere: the pieces whose tapers the longer stroke changes, then one per tail
    // step. Returns the index of the first piece they stand in for; strokePath's outlines before it stay.
    // Nothing (the piece count) when the tail adds no length. Each outline's bounds widen `damage`.
    std::size_t provisionalEnd(const std::vector<std::pair<Point, float>>& tail, std::vector<Curve>& outlines,
                               geom::Box<float>& damage) const;
    // Replaces the figure's path by the final outline and drops the pieces.
    void fitSamples(Figure& figure, float scale);

    // Taper length at an end whose nib scale is `scale`: 0 when tapering is off.
    float taperLength(float scale) const;
    // Tapers a list of scales along a polyline; `zone` 0 switches tapering off.
    void addTapers(const Curve& centre, std::vector<float>& widths, float startDistance, float endDistance,
                   float strokeLength, float zone) const;

    const Curve& trajectory() const { return trajectory_; }
    const std::vector<Sample>& samples() const { return samples_; }
    const std::vector<StrokeSegment>& segments() const { return segments_; }
    float minScale() const { return minScale_; }
    float maxScale() const { return maxScale_; }
    float diameter() const { return diameter_; }
    float taperMinScale() const { return taperMinScale_; }
    std::int32_t firstToResweep() const { return firstToResweep_; }

private:
    void addPiece(StrokeSegment piece, float width, float zone, geom::Box<float>& damage);
    void sweepSegmentOutline(StrokeSegment& piece, float strokeLength, float zone) const;
    void resweepOutlines(float zone, float lengthBefore, float lengthAfter, geom::Box<float>& damage);
    void noteScale(float scale);
    float resampleWidths(std::vector<float>& widths) const;
    void fitWidthsToBezier();

    geom::Box<float> limits_;
    float fidelity_ = 4;
    float previewTolerance_ = 0.5f;
    float outlineTolerance_ = 0.0625f;
    float sampleTolerance_ = 0.25f;
    float taperSampleTolerance_ = 0.0625f;
    float cornerThreshold_ = 0.5f;
    float smoothness_ = 0;
    std::int32_t noisePasses_ = 4;
    bool fitWidths_ = false;
    float taper_ = 0;
    float taperEndFraction_ = 0.05f;
    float taperMinScale_ = 0;
    bool postFit_ = false;
    bool postFitToPreview_ = true;
    Curve trajectory_;
    std::vector<Sample> samples_;
    std::vector<StrokeSegment> segments_;
    float minScale_ = 0;
    float maxScale_ = 0;
    float diameter_ = 1;
    float minWidth_;
    std::shared_ptr<const Paint::Brush> brush_;
    std::int32_t firstToResweep_ = 0;
};

}  // namespace shapes
