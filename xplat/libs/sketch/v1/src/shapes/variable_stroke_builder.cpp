/*
 * Turns a stream of points and widths into the outline of a brush stroke, first as a preview and
 * then as one fitted shape. moveTo starts a stroke, and lineTo and curveTo each add a piece that
 * is swept at once; with a taper, earlier pieces near the end are swept again because the end has
 * moved. The segments, trajectory and samples grow together, one entry per accepted piece, and
 * strokePath copies the changed outlines to a figure. fitSamples ends the stroke: it smooths the
 * path and widths, sweeps a single outline and drops the pieces. Widths are held as scales,
 * meaning width divided by brush diameter.
 */
#include "xplat/libs/sketch/v1/src/shapes/variable_stroke_builder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "xplat/libs/sketch/v1/src/shapes/outline_generator.h"

namespace shapes {
namespace {

using Point = Curve::Point;

float distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Exact for straight-sided outlines, because the extremes of a polyline lie at its points.
geom::Box<float> boundsOf(const Curve& polyline) {
    geom::Box<float> box;
    for (const Point& p : polyline.points) box.add(p);
    return box;
}

}  // namespace

VariableStrokeBuilder::VariableStrokeBuilder(const geom::Box<float>& limits, float minWidth)
    : limits_(limits), minWidth_(minWidth) {}

// Call this before each stroke: it also restarts the scale range, which moveTo leaves alone, and
// fitSamples takes its tolerances from that range.
void VariableStrokeBuilder::setFittingParameters(float fidelity, float cornerThreshold, float smoothness,
                                                 int noisePasses, bool fitWidths, float taper, bool postFit,
                                                 bool postFitToPreview) {
    fidelity_ = fidelity;
    cornerThreshold_ = cornerThreshold;
    smoothness_ = smoothness;
    noisePasses_ = noisePasses;
    fitWidths_ = fitWidths;
    taper_ = taper;
    postFit_ = postFit;
    postFitToPreview_ = postFitToPreview;
    // An inverted range, so the first scale passed to noteScale sets both ends.
    minScale_ = FLT_MAX;
    maxScale_ = 1.1754944e-38f;
}

// Precondition: the brush is not null and its diameter not zero, since scales are divided by it.
// Dividing the tip width by the diameter gives tips of the same absolute width whatever the brush
// size.
void VariableStrokeBuilder::setBrush(const std::shared_ptr<const Paint::Brush>& brush) {
    brush_ = brush;
    diameter_ = brush_->diameter();
    taperMinScale_ = taperEndFraction_ * minWidth_ / diameter_;
}

// Half the stroke's width is added to the set taper: taper 10, diameter 10 and scale 0.2 give 11.
// A taper of zero must return exactly zero, because callers use that to mean switched off.
float VariableStrokeBuilder::taperLength(float scale) const {
    if (taper_ == 0) return 0;
    return taper_ + diameter_ * scale * 0.5f;
}

void VariableStrokeBuilder::noteScale(float scale) {
    minScale_ = std::min(minScale_, scale);
    maxScale_ = std::max(maxScale_, scale);
}

// Starts a new stroke and throws away the previous one. The other calls depend on it, since they
// read the last trajectory point and the first and last samples without checking that these exist.
void VariableStrokeBuilder::moveTo(const Point& point, float width, geom::Box<float>& damage,
                                   const std::shared_ptr<const Paint::Brush>& brush) {
    setBrush(brush);
    const float scale = width / diameter_;
    const float zone = taperLength(scale);
    trajectory_ = Curve();
    samples_.clear();
    segments_.clear();
    firstToResweep_ = 0;

    StrokeSegment piece;
    piece.segment.points = {point};
    piece.centre.points = {point};
    piece.index = 0;
    // A one-point piece still needs a distance, because the sweep reads one per centre point.
    piece.distances = {0};
    piece.startScale = piece.endScale = scale;
    sweepSegmentOutline(piece, 0, zone);
    damage.add(piece.bounds);
    segments_.push_back(std::move(piece));

    trajectory_.points.push_back(point);
    // This first scale also fixes the zone for the rest of the stroke, as lineTo and curveTo take
    // it from samples_.front().
    samples_.emplace_back(0.0f, scale);
    noteScale(scale);
}

// Returns false and changes nothing when the point equals the last one exactly; a piece of zero
// length would make the sweep divide by zero.
bool VariableStrokeBuilder::lineTo(const Point& point, float width, geom::Box<float>& damage) {
    const Point last = trajectory_.points.back();
    if (point == last) return false;
    StrokeSegment piece;
    piece.segment.points = {last, point};
    piece.centre = piece.segment;
    piece.distances = {0, distance(last, point)};
    addPiece(std::move(piece), width, taperLength(samples_.front().second), damage);
    return true;
}

// Keeps the cubic in segment for the final fit and flattens a copy into centre for sweeping.
// Returns false, with no change to the stroke, if the curve flattens to fewer than two points or
// is shorter than 0.001.
bool VariableStrokeBuilder::curveTo(const Point& c1, const Point& c2, const Point& p3, float width,
                                    geom::Box<float>& damage) {
    StrokeSegment piece;
    piece.segment.degree = 3;
    piece.segment.points = {trajectory_.points.back(), c1, c2, p3};
    piece.centre = piece.segment;
    piece.centre.sample(0.05f, limits_.width());
    if (piece.centre.points.size() < 2) return false;
    float total = 0;
    piece.distances.push_back(0);
    // Running length along the flattened curve, so widths are spread by distance travelled rather
    // than by point number.
    for (std::size_t i = 1; i < piece.centre.points.size(); ++i) {
        total += distance(piece.centre.points[i - 1], piece.centre.points[i]);
        piece.distances.push_back(total);
    }
    if (total < 0.001f) return false;
    addPiece(std::move(piece), width, taperLength(samples_.front().second), damage);
    return true;
}

// The common end of lineTo and curveTo: the piece has its segment, centre and distances.
void VariableStrokeBuilder::addPiece(StrokeSegment piece, float width, float zone, geom::Box<float>& damage) {
    const float len = piece.distances.back();
    const float before = samples_.back().first;
    const float after = before + len;
    const float scale = width / diameter_;
    // Comes before the new piece is stored, so the loop inside meets just the older pieces, whose
    // tapers must now be measured from the new length.
    resweepOutlines(zone, before, after, damage);

    piece.index = std::int32_t(segments_.size());
    // Read before the new sample is appended: samples_.back() is still the end of the previous
    // piece, which keeps the width continuous across the joint.
    piece.startScale = samples_.back().second;
    piece.endScale = scale;
    piece.startDistance = before;
    piece.endDistance = after;
    sweepSegmentOutline(piece, after, zone);
    damage.add(piece.bounds);
    // Must precede the move on the next line, which empties the piece.
    trajectory_.points.push_back(piece.segment.points.back());
    segments_.push_back(std::move(piece));

    samples_.emplace_back(after, scale);
    noteScale(scale);
}

// Gives each centre point a scale by its distance along the piece, applies the tapers and sweeps
// the brush shape along the result. strokeLength is the length of the whole stroke, needed to find
// how far the piece is from the end. From scale 0.2 to 0.6, a point 2.5 along a piece of length 5
// gets 0.4.
void VariableStrokeBuilder::sweepSegmentOutline(StrokeSegment& piece, float strokeLength, float zone) const {
    const std::size_t n = piece.centre.points.size();
    // A single point has length 0; dividing by 1 instead gives it the start scale.
    const float span = n < 2 ? 1.0f : piece.distances.back();
    std::vector<float> widths(n);
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = piece.startScale + (piece.endScale - piece.startScale) * piece.distances[i] / span;
    addTapers(piece.centre, widths, piece.startDistance, piece.endDistance, strokeLength, zone);
    OutlineGenerator::sweepOutline(piece.centre, brush_->shape(), widths, 1, previewTolerance_, piece.outline);
    // Adds to the box already there, so a piece that is swept again needs its bounds emptied
    // first.
    piece.bounds.add(boundsOf(piece.outline));
}

void VariableStrokeBuilder::resweepOutlines(float zone, float lengthBefore, float lengthAfter,
                                            geom::Box<float>& damage) {
    if (zone == 0) return;
    firstToResweep_ = 0;
    // Once the stroke is twice the zone long its start taper is settled: only the pieces in the new
    // end zone, and two before them, change shape.
    if (lengthBefore >= 2 * zone) {
        // Walks back from the end, so the value that remains comes from the earliest piece in the
        // zone. With zone 6, unit pieces and a new length of 21, pieces 15 to 20 qualify and the
        // result is 13. If the new piece is longer than the zone none qualifies, and the index
        // stays 0 so that the old end taper is removed everywhere.
        for (auto it = segments_.rbegin(); it != segments_.rend() && it->endDistance >= lengthAfter - zone; ++it)
            firstToResweep_ = std::max(it->index - 2, 0);
    }
    for (std::size_t i = std::size_t(firstToResweep_); i < segments_.size(); ++i) {
        StrokeSegment& piece = segments_[i];
        piece.bounds = geom::Box<float>();
        sweepSegmentOutline(piece, lengthAfter, zone);
        damage.add(piece.bounds);
    }
}

// Expects a figure that already holds one curve per earlier piece, and one call after each piece
// added. Without a taper a second call for the same piece would append its outline twice.
void VariableStrokeBuilder::strokePath(Figure& figure) const {
    if (segments_.empty()) return;
    if (taper_ > 0) {
        Path& path = figure.mutablePath();
        // Cuts off the outlines that resweepOutlines replaced; the loop puts the new ones back in
        // the same order, so curve k stays the outline of piece k.
        path.resize(std::size_t(firstToResweep_));
        for (std::size_t i = std::size_t(firstToResweep_); i + 1 < segments_.size(); ++i)
            figure.append(segments_[i].outline);
    }
    figure.append(segments_.back().outline);
}

// Previews the stroke as if the tail points had been added, without changing the builder. The
// caller gets the index of the first stored piece to replace; outlines holds the replacements from
// there on, followed by the tail's own pieces.
std::size_t VariableStrokeBuilder::provisionalEnd(const std::vector<std::pair<Point, float>>& tail,
                                                  std::vector<Curve>& outlines, geom::Box<float>& damage) const {
    outlines.clear();
    if (segments_.empty() || samples_.empty()) return segments_.size();
    const float before = samples_.back().first;
    float after = before;
    Point end = trajectory_.points.back();
    // The full length is needed before anything is swept, because each taper is measured from the
    // final end.
    for (const auto& step : tail) {
        after += distance(end, step.first);
        end = step.first;
    }
    // A tail that adds no length changes nothing, so the result says that no stored piece is
    // replaced. Written this way round, the test also stops on a length that is not a number.
    if (!(after > before)) return segments_.size();

    const float zone = taperLength(samples_.front().second);
    std::size_t first = segments_.size();
    if (zone != 0) {
        // Every piece that was tapered towards the old end, and two before them; all of them while the
        // start taper may still change.
        first = 0;
        // Measured from the old length, unlike resweepOutlines: the stored outlines still narrow
        // towards the old end and have to be widened again. With zone 6 and length 20, pieces
        // ending at 14 or later qualify.
        if (before >= 2 * zone) {
            for (auto it = segments_.rbegin(); it != segments_.rend() && it->endDistance >= before - zone; ++it)
                first = std::size_t(std::max(it->index - 2, 0));
        }
        for (std::size_t i = first; i < segments_.size(); ++i) {
            // Works on a copy, so the stored piece keeps the outline that belongs to the real end.
            StrokeSegment piece = segments_[i];
            piece.bounds = geom::Box<float>();
            sweepSegmentOutline(piece, after, zone);
            damage.add(piece.bounds);
            outlines.push_back(std::move(piece.outline));
        }
    }
    end = trajectory_.points.back();
    float scale = samples_.back().second;
    float length = before;
    for (const auto& [point, width] : tail) {
        // A repeated point would give a piece of length 0 and a division by zero in the sweep.
        if (point == end) continue;
        StrokeSegment piece;
        piece.segment.points = {end, point};
        piece.centre = piece.segment;
        const float step = distance(end, point);
        piece.distances = {0, step};
        piece.startScale = scale;
        piece.endScale = width / diameter_;
        piece.startDistance = length;
        piece.endDistance = length + step;
        sweepSegmentOutline(piece, after, zone);
        damage.add(piece.bounds);
        outlines.push_back(std::move(piece.outline));
        // Carries the point, scale and distance over, so the next tail piece joins this one
        // without a step in width.
        end = point;
        scale = piece.endScale;
        length += step;
    }
    return first;
}

// Narrows the scales near both ends of the stroke, for the part of it that centre covers. zone
// merely switches the tapers on or off; the lengths come from the scales at the piece's own ends.
// The start is handled first and marks its points, so the end pass cannot taper them again.
void VariableStrokeBuilder::addTapers(const Curve& centre, std::vector<float>& widths, float startDistance,
                                      float endDistance, float strokeLength, float zone) const {
    if (zone == 0 || widths.empty()) return;
    const std::vector<Point>& points = centre.points;
    const std::size_t n = std::min(points.size(), widths.size());
    if (n == 0) return;
    const float half = strokeLength / 2;
    std::vector<bool> done(n, false);

    // r: how much of the taper fits when the stroke is shorter than two tapers; once a point beyond
    // the taper is met the whole taper fits from there on.
    auto tapered = [&](float w, float h, float length, float& r) {
        if (h > length) r = 1;
        const double m = std::min(h / length, 1.0f);
        double factor;
        // On a stroke shorter than two tapers the first factor lowers the peak and the second
        // stretches the rise to end at the middle. With half 5 and length 15, r is 1/3; at h = 5,
        // m equals r, the second factor is 1 and the first about 0.51.
        if (0 < r && r < 1 && m <= r)
            factor = (1 - std::pow(1 - double(r), 1.75)) * (1 - std::pow(1 - m / r, 1.75));
        else
            factor = 1 - std::pow(1 - m, 1.75);
        // Factor 0 gives the tip scale and factor 1 leaves w as it was.
        return float(taperMinScale_ + (w - taperMinScale_) * factor);
    };

    {
        const float length = taperLength(widths[0]);
        float r = half / length;
        // Distance from the start of the whole stroke, not of this piece, so neighbouring pieces
        // agree where they meet.
        float h = startDistance;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) h += distance(points[i - 1], points[i]);
            // Stops at the end of the taper or at the middle of the stroke, whichever comes first;
            // beyond the middle the end taper takes over.
            if (h > length || h > half) break;
            widths[i] = tapered(widths[i], h, length, r);
            done[i] = true;
        }
    }
    {
        const float length = taperLength(widths[n - 1]);
        float r = half / length;
        // Distance from this piece's last point to the end of the stroke; it grows as the loop
        // walks backwards.
        float h = strokeLength - endDistance;
        for (std::size_t i = n; i-- > 0;) {
            if (i + 1 < n) h += distance(points[i + 1], points[i]);
            if (done[i]) break;
            widths[i] = tapered(widths[i], h, length, r);
            // Tested after the width is set. For a point beyond the taper that does no harm: m is
            // capped at 1, so the factor is 1 and the width is unchanged.
            if (h > length || h > half) break;
        }
    }
}

