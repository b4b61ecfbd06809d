/*
 * Brings a view's outstanding thumbnail requests into line with a new visible range in one pass.
 * RequestHelper walks the handler's list, gives each request still in range its new priority and
 * marks the rest for cancelling. It then asks the view for the items that have no request yet and
 * records the tokens it gets back. The handler is a plain list that the helper reads first and
 * changes only afterwards.
 */
#include "assetkit/source/core/asset_request_handler.h"

#include <algorithm>

namespace assetra::mui {

void AssetRequestHandler::AddRequest(int index, std::uint32_t token) {
    if (token != 0) request_list.push_back({index, token});
}

void AssetRequestHandler::RemoveRequest(int index) {
    auto at = std::find_if(request_list.begin(), request_list.end(),
                           [index](const AssetRequest& r) { return r.index == index; });
    if (at != request_list.end()) request_list.erase(at);
}

void AssetRequestHandler::RemoveTask(std::uint32_t token) {
    auto at = std::find_if(request_list.begin(), request_list.end(),
                           [token](const AssetRequest& r) { return r.token == token; });
    if (at != request_list.end()) request_list.erase(at);
}

void RequestHelper(TavexAssetraMuiAsyncDataView& view, AssetRequestHandler& handler, int itemCount, int rangeStart,
                   int visibleStart, int visibleEnd, int rangeEnd) {
    std::vector<int> covered;
    std::vector<AssetRequest> cancels;
    for (const AssetRequest& r : handler.GetRequestList()) {
        if (r.index >= visibleStart && r.index <= visibleEnd) {
            covered.push_back(r.index);
            view.ChangePriorityPriority(r.token, kVisibleRequestPriority);
        } else if (r.index >= rangeStart && r.index <= rangeEnd) {
            covered.push_back(r.index);
            view.ChangePriorityPriority(r.token, kMarginRequestPriority);
        } else {
            // Only noted here: RemoveRequest erases from the very vector this loop walks, which
            // would invalidate its iterators.
            cancels.push_back(r);
        }
    }
    for (const AssetRequest& r : cancels) {
        view.CancelRequest(r.token);
        handler.RemoveRequest(r.index);
    }
    auto fill = [&](int from, int to, int priority) {
        // The upper end is clipped to itemCount; the lower end is not, so a negative start would
        // reach the view as an index.
        for (int i = from; i <= to && i < itemCount; ++i) {
            if (std::find(covered.begin(), covered.end(), i) != covered.end()) continue;
            const std::uint32_t token = view.CreateRequestIfNeededWithPriority(i, priority);
            // A token of 0 means the item needs no request, so there is nothing to record or
            // prioritise.
            if (token == 0) continue;
            handler.AddRequest(i, token);
            view.ChangePriorityPriority(token, priority);
        }
    };
    // Visible items are requested before the margins. With range 0 to 11 and 4 to 7 visible, the
    // order is 4 to 7, 0 to 3, then 8 to 11.
    fill(visibleStart, visibleEnd, kVisibleRequestPriority);
    fill(rangeStart, visibleStart - 1, kMarginRequestPriority);
    fill(visibleEnd + 1, rangeEnd, kMarginRequestPriority);
}

}  // namespace assetra::mui
