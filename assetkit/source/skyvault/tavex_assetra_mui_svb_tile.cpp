/*
 * Picks the thumbnail side by device and constructs each tile as a square of it, once a shared
 * pointer holds the tile.
 */
#include "assetkit/source/skyvault/tavex_assetra_mui_svb_tile.h"

#include "assetkit/source/core/device_idiom.h"

double SVBThumbnailSize() { return assetra::mui::IsPadIdiom() ? 145 : 85; }

std::shared_ptr<TavexAssetraMuiSVBTile> TavexAssetraMuiSVBTile::make() {
    auto tile = std::make_shared<TavexAssetraMuiSVBTile>();
    const double side = SVBThumbnailSize();
    tile->construct({side, side}, false);
    return tile;
}
