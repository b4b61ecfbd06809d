#pragma once
// A tile of sample content offered by the organizer's mediator: its identifier is its index, its picture
// and title are the mediator's. Sample tiles never go back to the grid's reuse pool.

#include <memory>

#include "framework/Classes/view/kpx_organizer_view_tile.h"

class KPXOrganizerSampleTile : public KPXOrganizerViewTile {
public:
    static std::shared_ptr<KPXOrganizerSampleTile> make();
    bool shouldTileBeCached() const override { return false; }
};
