#pragma once
// The pixels a layer drew: premultiplied ARGB words, rows top to bottom, at the layer's contents scale.

#include <cstdint>
#include <vector>

#include "platform/quartz/layer.h"

namespace ca {

struct Layer::Backing {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    double scale = 1;
    cg::Rect bounds;  // the bounds the pixels cover
};

}  // namespace ca
