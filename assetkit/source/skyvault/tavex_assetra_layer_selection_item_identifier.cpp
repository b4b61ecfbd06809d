/*
 * Reads one layer's details through its position in the asset's layer-info list, looked up anew on
 * every call, and turns chosen layer indices into rendition layer numbers.
 */
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_item_identifier.h"
#include <algorithm>

namespace cloud = assetra::mui::cloud;

// Null without an asset or when the position is outside 0 to size - 1; the getters then answer an
// empty name, index 0 and not visible.
const cloud::LayerInfo* TavexAssetraLayerSelectionItemIdentifier::entry() const {
    if (!asset || collectionIndex < 0) return nullptr;
    const auto& list = asset->GetLayerInfoList();
    return static_cast<std::size_t>(collectionIndex) < list.size() ? &list[collectionIndex] : nullptr;
}

std::string TavexAssetraLayerSelectionItemIdentifier::getName() const {
    const auto* layer = entry();
    return layer ? layer->name : std::string();
}

std::uint32_t TavexAssetraLayerSelectionItemIdentifier::getLayerIndex() const {
    const auto* layer = entry();
    return layer ? layer->index : 0;
}

bool TavexAssetraLayerSelectionItemIdentifier::getIsVisible() const {
    const auto* layer = entry();
    return layer && layer->visible;
}

namespace assetra::mui {

std::vector<unsigned> GetRenditionLayerListForAsset(const std::shared_ptr<cloud::Item>& item,
                                                    const std::vector<unsigned>& layerIndices) {
    std::vector<unsigned> rendition;
    const auto asset = cloud::CastToAsset(item);
    if (!asset || !asset->HasLayerInfoList()) return rendition;
    const auto& list = asset->GetLayerInfoList();
    // Indices {7, 2} with paths {1, 4} and {3} give {1, 4, 3}; an index that no entry has adds
    // nothing, and a repeated one adds its path again.
    for (unsigned index : layerIndices) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [index](const cloud::LayerInfo& layer) { return layer.index == index; });
        if (at == list.end()) continue;
        for (unsigned long number : at->path) rendition.push_back(static_cast<unsigned>(number));
    }
    return rendition;
}

}  // namespace assetra::mui
