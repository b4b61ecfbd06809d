// The organizer view as its grid's data source: the grid's geometry, the tiles it is fed, and what taps,
// long presses and a cleared selection do in each mode; also the routing of a tile's title editing.

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_grid_metrics.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"

// Item questions travel from the grid through this view to the controller, which is looked up
// afresh on each call; without one the count is zero, no tile comes back and nothing may be
// selected or renamed. What a tap does depends on whether a selection confirmation is showing:
// then it only refreshes the panel's count, otherwise it may open an item. The grid's own set of
// selected tiles is the shared state behind both. Title editing is allowed only while browsing,
// and the tile concerned is held in currentTileBeingEdited_ until the editing ends.
std::int32_t KPXOrganizerView::getNumberOfTiles(KPXGridView&) {
    auto controller = organizerController();
    return controller ? controller->getNumberOfItems() : 0;
}

KPXGridViewTilePtr KPXOrganizerView::getTileViewTileForCell(KPXGridView&, std::int32_t cell) {
    auto controller = organizerController();
    auto tile = controller ? controller->getTileViewForItem(cell) : nullptr;
    // The tile is tied to this view before the grid receives it. A null tile is passed on as null.
    if (tile) tile->setOrganizerView(std::static_pointer_cast<KPXOrganizerView>(shared_from_this()));
    return tile;
}

bool KPXOrganizerView::allowSelection(KPXGridViewTile& tile) {
    auto controller = organizerController();
    auto* organizerTile = dynamic_cast<KPXOrganizerViewTile*>(&tile);
    return controller && organizerTile && controller->allowSelection(*organizerTile);
}

std::shared_ptr<KPXConfirmationPanel> KPXOrganizerView::currentSelectionPanel() const {
    const std::string* identifier = nullptr;
    switch (organizerMode_) {
        case kModeDelete: identifier = &deletePanelId(); break;
        case kModeDuplicate: identifier = &duplicatePanelId(); break;
        case kModeSave: identifier = &savePanelId(); break;
        case kModeShare: identifier = &sharePanelId(); break;
        // Menu and browsing modes have no selection panel, so selectionCountChanged does nothing
        // in them.
        default: return nullptr;
    }
    return KPXConfirmationPanel::panelInViewWithId(*this, *identifier);
}

void KPXOrganizerView::selectionCountChanged() {
    auto panel = currentSelectionPanel();
    auto grid = gridView();
    // The panel's button at index 2 carries the count: three selected tiles give it 3, and a
    // cleared selection gives it 0.
    if (panel && grid) panel->setConfirmationCountForButtonIndex(static_cast<std::int32_t>(grid->selectedTiles().size()), 2);
}

void KPXOrganizerView::singleTapOnTileActionTapLocationTappedTile(std::int32_t selectedBefore, cg::Point,
                                                                   KPXGridViewTile& tile) {
    if (isShowingSelectionConfirmationDialog()) {
        selectionCountChanged();
        return;
    }
    auto grid = gridView();
    if (!grid) return;
    auto controller = organizerController();
    // The grid has already updated its selection here. Going from 0 selected tiles to 1 is a plain
    // first tap and opens the item; going from 1 to 2 does not.
    if (grid->selectedTiles().size() == 1 && selectedBefore == 0) {
        // The identifier is copied, so it stays valid if the selection changes during
        // editItemAction and when it is cleared below.
        const ns::Variant identifier = grid->selectedTiles().front();
        if (controller) controller->editItemAction(identifier);
        // Left selected, the tile would make selectedBefore 1 at the next tap, and that tap would
        // no longer count as a first one.
        grid->clearTileSelectionSet();
    } else if (!allowSelection(tile)) {
        // A tile that refuses selection cannot be counted on to be in the selected set, so its
        // identifier comes from the tile itself.
        if (controller) controller->editItemAction(tile.identifier());
        grid->clearTileSelectionSet();
    }
}

void KPXOrganizerView::tapHoldReleaseOnTileAction() {
    if (isShowingSelectionConfirmationDialog()) selectionCountChanged();
    auto grid = gridView();
    if (KPXViewConstants::layoutType() == 0 && kpx::UIDeviceIsPortraitOrientation() && grid &&
        grid->selectedTiles().size() == 1) {
        setHeaderScrolledAnimated(true, true);
    }
}

void KPXOrganizerView::selectionClearedAction() {
    if (isShowingSelectionConfirmationDialog()) selectionCountChanged();
}

// Orientation, width and tile sizes are read at the time of the call, so a change in one of them
// reaches the grid only when this runs again.
void KPXOrganizerView::setGridMetrics() {
    auto grid = gridView();
    if (!grid) return;
    KPXOrganizerGridLayout layout;
    layout.pad = KPXViewConstants::layoutType() == 1;
    layout.portrait = kpx::UIDeviceIsPortraitOrientation();
    layout.viewWidth = bounds().size.width;
    layout.thumbnailSize = thumbnailSize();
    layout.tileSize = tileSize();
    grid->setGridMetrics(KPXOrganizerGridMetrics(layout));
    grid->setExtraBottomMargin(isShowingSelectionConfirmationDialog() ? adjustOffsetForConfirmationPanel() : 0);
}

// The identifier passed in is ignored; tileReuseIdentifier() decides which tiles can be reused.
KPXGridViewTilePtr KPXOrganizerView::dequeueReusableTileWithIdentifier(const std::string&) {
    auto grid = gridView();
    return grid ? grid->dequeueReusableTileWithIdentifier(tileReuseIdentifier()) : nullptr;
}

void KPXOrganizerView::selectTileSelect(KPXGridViewTile* tile, bool select) {
    if (auto grid = gridView()) grid->selectTileSelect(tile, select);
}

bool KPXOrganizerView::allowRenaming(KPXOrganizerViewTile& tile) {
    auto controller = organizerController();
    return controller && controller->allowRenaming(tile);
}

bool KPXOrganizerView::shouldStartEditingTile(KPXOrganizerViewTile& tile) {
    return organizerMode_ == kModeBrowsing && allowRenaming(tile);
}

void KPXOrganizerView::didStartEditingTile(KPXOrganizerViewTile& tile) {
    currentTileBeingEdited_ = std::static_pointer_cast<KPXOrganizerViewTile>(tile.shared_from_this());
    auto grid = gridView();
    const auto& field = tile.documentTitleEdit();
    // The field's bounds are in its own coordinates and must be converted to the grid's before the
    // grid can scroll to them.
    if (grid && field) grid->scrollRectToVisible(field->convertRectToView(field->bounds(), grid.get()), false);
}

void KPXOrganizerView::didEndEditingTile() { currentTileBeingEdited_.reset(); }
