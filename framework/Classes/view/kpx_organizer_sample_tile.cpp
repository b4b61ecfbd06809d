/*
 * Makes a sample tile and runs init() before handing it out.
 */
#include "framework/Classes/view/kpx_organizer_sample_tile.h"

std::shared_ptr<KPXOrganizerSampleTile> KPXOrganizerSampleTile::make() {
    auto tile = std::make_shared<KPXOrganizerSampleTile>();
    tile->init();
    return tile;
}
