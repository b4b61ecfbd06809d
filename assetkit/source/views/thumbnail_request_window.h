#pragma once
// What the thumbnail-loading grid and list share: the screen that loads thumbnails (the async delegate),
// the requests outstanding, the last visible range, and the margins around it, counted in rows of `unit`
// items: two rows behind and four ahead in the scrolling direction.

#include <memory>

#include "assetkit/source/core/asset_request_handler.h"

class ThumbnailRequestWindow : public TavexAssetraMuiAsyncDataView {
public:
    void setAsyncDelegate(std::weak_ptr<TavexAssetraMuiAsyncDataView> delegate) { asyncDelegate_ = std::move(delegate); }
    std::shared_ptr<TavexAssetraMuiAsyncDataView> asyncDelegate() const { return asyncDelegate_.lock(); }

    // Forwarded to the async delegate; without one nothing is created.
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    // The screen's request finished; a later pass asks for the item again.
    void TaskCompleted(std::uint32_t token) { requestHandler_.RemoveTask(token); }
    void CancelAllPendingTasks();
    // Runs the last visible range again, when there is one.
    void RestartTasks();

    const assetra::mui::AssetRequestHandler& request_handler() const { return requestHandler_; }
    int lastVisibleStart() const { return lastVisibleStart_; }
    int lastVisibleEnd() const { return lastVisibleEnd_; }

protected:
    virtual void UpdateVisibleRange(int start, int end) = 0;
    // Brings the requests into line with items start to end of `itemCount`.
    void UpdateRequests(int itemCount, int start, int end, int unit);
    void SetLastVisibleRange(int start, int end) {
        lastVisibleStart_ = start;
        lastVisibleEnd_ = end;
    }
    void ForgetRequests() { requestHandler_.Reset(); }

private:
    assetra::mui::AssetRequestHandler requestHandler_;
    int lastVisibleStart_ = -1;
    int lastVisibleEnd_ = -1;
    std::weak_ptr<TavexAssetraMuiAsyncDataView> asyncDelegate_;
};
