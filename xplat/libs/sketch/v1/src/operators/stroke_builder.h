#pragma once
// The operator behind every brush and eraser stroke. Samples pass an optional input filter and an
// interpolator into the variable-width outline builder, which keeps a preview figure (the target
// group's last child) up to date with exact damage boxes. Smoothing trails the pen by a sample or
// two, so the preview ends in a provisional tail straight out to the newest sample, replaced as
// smoothing catches up; the committed stroke never sees it. At the end the outline is fitted and
// committed: a brush stroke becomes filled figures in the group, an eraser stroke is cut out of every
// figure of the group. One builder serves every stroke; it is reconfigured before each.

#include <cstddef>
#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/inputfilters/filtered_point_stream.h"
#include "xplat/libs/sketch/v1/src/operators/point_sample_interpolator.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"
#include "xplat/libs/sketch/v1/src/shapes/variable_stroke_builder.h"

namespace operators {

class StrokeBuilder : public PointSampleInterpolator::OutputReceiver {
public:
    // Every input sample is clamped to these limits.
    static constexpr float kMinWidth = 0.5f;
    static constexpr float kMaxWidth = 512.0f;
    static constexpr float kCoordinateLimit = 31744.0f;

    StrokeBuilder();
    ~StrokeBuilder() override;
    StrokeBuilder(const StrokeBuilder&) = delete;
    StrokeBuilder& operator=(const StrokeBuilder&) = delete;

    // Configuration, before a stroke.
    void setInterpolator(int type);
    // Takes ownership; null removes the filter.
    void setFilteredPointStream(inputfilters::FilteredPointStream* filter);
    void setFittingParameters(float fidelity, float cornerThreshold, float smoothness, int noisePasses,
                              bool fitWidths, float taper, bool postFit, bool postFitToPreview);

    // A stroke, on the target group (the layer) that every call is given.
    void beginBrush(graphics::Group& group, const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour,
                    float width, const geom::Vector<2, float>& scale, float angle);
    void beginEraser(graphics::Group& group, const geom::Vector<2, float>& point, float width);
    void addSample(graphics::Group& group, const geom::Vector<2, float>& point, float width);
    void finishSamples(graphics::Group& group, bool extendToLast);
    // Fits and commits the stroke; returns the number of figures added or changed (0: nothing).
    // `scale` is the input scale, which multiplies the fitting tolerance.
    int endStroke(graphics::Group& group, float scale);
    void cancelStroke(graphics::Group& group);

    // 2 for an eraser stroke, 1 for a brush stroke.
    int type() const { return paint_.eraser ? 2 : 1; }
    const shapes::Paint& paint() const { return paint_; }

    // Receiver of the interpolator.
    void moveTo(const PointSample& sample) override;
    void lineTo(const PointSample& sample) override;
    void curveTo(const PointSample& sample, const geom::Vector<2, float>* points) override;

private:
    void startSamples(graphics::Group& group, const geom::Vector<2, float>& point, float width);
    // The group's last child when it is a figure graphic, else null.
    static graphics::FigureGraphic* lastFigureGraphic(graphics::Group& group);
    int commitBrush(graphics::Group& group, const shapes::Figure& fitted);
    int commitEraser(graphics::Group& group, const shapes::Figure& fitted);
    // The provisional tail on `graphic`, the stroke's preview: shown after each sample, taken off
    // (the smoothed outline restored) before the outline grows.
    void showTail(graphics::FigureGraphic& graphic);
    void dropTail(graphics::FigureGraphic& graphic);

    PointSampleInterpolator interpolator_;
    shapes::VariableStrokeBuilder outline_;
    graphics::FigureGraphic* figureGraphic_ = nullptr;
    shapes::Paint paint_;
    std::unique_ptr<inputfilters::FilteredPointStream> filter_;
    bool inProgress_ = false;
    PointSample last_;
    // While a tail is shown the preview's path holds the outline's pieces before tailFrom_, then
    // tailCount_ provisional outlines whose area, with the pieces they stand in for, is tailBounds_.
    bool tailShown_ = false;
    std::size_t tailFrom_ = 0;
    std::size_t tailCount_ = 0;
    geom::Box<float> tailBounds_;
    std::vector<shapes::Curve> tailOutlines_;
};

}  // namespace operators
