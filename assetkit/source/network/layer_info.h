#pragma once
// The layers of a layered file, read from its metadata's "layer" tree: the leaf layers depth first in
// the order of the metadata, each with the indices of the sections around it.

#include <cstdint>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/item.h"

namespace assetra::mui::cloud {

struct LayerInfo {
    std::string name;
    std::string type;
    std::uint32_t index = 0;
    // False for every layer inside a hidden section.
    bool visible = true;
    bool editable = true;
    // The layer's own index, then those of the sections around it, innermost first.
    std::vector<unsigned long> path;
};

// The leaf layers of the map's "layer" object; empty when there is no usable "layerstree".
std::vector<LayerInfo> ReadLayerInfoList(const nimbo::Metadata& metadata);

}  // namespace assetra::mui::cloud
