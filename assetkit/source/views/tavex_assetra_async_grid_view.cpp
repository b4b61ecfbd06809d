#include "assetkit/source/views/tavex_assetra_async_grid_view.h"

#include <algorithm>

std::shared_ptr<TavexAssetraAsyncGridView> TavexAssetraAsyncGridView::make(const cg::Rect& frame) {
    auto grid = std::make_shared<TavexAssetraAsyncGridView>(frame);
    grid->commonInitialization();
    return grid;
}

TavexAssetraAsyncGridView::TavexAssetraAsyncGridView(const cg::Rect& frame) : TavexAssetraMuiGridView(frame) {}

std::uint32_t TavexAssetraAsyncGridView::CreateRequestIfNeededWithPriority(int index, int priority) {
    auto d = async_delegate();
    return d ? d->CreateRequestIfNeededWithPriority(index, priority) : 0;
}

void TavexAssetraAsyncGridView::ChangePriorityPriority(std::uint32_t token, int priority) {
    if (auto d = async_delegate()) d->ChangePriorityPriority(token, priority);
}

void TavexAssetraAsyncGridView::CancelRequest(std::uint32_t token) {
    if (auto d = async_delegate()) d->CancelRequest(token);
}

void TavexAssetraAsyncGridView::CancelAllPendingTasks() {
    const auto requests = request_handler_.GetRequestList();
    for (const auto& r : requests) CancelRequest(r.token);
    request_handler_.Reset();
}

void TavexAssetraAsyncGridView::RestartTasks() {
    if (lastVisibleEnd_ >= 0) UpdateThumbnailDownloadVisibleEnd(lastVisibleStart_, lastVisibleEnd_);
}

void TavexAssetraAsyncGridView::GridOrderChanged() {
    request_handler_.Reset();
    lastVisibleStart_ = lastVisibleEnd_ = -1;
}

void TavexAssetraAsyncGridView::reloadData() {
    TavexAssetraMuiGridView::reloadData();
    lastVisibleStart_ = lastVisibleEnd_ = -1;
}

void TavexAssetraAsyncGridView::visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow,
                                                                    int lastRow) {
    if (lastRow < firstRow) return;
    if (async_delegate()) {
        auto source = dataSource();
        const int n = source ? source->getNumberOfTiles(*this) : 0;
        const int k = gridMetrics().gridColumns;
        const int start = std::max(0, std::min(n, firstColumn + firstRow * k));
        const int end = std::max(0, std::min(n, lastColumn + lastRow * k));
        if (start != lastVisibleStart_ || end != lastVisibleEnd_) UpdateThumbnailDownloadVisibleEnd(start, end);
    }
    TavexAssetraMuiGridView::visibleGridLastColunmFirstRowLastRow(firstColumn, lastColumn, firstRow, lastRow);
}

void TavexAssetraAsyncGridView::UpdateThumbnailDownloadVisibleEnd(int start, int end) {
    auto d = async_delegate();
    if (!d || end < 0) return;
    auto source = dataSource();
    const int n = source ? source->getNumberOfTiles(*this) : 0;
    const int k = gridMetrics().gridColumns;
    const bool forward = lastVisibleStart_ < start;
    int rangeStart = forward ? start - 2 * k : start - 4 * k;
    int rangeEnd = forward ? end + 4 * k : end + 2 * k;
    rangeStart = std::max(0, rangeStart);
    rangeEnd = std::min(n, rangeEnd);
    assetra::mui::RequestHelper(*this, request_handler_, n, rangeStart, start, end, rangeEnd);
    lastVisibleStart_ = start;
    lastVisibleEnd_ = end;
}
