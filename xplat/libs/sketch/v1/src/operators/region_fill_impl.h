#pragma once
// The strategies behind the paint bucket.

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"

namespace operators {

class RegionFill::Impl {
public:
    class Exact;
};

class RegionFill::Impl::Exact {
public:
    // A cheap first guess of the area under `point`: the group is rendered without antialiasing into
    // a `window` x `window` raster at `scale` pixels per drawing unit centred on the point, the pixel
    // under the point is flood-filled, and the filled pixels' bounds, grown by 2 pixels, come back in
    // drawing units. An area reaching the raster's edge is clipped to the raster. A window below one
    // pixel leaves `box` alone.
    static void estimateBounds(const graphics::Group& group, const geom::Vector<2, float>& point, float window,
                               float scale, geom::Box<float>& box);
};

}  // namespace operators