// Fills widths with one scale per trajectory point, interpolated from the samples by distance, and
// returns the trajectory's length. This is needed because fitting changes the number and position
// of the points. No scale goes below minWidth_ / diameter_, for example 0.5 / 10 = 0.05.
float VariableStrokeBuilder::resampleWidths(std::vector<float>& widths) const {
    const float floor = minWidth_ / diameter_;
    auto pushWidth = [&](float scale) { widths.push_back(std::max(scale, floor)); };
    widths.clear();
    const std::vector<Point>& points = trajectory_.points;
    if (points.empty() || samples_.empty()) return 0;
    float a = 0;
    std::size_t j = 0;
    pushWidth(samples_.front().second);
    for (std::size_t i = 1; i < points.size(); ++i) {
        a += distance(points[i - 1], points[i]);
        while (j < samples_.size() && samples_[j].first < a) ++j;
        // A refitted trajectory can be longer than the one the samples were measured on; points
        // past the last sample keep its scale.
        if (j == samples_.size()) {
            pushWidth(samples_.back().second);
        } else if (j == 0) {
            pushWidth(samples_.front().second);
        } else {
            const Sample& lo = samples_[j - 1];
            const Sample& hi = samples_[j];
            // Here lo.first < a <= hi.first, so the divisor is positive. Between 0.6 at distance 5
            // and 0.4 at 11, a point at 8 gets 0.5.
            const float t = (a - lo.first) / (hi.first - lo.first);
            pushWidth(lo.second + (hi.second - lo.second) * t);
        }
    }
    return a;
}

