/*
 * Finds which outlines of a fill matter within a box and builds a smaller fill from them. The
 * constructor precomputes boxes per outline, `reaching` tests them from coarse to fine, and `part`
 * copies the chosen outlines. The fill is held by reference and matched by index, so it must
 * outlive this object with its path unchanged.
 */
#include "xplat/libs/sketch/v1/src/operators/fill_outlines.h"

namespace operators {

namespace {

using Box = geom::Box<float>;

bool meet(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

Box boxOf(const shapes::Curve::Point* p, std::size_t n) {
    Box box;
    for (std::size_t i = 0; i < n; ++i) box.add(p[i]);
    return box;
}

// A cubic segment lies inside the box of its control points.
std::vector<Box> segmentBoxes(const shapes::Curve& curve) {
    const std::size_t n = curve.points.size();
    const std::size_t step = curve.degree == 1 ? 1 : curve.degree == 3 ? 3 : 0;
    // Seven cubic points pass, as 6 % 3 is 0; six do not. The earlier tests also keep a zero step
    // from the modulo and zero points from wrapping n - 1.
    if (step == 0 || n < step + 1 || (n - 1) % step != 0) return {};
    std::vector<Box> boxes;
    // Neighbouring segments share an end point: each box takes step + 1 points, but the index
    // moves by step.
    for (std::size_t i = 0; i + step < n; i += step) boxes.push_back(boxOf(&curve.points[i], step + 1));
    Box closing;
    closing.add(curve.points.back());
    closing.add(curve.points.front());
    boxes.push_back(closing);
    return boxes;
}

}  // namespace

FillOutlines::FillOutlines(const shapes::Figure& fill) : fill_(fill) {
    boxes_.reserve(fill.path().size());
    segments_.reserve(fill.path().size());
    for (const shapes::Curve& curve : fill.path()) {
        boxes_.push_back(boxOf(curve.points.data(), curve.points.size()));
        segments_.push_back(segmentBoxes(curve));
    }
}

std::vector<int> FillOutlines::reaching(const Box& box) const {
    std::vector<int> out;
    const shapes::Curve::Point centre((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i].isEmpty() || !meet(boxes_[i], box)) continue;
        bool crosses = segments_[i].empty();
        for (const Box& s : segments_[i])
            if (meet(s, box)) {
                crosses = true;
                break;
            }
        // Reached without a crossing, the winding number is the same all over the box, so its
        // centre is enough. A square from 0 to 100 around a box from 40 to 60 is kept this way.
        if (crosses || fill_.path()[i].windingNumber(centre) != 0) out.push_back(int(i));
    }
    return out;
}

// Indices must come from this fill, as `reaching` returns them; they are not range-checked.
shapes::Figure FillOutlines::part(const std::vector<int>& outlines) const {
    shapes::Figure figure;
    figure.mutablePaint() = fill_.paint();
    for (int i : outlines) figure.mutablePath().push_back(fill_.path()[std::size_t(i)]);
    return figure;
}

}  // namespace operators
