#pragma once
// The thumbnail requests a grid or list has outstanding, and the one decision that brings them into line
// with a new visible range: visible items at high priority, a margin around them at low priority, the
// rest cancelled.

#include <cstdint>
#include <vector>

// What a view asks of the screen that loads its thumbnails. A method the screen leaves alone acts as not
// implemented: nothing is created, re-prioritised or cancelled.
class TavexAssetraMuiAsyncDataView {
public:
    virtual ~TavexAssetraMuiAsyncDataView() = default;
    // A token naming the new request, or 0 when the item needs none (its thumbnail is already there).
    virtual std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) { return 0; }
    virtual void ChangePriorityPriority(std::uint32_t token, int priority) {}
    virtual void CancelRequest(std::uint32_t token) {}
};

namespace assetra::mui {

constexpr int kVisibleRequestPriority = 4;
constexpr int kMarginRequestPriority = -4;

struct AssetRequest {
    std::int32_t index = 0;
    std::uint32_t token = 0;
    friend bool operator==(const AssetRequest&, const AssetRequest&) = default;
};

class AssetRequestHandler {
public:
    void Reset() { request_list.clear(); }
    const std::vector<AssetRequest>& GetRequestList() const { return request_list; }
    // A token of 0 names no request and is not kept.
    void AddRequest(int index, std::uint32_t token);
    void RemoveRequest(int index);
    void RemoveTask(std::uint32_t token);

private:
    std::vector<AssetRequest> request_list;
};

// Visible start and end are item indexes, both included; range start and end bound the margin.
void RequestHelper(TavexAssetraMuiAsyncDataView& view, AssetRequestHandler& handler, int itemCount, int rangeStart,
                   int visibleStart, int visibleEnd, int rangeEnd);

}  // namespace assetra::mui
