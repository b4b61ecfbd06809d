/*
 * Reads and changes components by colour space: alpha sits at index 3 in RGB and 1 in grey.
 */
#include "platform/graphics/color.h"

namespace cg {

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.components_[space_ == ColorSpace::DeviceRGB ? 3 : 1] = alpha;
    return c;
}

std::array<double, 4> Color::rgba() const {
    if (space_ == ColorSpace::DeviceRGB) return components_;
    return {components_[0], components_[0], components_[0], components_[1]};
}

}  // namespace cg
