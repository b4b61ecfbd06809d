/*
 * Turns the range of visible cells into item indexes and passes it to the request window when it
 * differs from the last one. The range -1, -1 stands for nothing reported yet; reloading or
 * re-ordering returns to it, so the next report goes through even if the same cells are visible.
 */
#include "assetkit/source/views/tavex_assetra_async_grid_view.h"

#include <algorithm>

std::shared_ptr<TavexAssetraAsyncGridView> TavexAssetraAsyncGridView::make(const cg::Rect& frame) {
    auto grid = std::make_shared<TavexAssetraAsyncGridView>(frame);
    grid->commonInitialization();
    return grid;
}

TavexAssetraAsyncGridView::TavexAssetraAsyncGridView(const cg::Rect& frame) : TavexAssetraMuiGridView(frame) {}

void TavexAssetraAsyncGridView::GridOrderChanged() {
    ForgetRequests();
    SetLastVisibleRange(-1, -1);
}

void TavexAssetraAsyncGridView::reloadData() {
    TavexAssetraMuiGridView::reloadData();
    SetLastVisibleRange(-1, -1);
}

void TavexAssetraAsyncGridView::visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow,
                                                                    int lastRow) {
    // An empty row range is dropped here and does not reach the base class either.
    if (lastRow < firstRow) return;
    if (asyncDelegate()) {
        auto source = dataSource();
        const int n = source ? source->getNumberOfTiles(*this) : 0;
        const int k = gridMetrics().gridColumns;
        // Row-major index, held within 0 to n: with 4 columns, column 0 of row 2 is item 8 and
        // column 3 of row 5 is item 23.
        const int start = std::max(0, std::min(n, firstColumn + firstRow * k));
        const int end = std::max(0, std::min(n, lastColumn + lastRow * k));
        if (start != lastVisibleStart() || end != lastVisibleEnd()) UpdateThumbnailDownloadVisibleEnd(start, end);
    }
    TavexAssetraMuiGridView::visibleGridLastColunmFirstRowLastRow(firstColumn, lastColumn, firstRow, lastRow);
}

void TavexAssetraAsyncGridView::UpdateThumbnailDownloadVisibleEnd(int start, int end) {
    // A negative end is the reset range, for which there is nothing to request.
    if (!asyncDelegate() || end < 0) return;
    auto source = dataSource();
    UpdateRequests(source ? source->getNumberOfTiles(*this) : 0, start, end, gridMetrics().gridColumns);
    SetLastVisibleRange(start, end);
}
