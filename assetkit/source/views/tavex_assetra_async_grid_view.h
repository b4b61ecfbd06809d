#pragma once
// The tile grid that has its thumbnails loaded by the screen: it follows the visible cells and keeps the
// screen's requests to the visible items, two rows behind them and four ahead in the scrolling direction.

#include <memory>

#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"
#include "assetkit/source/views/thumbnail_request_window.h"

class TavexAssetraAsyncGridView : public TavexAssetraMuiGridView, public ThumbnailRequestWindow {
public:
    static std::shared_ptr<TavexAssetraAsyncGridView> make(const cg::Rect& frame);
    explicit TavexAssetraAsyncGridView(const cg::Rect& frame);

    void setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView> delegate) { setAsyncDelegate(std::move(delegate)); }
    std::shared_ptr<TavexAssetraMuiAsyncDataView> async_delegate() const { return asyncDelegate(); }
    int last_visible_start() const { return lastVisibleStart(); }
    int last_visible_end() const { return lastVisibleEnd(); }

    // For a caller that re-orders the items: the requests' indexes mean nothing any more.
    void GridOrderChanged();
    void UpdateThumbnailDownloadVisibleEnd(int start, int end);

    void reloadData() override;
    void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) override;

protected:
    void UpdateVisibleRange(int start, int end) override { UpdateThumbnailDownloadVisibleEnd(start, end); }
};
