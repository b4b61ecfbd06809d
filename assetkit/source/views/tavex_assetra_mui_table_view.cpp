/*
 * Each layout pass compares the first visible row with the stored one and calls the delegate on a
 * difference; a reload clears the stored row, so the next pass reports again.
 */
#include "assetkit/source/views/tavex_assetra_mui_table_view.h"

void TavexAssetraMuiTableView::reloadData() {
    previousStart_.reset();
    ui::TableView::reloadData();
}

void TavexAssetraMuiTableView::layoutSubviews() {
    ui::TableView::layoutSubviews();
    auto d = muiDelegate_.lock();
    if (!d) return;
    const std::vector<ui::IndexPath> visible = indexPathsForVisibleRows();
    if (visible.empty()) return;
    if (previousStart_ && *previousStart_ == visible.front()) return;
    previousStart_ = visible.front();
    d->tableViewDidChangeVisibleCells(*this, visible);
}
