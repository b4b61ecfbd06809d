/*
 * Makes square tiles whose side comes from the page chooser, so the tile and chooser sizes cannot
 * drift apart.
 */
#include "assetkit/source/skyvault/tavex_assetra_page_selection_tile.h"

#include "assetkit/source/skyvault/tavex_assetra_page_selection_controller.h"

std::shared_ptr<TavexAssetraPageSelectionTile> TavexAssetraPageSelectionTile::init() {
    auto tile = std::make_shared<TavexAssetraPageSelectionTile>();
    const double side = TavexAssetraPageSelectionController::thumbnailSize();
    tile->construct({side, side}, false);
    return tile;
}

const std::string& TavexAssetraPageSelectionTile::ReuseIdentifier() {
    // The static string is built once and outlives every caller, so returning a reference is
    // sound.
    static const std::string identifier = "CloudBrowserPageTileView";
    return identifier;
}
