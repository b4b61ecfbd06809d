#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/figure_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/path.h"
#include "xplat/libs/sketch/v1/src/shapes/send_figures.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace operators {
namespace {

// NaN, which no comparison orders, is taken as the lower limit.
float clamp(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

float clampWidth(float width) { return clamp(width, StrokeBuilder::kMinWidth, StrokeBuilder::kMaxWidth); }

geom::Vector<2, float> clampPoint(const geom::Vector<2, float>& p) {
    return {clamp(p[0], -StrokeBuilder::kCoordinateLimit, StrokeBuilder::kCoordinateLimit),
            clamp(p[1], -StrokeBuilder::kCoordinateLimit, StrokeBuilder::kCoordinateLimit)};
}

}  // namespace

StrokeBuilder::StrokeBuilder()
    : interpolator_(PointSampleInterpolator::Linear, *this), outline_(shapes::kCoordinateLimits(), kMinWidth) {}

StrokeBuilder::~StrokeBuilder() = default;

void StrokeBuilder::setInterpolator(int type) {
    PointSampleInterpolator fresh(type, *this);
    interpolator_.swap(fresh);
}

void StrokeBuilder::setFilteredPointStream(inputfilters::FilteredPointStream* filter) {
    if (filter == filter_.get()) return;
    filter_.reset(filter);
}

void StrokeBuilder::setFittingParameters(float fidelity, float cornerThreshold, float smoothness, int noisePasses,
                                         bool fitWidths, float taper, bool postFit, bool postFitToPreview) {
    outline_.setFittingParameters(fidelity, cornerThreshold, smoothness, noisePasses, fitWidths, taper, postFit,
                                  postFitToPreview);
}

graphics::FigureGraphic* StrokeBuilder::lastFigureGraphic(graphics::Group& group) {
    if (group.numChildren() == 0) return nullptr;
    return dynamic_cast<graphics::FigureGraphic*>(group.getLastChild());
}

void StrokeBuilder::beginBrush(graphics::Group& group, const geom::Vector<2, float>& point,
                               const geom::Vector<4, float>& colour, float width, const geom::Vector<2, float>& scale,
                               float angle) {
    paint_.makeStroke(colour, scale, angle);
    // The outline built from the nib is what gets filled.
    paint_.fill = true;
    startSamples(group, point, width);
}

void StrokeBuilder::beginEraser(graphics::Group& group, const geom::Vector<2, float>& point, float width) {
    paint_.makeEraser(1.0f);
    startSamples(group, point, width);
}

void StrokeBuilder::startSamples(graphics::Group& group, const geom::Vector<2, float>& point, float width) {
    width = clampWidth(width);
    paint_.width = width;
    std::shared_ptr<graphics::FigureGraphic> preview = graphics::FigureGraphic::create(group.collective());
    group.addChild(*preview);
    const geom::Vector<2, float> p = clampPoint(point);
    figureGraphic_ = lastFigureGraphic(group);
    last_ = {p, width};
    inProgress_ = true;
    tailShown_ = false;
    if (filter_) {
        filter_->begin(p, width, 0);
        interpolator_.begin({filter_->value(), filter_->r()});
    } else {
        interpolator_.begin(last_);
    }
}

void StrokeBuilder::addSample(graphics::Group& group, const geom::Vector<2, float>& point, float width) {
    const geom::Vector<2, float> p = clampPoint(point);
    width = clampWidth(width);
    if (!figureGraphic_) return;  // no stroke under way
    graphics::FigureGraphic* graphic = lastFigureGraphic(group);
    if (!graphic) return;
    figureGraphic_ = graphic;
    dropTail(*graphic);
    last_ = {p, width};
    if (filter_) {
        if (filter_->addPoint(p, width, 0)) interpolator_.addSample({filter_->value(), filter_->r()});
    } else {
        interpolator_.addSample(last_);
    }
    if (inProgress_) showTail(*figureGraphic_);
}

void StrokeBuilder::finishSamples(graphics::Group& group, bool extendToLast) {
    if (!inProgress_) return;
    inProgress_ = false;
    if (!figureGraphic_) return;
    graphics::FigureGraphic* graphic = lastFigureGraphic(group);
    if (!graphic) return;
    figureGraphic_ = graphic;
    dropTail(*graphic);
    if (extendToLast && filter_) {
        while (filter_->end(last_.point, last_.width, 0)) interpolator_.addSample({filter_->value(), filter_->r()});
    }
    interpolator_.end();
}

int StrokeBuilder::endStroke(graphics::Group& group, float scale) {
    // Once a stroke is committed or cancelled the layer's last figure belongs to an earlier stroke,
    // which must not be refitted from this one's samples.
    if (!figureGraphic_ || !lastFigureGraphic(group)) return 0;
    finishSamples(group, false);
    graphics::FigureGraphic* graphic = lastFigureGraphic(group);
    if (!graphic) return 0;
    figureGraphic_ = nullptr;
    shapes::Figure& figure = graphic->mutableFigure();
    outline_.fitSamples(figure, scale);
    if (!filter_) figure.expand();
    // A copy: committing rewrites the graphic that holds the figure.
    const shapes::Figure fitted = figure;
    return fitted.paint().eraser ? commitEraser(group, fitted) : commitBrush(group, fitted);
}

int StrokeBuilder::commitBrush(graphics::Group& group, const shapes::Figure& fitted) {
    // The regions are gathered first: when the planar map fails they are not the stroke's area,
    // and the fitted outline is kept as one figure instead. A fitted outline is at least half a
    // unit wide, so no regions at all can only mean the map lost it: that keeps the outline too.
    // Either way the stroke never silently vanishes.
    std::vector<shapes::Figure> regions;
    shapes::Figure::VectorOutputVisitor collected(regions, regions.end(), 0, 0, 0);
    if (!fitted.flatten(collected) || regions.empty()) regions.assign(1, fitted);
    graphics::FigureOutputVisitor output(group, group.end() - 1, 1, 0, 0);
    shapes::sendFigures(regions, output);
    return output.outputSize();
}

int StrokeBuilder::commitEraser(graphics::Group& group, const shapes::Figure& fitted) {
    const shapes::FigureEraser eraser(fitted);
    group.removeLastChild();
    // The figures from the last child to the first, cut all at once (each on its own map, so on
    // several threads); then the pieces of each cut figure take its place, in the same walk.
    std::vector<shapes::Figure> targets;
    for (graphics::Group::generic_iterator position = group.end(); position != group.begin();) {
        --position;
        if (auto* graphic = dynamic_cast<graphics::FigureGraphic*>(position.shared().get()))
            targets.push_back(graphic->figure());
    }
    std::vector<shapes::ErasedFigure> erased = shapes::eraseEach(eraser, targets, shapes::eraserThreads());
    // A figure the eraser reached but could not cut would stay whole while the stroke reads as
    // having touched nothing: the stroke fails instead, with every figure as it was.
    for (const shapes::ErasedFigure& result : erased) {
        if (result.failed) throw std::runtime_error("The eraser could not cut the drawing.");
    }
    int count = 0;
    std::size_t next = 0;
    graphics::Group::generic_iterator position = group.end();
    while (position != group.begin()) {
        --position;
        if (!dynamic_cast<graphics::FigureGraphic*>(position.shared().get())) continue;
        graphics::FigureOutputVisitor output(group, position, 1, 0, 0);
        shapes::ErasedFigure& result = erased[next++];
        if (result.hit) shapes::sendFigures(result.remaining, output);
        // The walk goes on before the pieces.
        position = output.begin();
        count += 1 - output.inputSize() + output.outputSize();
    }
    return count;
}

void StrokeBuilder::showTail(graphics::FigureGraphic& graphic) {
    std::vector<std::pair<shapes::VariableStrokeBuilder::Point, float>> tail;
    if (const PointSample* pending = interpolator_.pending()) tail.emplace_back(pending->point, pending->width);
    tail.emplace_back(last_.point, last_.width);
    geom::Box<float> damage;
    const std::size_t from = outline_.provisionalEnd(tail, tailOutlines_, damage);
    const std::vector<shapes::StrokeSegment>& pieces = outline_.segments();
    if (tailOutlines_.empty() || graphic.figure().path().size() != pieces.size()) return;
    for (std::size_t i = from; i < pieces.size(); ++i) damage.add(pieces[i].bounds);
    shapes::Figure& figure = graphic.mutableFigure(damage);
    figure.mutablePath().resize(from);
    for (const shapes::Curve& outline : tailOutlines_) figure.append(outline);
    tailShown_ = true;
    tailFrom_ = from;
    tailCount_ = tailOutlines_.size();
    tailBounds_ = damage;
}

void StrokeBuilder::dropTail(graphics::FigureGraphic& graphic) {
    if (!tailShown_) return;
    tailShown_ = false;
    // A path of another length is not the preview the tail was put on.
    if (graphic.figure().path().size() != tailFrom_ + tailCount_) return;
    const std::vector<shapes::StrokeSegment>& pieces = outline_.segments();
    shapes::Figure& figure = graphic.mutableFigure(tailBounds_);
    figure.mutablePath().resize(tailFrom_);
    for (std::size_t i = tailFrom_; i < pieces.size(); ++i) figure.append(pieces[i].outline);
}

void StrokeBuilder::cancelStroke(graphics::Group& group) {
    // Only the stroke's own preview may go, never an earlier stroke's figure.
    if (!figureGraphic_ || !lastFigureGraphic(group)) return;
    interpolator_.cancel();
    group.removeLastChild();
    figureGraphic_ = nullptr;
    inProgress_ = false;
    tailShown_ = false;
}

void StrokeBuilder::moveTo(const PointSample& sample) {
    geom::Box<float> damage;
    outline_.moveTo(sample.point, sample.width, damage, paint_.brush);
    shapes::Figure& figure = figureGraphic_->mutableFigure(damage);
    figure.mutablePath().clear();
    figure.mutablePaint() = paint_;
    outline_.strokePath(figure);
}

void StrokeBuilder::lineTo(const PointSample& sample) {
    geom::Box<float> damage;
    const bool added = outline_.lineTo(sample.point, sample.width, damage);
    shapes::Figure& figure = figureGraphic_->mutableFigure(damage);
    if (added) outline_.strokePath(figure);
}

void StrokeBuilder::curveTo(const PointSample& sample, const geom::Vector<2, float>* points) {
    geom::Box<float> damage;
    const bool added = outline_.curveTo(points[1], points[2], points[3], sample.width, damage);
    shapes::Figure& figure = figureGraphic_->mutableFigure(damage);
    if (added) outline_.strokePath(figure);
}

}  // namespace operators
