#pragma once
// The sortable list that has its thumbnails loaded by the screen: the visible rows at high priority and a
// margin of two rows behind and four ahead in the scrolling direction at low priority.

#include <memory>

#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"
#include "assetkit/source/views/thumbnail_request_window.h"

class TavexAssetraMuiAsyncSortableListView : public TavexAssetraMuiSortableListView, public ThumbnailRequestWindow {
public:
    static std::shared_ptr<TavexAssetraMuiAsyncSortableListView> make(const cg::Rect& frame);
    explicit TavexAssetraMuiAsyncSortableListView(const cg::Rect& frame);

    void updateTasksWithVisibleStartEnd(int start, int end);

    void reloadData() override;
    void tableViewDidChangeVisibleCells(TavexAssetraMuiTableView& table,
                                        const std::vector<ui::IndexPath>& visible) override;

protected:
    void UpdateVisibleRange(int start, int end) override { updateTasksWithVisibleStartEnd(start, end); }
};
