/*
 * Forwards each call to the strategy setup picked, does nothing without one, and clears partial
 * results when prepare throws.
 */
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"

namespace operators {

// Defined here, where Impl is complete: the unique_ptr member cannot delete an incomplete type.
RegionFill::RegionFill() = default;
RegionFill::~RegionFill() = default;

void RegionFill::setup(graphics::Group& group, const geom::Vector<2, float>& point) {
    // Emptied first: if createFiller throws, no strategy for an earlier point is left for generate
    // to apply.
    strategy_.reset();
    strategy_ = Impl::createFiller(group, point);
}

void RegionFill::prepare(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour, float tolerance,
                         float window, float scale, Progress& progress) {
    if (!strategy_) return;
    try {
        strategy_->prepare(point, colour, tolerance, window, scale, progress);
    } catch (...) {
        // Half-made results would cut some figures and not others, or fill without cutting.
        strategy_->discardResults();
        throw;
    }
}

int RegionFill::generate(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour) {
    return strategy_ ? strategy_->generate(point, colour) : 0;
}

}  // namespace operators