// Smooths the sample scales by drawing them as a graph, fitting a cubic to it and reading the
// heights back. The graph runs along the sample number times 10, not distance, and heights are
// also times 10, so the results are divided by 10. Distances stay untouched.
void VariableStrokeBuilder::fitWidthsToBezier() {
    Curve graph;
    bool allEqual = true;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        graph.points.push_back(Point(10.0 * double(i), 10.0 * samples_[i].second));
        if (samples_[i].second != samples_.front().second) allEqual = false;
    }
    // Equal scales have nothing to smooth.
    if (allEqual) return;
    graph.fitCubic(4, -1, 0, 2);
    graph.sample(2, 5);
    const std::vector<Point>& line = graph.points;
    if (line.empty()) return;
    samples_[0].second = line[0][1] / 10;
    std::size_t k = 0;
    for (std::size_t i = 1; i < samples_.size(); ++i) {
        const float x = 10.0f * float(i);
        // Makes k at least 1, so line[k - 1] below exists. It is not reset between samples, as
        // their x values only grow.
        ++k;
        while (k < line.size() && line[k][0] < x) ++k;
        if (k >= line.size()) return;  // the rest keep their scales
        const Point& lo = line[k - 1];
        const Point& hi = line[k];
        const float dx = hi[0] - lo[0];
        // Two points at the same x would divide by zero, so the later height is used as it stands.
        const float y = dx > 0 ? lo[1] + (hi[1] - lo[1]) * (x - lo[0]) / dx : hi[1];
        samples_[i].second = y / 10;
    }
}

