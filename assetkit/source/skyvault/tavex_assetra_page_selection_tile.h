#pragma once
// A page's tile in the page chooser: the browser tile at the chooser's thumbnail size.
#include <memory>
#include <string>
#include "assetkit/source/views/tavex_assetra_browser_tile.h"

class TavexAssetraPageSelectionTile : public TavexAssetraBrowserTile {
public:
    static std::shared_ptr<TavexAssetraPageSelectionTile> init();
    static const std::string& ReuseIdentifier();
};
