#pragma once
// The base of every tile the kit's grid places: an identifier (the data source's key for the item shown)
// and the two selection looks. The base has no identifier and no looks.

#include <memory>

#include "platform/foundation/variant.h"
#include "platform/uikit/view.h"

class TavexAssetraMuiGridViewTile : public ui::View {
public:
    using ui::View::View;

    virtual ns::Variant identifier() const { return {}; }
    virtual void showTileAsSelected(bool animated) {}
    virtual void showTileAsNormal(bool animated) {}
};

using TavexAssetraMuiGridViewTilePtr = std::shared_ptr<TavexAssetraMuiGridViewTile>;
