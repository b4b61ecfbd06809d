/*
 * Hands the visible rows and the data source's row count to UpdateRequests whenever the visible
 * cells change, then remembers that range.
 */
#include "assetkit/source/views/tavex_assetra_mui_async_sortable_list_view.h"

#include <limits>

std::shared_ptr<TavexAssetraMuiAsyncSortableListView> TavexAssetraMuiAsyncSortableListView::make(const cg::Rect& frame) {
    auto list = std::make_shared<TavexAssetraMuiAsyncSortableListView>(frame);
    list->commonInitialization();
    return list;
}

TavexAssetraMuiAsyncSortableListView::TavexAssetraMuiAsyncSortableListView(const cg::Rect& frame)
    : TavexAssetraMuiSortableListView(frame) {}

void TavexAssetraMuiAsyncSortableListView::reloadData() {
    TavexAssetraMuiSortableListView::reloadData();
    // The remembered rows belong to the old data. The negative end also makes
    // updateTasksWithVisibleStartEnd return early.
    SetLastVisibleRange(-1, -1);
}

void TavexAssetraMuiAsyncSortableListView::tableViewDidChangeVisibleCells(TavexAssetraMuiTableView&,
                                                                          const std::vector<ui::IndexPath>& visible) {
    // The end is one past the last row: rows 3 to 7 give 3 and 8. With nothing visible, both are
    // the largest value, which is not negative and so still reaches UpdateRequests.
    const int start = visible.empty() ? std::numeric_limits<std::int32_t>::max() : visible.front().row;
    const int end = visible.empty() ? start : start + static_cast<int>(visible.size());
    updateTasksWithVisibleStartEnd(start, end);
    SetLastVisibleRange(start, end);
}

void TavexAssetraMuiAsyncSortableListView::updateTasksWithVisibleStartEnd(int start, int end) {
    if (!asyncDelegate() || end < 0) return;
    auto source = dataSource();
    UpdateRequests(source ? source->numberOfRowsInListView(*this) : 0, start, end, 1);
}
