/*
 * Offsets a figure in place: each curve goes to the offsetter as a run of x, y pairs, the path is
 * emptied, and the new outlines come back into the same figure through FigureOffsetData. There
 * moveto starts a curve, and lineto and curveto extend the last one.
 */
#include "xplat/libs/sketch/v1/src/shapes/figure_offset.h"

#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"

namespace shapes {

void Figure::offset(float d) { FigureOffset(*this).offsetFigure(d, 0); }

void FigureOffset::offsetFigure(float offset1, float offset2) {
    FigureOffsetData consumer(figure_);
    const geom::Box<float> box = figure_.looseBounds();
    // A figure of many outlines, such as a fill with holes, has them offset on the cutting threads.
    offsetpath::IOffsetGeometry offsetter(
        consumer, offset1, offset2, box.x0, box.x1, box.y0, box.y1,
        [](std::size_t count, const std::function<void(std::size_t)>& job) { runJobs(count, eraserThreads(), job); });
    std::vector<float> coordinates;
    for (const Curve& curve : figure_.path()) {
        coordinates.clear();
        coordinates.reserve(curve.points.size() * 2);
        for (const Curve::Point& p : curve.points) {
            coordinates.push_back(p[0]);
            coordinates.push_back(p[1]);
        }
        const float* begin = coordinates.data();
        const float* end = begin + coordinates.size();
        if (curve.degree == 1) offsetter.enterCurve1(begin, end);
        else offsetter.enterCurve3(begin, end);
    }
    // Emptied only after the loop above has read every curve, and before finish(), so that
    // delivered outlines do not land behind the old ones.
    Path& path = figure_.mutablePath();
    while (!path.empty()) path.pop_back();
    offsetter.finish();
}

void FigureOffsetData::moveto(float x, float y) {
    Curve curve;
    curve.degree = 3;
    curve.points.push_back(Curve::Point(x, y));
    figure_.mutablePath().push_back(std::move(curve));
}

void FigureOffsetData::lineto(float x, float y) {
    // Needs an earlier moveto, since back() on an empty path is undefined.
    std::vector<Curve::Point>& points = figure_.mutablePath().back().points;
    const Curve::Point start = points.back();
    // Three points per segment keep the cubic layout of 3k + 1 points: a line from (0, 0) to (4,
    // 0) adds (0, 0), (4, 0), (4, 0).
    points.push_back(start);
    points.push_back(Curve::Point(x, y));
    points.push_back(Curve::Point(x, y));
}

void FigureOffsetData::curveto(float x1, float y1, float x2, float y2, float x3, float y3) {
    std::vector<Curve::Point>& points = figure_.mutablePath().back().points;
    points.push_back(Curve::Point(x1, y1));
    points.push_back(Curve::Point(x2, y2));
    points.push_back(Curve::Point(x3, y3));
}

}  // namespace shapes
