#pragma once
// One entry of the layer-info list of the asset the layer chooser shows, and the mapping from chosen layer
// indices to the rendition layer numbers they stand for.
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/network/asset.h"
#include "platform/foundation/object.h"
#include "platform/uikit/image.h"

class TavexAssetraLayerSelectionItemIdentifier : public ns::Object {
public:
    TavexAssetraLayerSelectionItemIdentifier(std::shared_ptr<assetra::mui::cloud::Asset> asset, int collectionIndex)
        : asset(std::move(asset)), collectionIndex(collectionIndex) {}

    std::string getName() const;
    std::uint32_t getLayerIndex() const;
    bool getIsVisible() const;

    ui::ImagePtr thumbnail;
    std::shared_ptr<assetra::mui::cloud::Asset> asset;
    // The entry's position in the asset's layer-info list.
    int collectionIndex = 0;
    // The entry's outstanding thumbnail request, 0 for none.
    unsigned long taskID = 0;

private:
    const assetra::mui::cloud::LayerInfo* entry() const;
};

using TavexAssetraLayerSelectionItemIdentifierPtr = std::shared_ptr<TavexAssetraLayerSelectionItemIdentifier>;

namespace assetra::mui {
// For each layer index in order, the rendition layer numbers of the first entry with that index; empty for
// an item that is not an asset or has no layer-info list.
std::vector<unsigned> GetRenditionLayerListForAsset(const std::shared_ptr<cloud::Item>& item,
                                                    const std::vector<unsigned>& layerIndices);
}  // namespace assetra::mui
