#pragma once
// The closed outlines of a fill, and the part of the fill that can reach a given box. An outline whose
// own line keeps out of the box winds the same number of times round every point of the box: when
// that number is 0 it adds nothing there. So within a box the other outlines wind exactly as the
// whole fill does: cutting a figure inside the box needs no more of the fill, and a figure whose box
// no outline reaches lies clear of the fill.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace operators {

class FillOutlines {
public:
    explicit FillOutlines(const shapes::Figure& fill);

    // The indices, ascending, of the outlines whose line meets `box` (as far as the boxes of its
    // segments tell; touching counts) or that wind round it.
    std::vector<int> reaching(const geom::Box<float>& box) const;
    // The fill with only the outlines listed, in their order, and the fill's paint.
    shapes::Figure part(const std::vector<int>& outlines) const;

private:
    const shapes::Figure& fill_;
    // Per outline, the box of its points and the boxes of its segments, the closing line included;
    // no segments where the points make no whole segments, so that such an outline is always kept.
    std::vector<geom::Box<float>> boxes_;
    std::vector<std::vector<geom::Box<float>>> segments_;
};

}  // namespace operators
