#pragma once
// One page of the asset the page chooser shows: the asset, the page's index from 0 and, once it has
// arrived, its thumbnail.
#include <memory>
#include <string>
#include "assetkit/source/network/asset.h"
#include "platform/foundation/object.h"
#include "platform/uikit/image.h"

namespace assetra::mui {
// "Artboard" for postscript and vectrane documents, "Page" for every other type (translated).
std::string GetAssetTypeLabel(const cloud::Item& item);
}  // namespace assetra::mui

class TavexAssetraPageSelectionItemIdentifier : public ns::Object {
public:
    TavexAssetraPageSelectionItemIdentifier(std::shared_ptr<assetra::mui::cloud::Asset> asset, int pageNumber)
        : asset(std::move(asset)), pageNumber(pageNumber) {}

    // "Page 3" for the third page of a PDF.
    std::string getName() const;

    ui::ImagePtr thumbnail;
    std::shared_ptr<assetra::mui::cloud::Asset> asset;
    int pageNumber = 0;
};

using TavexAssetraPageSelectionItemIdentifierPtr = std::shared_ptr<TavexAssetraPageSelectionItemIdentifier>;
