#pragma once
// The cloud browser's grid tile: a browser tile of the browser's thumbnail size.
#include <memory>
#include "assetkit/source/views/tavex_assetra_browser_tile.h"

class TavexAssetraMuiSVBTile : public TavexAssetraBrowserTile {
public:
    static std::shared_ptr<TavexAssetraMuiSVBTile> make();
};

// The side of the cloud browser's thumbnails: 145 on a pad, 85 on a phone.
double SVBThumbnailSize();
