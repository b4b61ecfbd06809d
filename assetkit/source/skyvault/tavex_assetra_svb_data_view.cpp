/*
 * Puts an item's loaded thumbnail and page mark on the tile or row that shows it, and scrolls the
 * grid to an item. Each setter looks its tile or cell up by identifier at the moment of the call
 * and keeps no reference to it. When the lookup yields nothing of the expected type, the call does
 * nothing.
 */
#include "assetkit/source/skyvault/tavex_assetra_svb_data_view.h"

#include "assetkit/source/network/asset.h"
#include "assetkit/source/skyvault/multipage_overlay.h"
#include "assetkit/source/skyvault/tavex_assetra_mui_svb_tile.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_table_view_cell.h"

void TavexAssetraSVBGridDataView::setThumbnailFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) {
    if (auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(grid_->getTileForIdentifier(identifier)))
        tile->setThumbnailImage(assetra::mui::cloud::GetThumbnail(identifier->getItemPtr()));
}

void TavexAssetraSVBGridDataView::setOverlayFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) {
    auto tile = std::dynamic_pointer_cast<TavexAssetraMuiSVBTile>(grid_->getTileForIdentifier(identifier));
    const auto asset = assetra::mui::cloud::CastToAsset(identifier->getItemPtr());
    // An item that is no asset passes null instead of skipping the call, so its tile is explicitly
    // given no page mark.
    if (tile) tile->setOverlayImage(asset ? assetra::mui::GridMultipageOverlay(*asset) : nullptr);
}

void TavexAssetraSVBGridDataView::showItemAtIndex(std::uint32_t index) {
    const auto metrics = grid_->gridMetrics();
    // Guards the division below against a zero column count.
    if (metrics.gridColumns <= 0) return;
    // Whole division picks the row: with 3 columns and rows 100 high, index 7 is in row 2 and the
    // offset becomes 200.
    grid_->setContentOffset({0, metrics.rowHeight * static_cast<double>(index / metrics.gridColumns)});
}

void TavexAssetraSVBListDataView::setThumbnailFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) {
    if (auto cell = std::dynamic_pointer_cast<TavexAssetraSVBTableViewCell>(list_->visibleCellForIdentifier(identifier)))
        cell->setThumbnail(assetra::mui::cloud::GetThumbnail(identifier->getItemPtr()));
}

void TavexAssetraSVBListDataView::setOverlayFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) {
    auto cell = std::dynamic_pointer_cast<TavexAssetraSVBTableViewCell>(list_->visibleCellForIdentifier(identifier));
    const auto asset = assetra::mui::cloud::CastToAsset(identifier->getItemPtr());
    if (cell) cell->setOverlay(asset ? assetra::mui::ListMultipageOverlay(*asset) : nullptr);
}
