#pragma once
// The mark a multi-page asset's thumbnail carries: a vertical or a horizontal stack of pages, as the
// picture is upright or wide.
#include <memory>
#include "assetkit/source/network/asset.h"
#include "platform/uikit/image.h"

namespace assetra::mui {

bool HasMultiplePages(cloud::Asset& asset);
// Upright when the picture is not wider than high: the thumbnail's size when there is one, else the
// metadata's aspect ratio (width over height).
bool IsPortrait(const cloud::Asset& asset);
// The grid's mark (sized for the device) and the list's; none for an asset of one page.
ui::ImagePtr GridMultipageOverlay(cloud::Asset& asset);
ui::ImagePtr ListMultipageOverlay(cloud::Asset& asset);

}  // namespace assetra::mui
