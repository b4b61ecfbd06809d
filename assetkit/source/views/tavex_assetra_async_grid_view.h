#pragma once
// The tile grid that has its thumbnails loaded by the screen: it follows the visible cells and keeps the
// screen's requests to the visible items, two rows behind them and four ahead in the scrolling direction.

#include <memory>

#include "assetkit/source/core/asset_request_handler.h"
#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"

class TavexAssetraAsyncGridView : public TavexAssetraMuiGridView, public TavexAssetraMuiAsyncDataView {
public:
    static std::shared_ptr<TavexAssetraAsyncGridView> make(const cg::Rect& frame);
    explicit TavexAssetraAsyncGridView(const cg::Rect& frame);

    void setAsync_delegate(std::weak_ptr<TavexAssetraMuiAsyncDataView> delegate) { asyncDelegate_ = std::move(delegate); }
    std::shared_ptr<TavexAssetraMuiAsyncDataView> async_delegate() const { return asyncDelegate_.lock(); }

    // Forwarded to the async delegate.
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    void TaskCompleted(std::uint32_t token) { request_handler_.RemoveTask(token); }
    void CancelAllPendingTasks();
    void RestartTasks();
    // For a caller that re-orders the items: the requests' indexes mean nothing any more.
    void GridOrderChanged();
    void UpdateThumbnailDownloadVisibleEnd(int start, int end);

    void reloadData() override;
    void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) override;

    const assetra::mui::AssetRequestHandler& request_handler() const { return request_handler_; }
    int last_visible_start() const { return lastVisibleStart_; }
    int last_visible_end() const { return lastVisibleEnd_; }

private:
    assetra::mui::AssetRequestHandler request_handler_;
    int lastVisibleStart_ = -1;
    int lastVisibleEnd_ = -1;
    std::weak_ptr<TavexAssetraMuiAsyncDataView> asyncDelegate_;
};
