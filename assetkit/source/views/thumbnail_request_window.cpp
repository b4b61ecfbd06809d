/*
 * Passes thumbnail requests on to the async delegate and keeps those outstanding in step with the
 * visible rows, giving 0 or doing nothing once the delegate is gone.
 */
#include "assetkit/source/views/thumbnail_request_window.h"

#include <algorithm>

std::uint32_t ThumbnailRequestWindow::CreateRequestIfNeededWithPriority(int index, int priority) {
    auto d = asyncDelegate();
    return d ? d->CreateRequestIfNeededWithPriority(index, priority) : 0;
}

void ThumbnailRequestWindow::ChangePriorityPriority(std::uint32_t token, int priority) {
    if (auto d = asyncDelegate()) d->ChangePriorityPriority(token, priority);
}

void ThumbnailRequestWindow::CancelRequest(std::uint32_t token) {
    if (auto d = asyncDelegate()) d->CancelRequest(token);
}

void ThumbnailRequestWindow::CancelAllPendingTasks() {
    // This is a copy, so cancelling cannot disturb the loop; the handler is reset last because its
    // tokens are needed first.
    const auto requests = requestHandler_.GetRequestList();
    for (const auto& r : requests) CancelRequest(r.token);
    requestHandler_.Reset();
}

void ThumbnailRequestWindow::RestartTasks() {
    // The end is -1 until a range has been stored.
    if (lastVisibleEnd_ >= 0) UpdateVisibleRange(lastVisibleStart_, lastVisibleEnd_);
}

// Call this before SetLastVisibleRange(), or forward is always false. With unit 3 and items 12 to
// 24, moving forward covers 6 to 36 and moving back 0 to 30, cut to itemCount.
void ThumbnailRequestWindow::UpdateRequests(int itemCount, int start, int end, int unit) {
    // Moving forward includes the first range; standing still counts as moving back.
    const bool forward = lastVisibleStart_ < start;
    const int rangeStart = std::max(0, forward ? start - 2 * unit : start - 4 * unit);
    const int rangeEnd = std::min(itemCount, forward ? end + 4 * unit : end + 2 * unit);
    assetra::mui::RequestHelper(*this, requestHandler_, itemCount, rangeStart, start, end, rangeEnd);
}