// Replaces the figure's preview curves with a single outline. The order matters: the trajectory is
// rebuilt from the pieces before they are dropped, the samples are smoothed before they are
// resampled, and widths are taken after the trajectory has its final points.
void VariableStrokeBuilder::fitSamples(Figure& figure, float scale) {
    const float meanScale = (minScale_ + maxScale_) / 2;
    // Rebuilds the path from the pieces as drawn. Otherwise the trajectory holds just their end
    // points, and the bends inside curveTo pieces are not used.
    if (postFitToPreview_ && !segments_.empty()) {
        Curve chain;
        chain.degree = 3;
        for (const StrokeSegment& piece : segments_) {
            const std::vector<Point>& p = piece.segment.points;
            // Straight pieces are written as cubics to suit the chain. The starting dot gives the
            // first point, and a line then adds its start, its end and its end again as two
            // controls and an end point. A dot at 0 and a line to 50 give 0, 0, 50, 50.
            if (piece.segment.degree == 1) {
                if (p.empty()) continue;
                chain.points.push_back(p[0]);
                if (p.size() == 2) {
                    chain.points.push_back(p[1]);
                    chain.points.push_back(p[1]);
                }
            } else {
                // The first point is left out because the chain already ends there.
                chain.points.insert(chain.points.end(), p.begin() + 1, p.end());
            }
        }
        OutlineGenerator::sampleCurve(chain, sampleTolerance_, meanScale);
        chain.degree = 1;
        trajectory_ = std::move(chain);
    }
    segments_.clear();
    // Without a trajectory the figure's path is left as it was.
    if (trajectory_.points.empty()) return;
    // The figure's brush can differ from the one given to moveTo, so the diameter and tip scale
    // are set again before they are used below.
    setBrush(figure.paint().brush);

    if (fitWidths_ && trajectory_.points.size() >= 3) fitWidthsToBezier();
    if (postFit_ && trajectory_.points.size() >= 3) {
        // The fitted cubics are flattened again straight away, because the sweep needs a width for
        // each point. A tapered stroke has its own sampling tolerance.
        trajectory_.fitCubic(scale * fidelity_, cornerThreshold_, smoothness_, noisePasses_);
        OutlineGenerator::sampleCurve(trajectory_, taper_ != 0 ? taperSampleTolerance_ : sampleTolerance_,
                                      meanScale);
    }

    std::vector<float> widths;
    const float total = resampleWidths(widths);
    // taper_ serves here as the on/off value, since addTapers works out the lengths itself. A
    // single width is left alone, so a dot keeps its size.
    if (widths.size() >= 2) addTapers(trajectory_, widths, 0, total, total, taper_);

    Path& path = figure.mutablePath();
    path.clear();
    path.push_back(Curve());
    // The tolerance grows with the stroke's mean width, but slowly: diameter 10 and mean scale 0.4
    // give log(1.5), about 0.41 of outlineTolerance_. Adding 1 keeps the logarithm above zero for
    // thin strokes.
    const float tolerance = outlineTolerance_ * std::log(diameter_ * meanScale * 0.125f + 1);
    OutlineGenerator::sweepOutline(trajectory_, brush_->shape(), widths, 3, tolerance, path.back());
}

}  // namespace shapes
