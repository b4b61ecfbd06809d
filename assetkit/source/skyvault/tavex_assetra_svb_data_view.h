/*
 * Lets the browser drive its grid or its list through one interface, although the two views name
 * their operations differently. Each adapter shares ownership of its view and forwards to it
 * without keeping a selection or item state of its own. Thumbnail requests take a second path: the
 * base class's non-virtual calls all go through requestWindow(), which hands back the wrapped view
 * itself.
 */
#pragma once
// What the cloud browser asks of whichever of its grid and list is shown: selection, reloading, a row's or
// tile's thumbnail and page mark, scrolling to an item and the request window's calls.
#include <memory>
#include <vector>
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_async_grid_view.h"
#include "assetkit/source/views/tavex_assetra_mui_async_sortable_list_view.h"

class TavexAssetraSVBDataView {
public:
    virtual ~TavexAssetraSVBDataView() = default;
    virtual void reloadData() = 0;
    virtual void clearSelection() = 0;
    virtual void setThumbnailFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) = 0;
    virtual void setOverlayFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) = 0;
    // Selected values are the items' identifiers wrapped as variants, the same form select()
    // takes.
    virtual std::vector<ns::Variant> selectedItems() const = 0;
    virtual void select(const ns::Variant& identifier) = 0;
    virtual void showItemAtIndex(std::uint32_t index) = 0;
    // The reference is to the view the adapter holds, so it must not be used beyond that view's
    // life.
    virtual ThumbnailRequestWindow& requestWindow() = 0;
    // Paired with RestartTasks(): the picking code cancels before its own requests and restarts
    // once a chooser closes or the progress panel is cancelled.
    void CancelAllPendingTasks() { requestWindow().CancelAllPendingTasks(); }
    void RestartTasks() { requestWindow().RestartTasks(); }
    void TaskCompleted(std::uint32_t token) { requestWindow().TaskCompleted(token); }
};

class TavexAssetraSVBGridDataView : public TavexAssetraSVBDataView {
public:
    // The view must not be null, since no forwarding call checks it.
    explicit TavexAssetraSVBGridDataView(std::shared_ptr<TavexAssetraAsyncGridView> grid) : grid_(std::move(grid)) {}
    void reloadData() override { grid_->reloadData(); }
    void clearSelection() override { grid_->clearTileSelectionSet(); }
    void setThumbnailFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) override;
    void setOverlayFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) override;
    std::vector<ns::Variant> selectedItems() const override { return grid_->selectedTiles(); }
    void select(const ns::Variant& identifier) override { grid_->select(identifier); }
    // Scrolls the item's row to the top; a grid without columns stays where it is.
    void showItemAtIndex(std::uint32_t index) override;
    ThumbnailRequestWindow& requestWindow() override { return *grid_; }

private:
    std::shared_ptr<TavexAssetraAsyncGridView> grid_;
};

class TavexAssetraSVBListDataView : public TavexAssetraSVBDataView {
public:
    explicit TavexAssetraSVBListDataView(std::shared_ptr<TavexAssetraMuiAsyncSortableListView> list)
        : list_(std::move(list)) {}
    void reloadData() override { list_->reloadData(); }
    void clearSelection() override { list_->clearSelectionSet(); }
    void setThumbnailFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) override;
    void setOverlayFromItem(const TavexAssetraSVBItemIdentifierPtr& identifier) override;
    std::vector<ns::Variant> selectedItems() const override { return list_->selectionSet(); }
    void select(const ns::Variant& identifier) override { list_->select(identifier); }
    // The index in the browser's listing is used directly as the row number, so the rows must be
    // in the listing's order.
    void showItemAtIndex(std::uint32_t index) override { list_->scrollToRowAnimated(index, false); }
    ThumbnailRequestWindow& requestWindow() override { return *list_; }

private:
    std::shared_ptr<TavexAssetraMuiAsyncSortableListView> list_;
};
