#pragma once
// A file in the picker's model. Besides the item's fields it keeps the layer list and the page count,
// each read from the file's metadata when first asked for and read again after a metadata update.

#include <cstdint>
#include <memory>
#include <vector>

#include "assetkit/core/nimbo/asset.h"
#include "assetkit/source/network/item.h"
#include "assetkit/source/network/layer_info.h"

namespace assetra::mui::cloud {

class Asset : public Item {
public:
    using LayerInfo = cloud::LayerInfo;

    explicit Asset(const std::shared_ptr<nimbo::Asset>& asset);

    std::shared_ptr<nimbo::Item> GetNimboItem() const override;
    void UpdateMetadata() override;

    const std::shared_ptr<nimbo::Asset>& GetNimboAsset() const { return mNimboAsset; }
    // The metadata's size, or 0 while it has not been read.
    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;

    bool HasLayerInfoList();
    const std::vector<LayerInfo>& GetLayerInfoList();
    bool HasPageInfo();
    std::uint32_t GetPageInfo();

private:
    void ReadLayerInfoList();
    void ReadPageInfo();

    bool mLayerInfoValid = false;
    std::vector<LayerInfo> mLayerInfoList;
    bool mPageInfoValid = false;
    std::uint32_t mPageCount = 0;
    std::shared_ptr<nimbo::Asset> mNimboAsset;
};

}  // namespace assetra::mui::cloud
