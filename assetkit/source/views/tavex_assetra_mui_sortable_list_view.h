/*
 * Declares the list view and the two interfaces its owner implements: the data source supplies
 * cells, row lookups and sorting, while the delegate decides what is selectable and hears about
 * taps. The view is itself the data source and delegate of its inner table and the delegate of its
 * header, so their calls arrive here and are passed on in terms of cells and identifiers. Create
 * it with make, then set the data source and delegate before calling reloadData, which queries
 * both.
 */
#pragma once
// Items as a list with sortable columns: a header of column titles over a table of rows. Tapping a title
// asks the data source to sort; rows are selected by identifier, so a selection survives recycling and
// re-sorting. In multiple selection the list tells single taps from double taps itself.

#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/views/column_sort.h"
#include "assetkit/source/views/tavex_assetra_mui_sortable_list_metrics.h"
#include "assetkit/source/views/tavex_assetra_mui_table_view.h"
#include "assetkit/source/views/tavex_assetra_sortable_list_cell.h"
#include "assetkit/source/views/tavex_assetra_sortable_list_header_view.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/gesture_recognizers.h"

class TavexAssetraMuiSortableListView;

class TavexAssetraMuiSortableListDataSource {
public:
    // Shares its value with the no-column marker of ColumnSort. Test a looked-up row against it
    // before converting to int for an index path.
    static constexpr std::uint32_t kNotFound = ColumnSort::kNoColumn;
    virtual ~TavexAssetraMuiSortableListDataSource() = default;
    virtual int numberOfRowsInListView(TavexAssetraMuiSortableListView& list) = 0;
    // Also called for rows that are off screen, when reloadData counts selectable cells and when
    // everything is selected or deselected, so it must work for each row at any time.
    virtual TavexAssetraSortableListCellPtr listViewCellForRow(TavexAssetraMuiSortableListView& list, int row) = 0;
    // kNotFound when the item is not listed.
    virtual std::uint32_t listViewRowForIdentifier(TavexAssetraMuiSortableListView& list,
                                                   const ns::Variant& identifier) = 0;
    // The data source re-sorts and reloads.
    virtual void listViewShouldSortBy(TavexAssetraMuiSortableListView& list, ColumnSort sort) = 0;
};

class TavexAssetraMuiSortableListDelegate {
public:
    virtual ~TavexAssetraMuiSortableListDelegate() = default;
    // Asked for every row while counting or selecting all, and again for each tap that finds a
    // cell, so it should be quick and free of side effects.
    virtual bool listViewIsCellSelectable(TavexAssetraMuiSortableListView& list, TavexAssetraSortableListCell& cell) = 0;
    virtual void listViewHandleNonSelectableCellTap(TavexAssetraMuiSortableListView& list,
                                                    TavexAssetraSortableListCell& cell) = 0;
    // Called after the cell has been toggled; isCellInSelectionSet already gives the new state.
    virtual void listViewSingleTapOnCellAction(TavexAssetraMuiSortableListView& list,
                                               TavexAssetraSortableListCell& cell) = 0;
    // Called after the whole list was selected or deselected; the cell is the one that was tapped.
    virtual void listViewDoubleTapOnCellAction(TavexAssetraMuiSortableListView& list,
                                               TavexAssetraSortableListCell& cell) = 0;
    // Sent when a tap empties the selection, either by toggling off the last item or by landing
    // below the rows. A direct call to clearSelectionSet does not send it.
    virtual void listViewSelectionClearedAction(TavexAssetraMuiSortableListView& list) = 0;
};

class TavexAssetraMuiSortableListView : public ui::View,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public TavexAssetraSortableListHeaderViewDelegate,
                                        public TavexAssetraMuiTableViewDelegate {
public:
    // In seconds. In multiple selection a single tap takes effect only after this wait, so a
    // longer interval makes selection feel slower.
    static constexpr double kDoubleTapInterval = 0.35;

    static std::shared_ptr<TavexAssetraMuiSortableListView> make(const cg::Rect& frame);
    // Leaves the table and header null; most members dereference them, so a list must go through
    // commonInitialization before use.
    explicit TavexAssetraMuiSortableListView(const cg::Rect& frame);

    // Data source and delegate are held weakly, so the caller must keep them alive; once they are
    // gone the list shows no rows and ignores taps.
    void setDataSource(std::weak_ptr<TavexAssetraMuiSortableListDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<TavexAssetraMuiSortableListDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TavexAssetraMuiSortableListDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TavexAssetraMuiSortableListDelegate> delegate() const { return delegate_.lock(); }

    // Only a different metrics object is taken.
    void setMetrics(TavexAssetraMuiSortableListMetricsPtr metrics);
    const TavexAssetraMuiSortableListMetricsPtr& metrics() const { return metrics_; }
    void setHeaderColumnNames(std::vector<std::string> names) { tableHeaderView_->setColumnNames(std::move(names)); }
    const std::vector<std::string>& headerColumnNames() const { return tableHeaderView_->columnNames(); }
    void setHeaderColor(const cg::Color& color) { tableHeaderView_->setBackgroundColor(color); }
    void setHeaderTextColor(const cg::Color& color) { tableHeaderView_->setHeaderTextColor(color); }
    void setHeaderTextFont(const cg::Font& font) { tableHeaderView_->setHeaderTextFont(font); }
    // Colours the table, which covers the list below the header, instead of this view.
    void setBackgroundColor(std::optional<cg::Color> color) override { tableView_->setBackgroundColor(color); }

    virtual void reloadData();
    // Setter and getter both go to the header, which holds the value reported.
    void setSort(ColumnSort sort) { tableHeaderView_->setSort(sort); }
    ColumnSort sort() const { return tableHeaderView_->sort(); }
    // Changes only the mode: it neither trims an existing selection nor recounts. Call reloadData
    // after switching to multiple selection so that isAllSelected has a current count.
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }

    // The table's dequeue, with the overlay of the cell cleared.
    TavexAssetraSortableListCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    TavexAssetraSortableListCellPtr visibleCellForIdentifier(const ns::Variant& identifier) const;
    TavexAssetraSortableListCellPtr visibleCellForRow(int row) const;
    // Asks the data source for the cell, unlike visibleCellForRow, and selects its row again if
    // its identifier is in the set.
    TavexAssetraSortableListCellPtr cellForRow(int row);
    float textPositionForColumn(std::uint32_t column) { return tableHeaderView_->textPositionForColumn(column); }
    void scrollToRowAnimated(std::uint32_t row, bool animated);

    void select(const ns::Variant& identifier);
    void deselect(const ns::Variant& identifier);
    void toggleSelect(const ns::Variant& identifier);
    bool isSelected(const ns::Variant& identifier) const;
    void clearSelectionSet();
    void selectAll();
    void deselectAll();
    bool isAllSelected() const;
    bool isCellInSelectionSet(const TavexAssetraSortableListCell& cell) const { return isSelected(cell.identifier()); }
    const std::vector<ns::Variant>& selectionSet() const { return selectionSet_; }
    // Counted by reloadData in multiple selection only.
    std::uint32_t selectableItemCount() const { return selectableItemCount_; }

    // The tap detector of multiple selection.
    void tap(int row);
    // Must stay in step with the selector name the timer is given.
    void tapTimerFired();
    // The visible cell a tap on `row` selects; a cell that cannot be selected is handed to the delegate
    // instead, and null comes back.
    TavexAssetraSortableListCellPtr selectableCellForTap(int row);
    void singleTap(int row);
    void doubleTap(int row);
    void handleTapGesture(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<TavexAssetraMuiTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<TavexAssetraSortableListHeaderView>& tableHeaderView() const { return tableHeaderView_; }

    void layoutSubviews() override;

    // The table's data source and delegate.
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    std::optional<ui::IndexPath> tableViewWillDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    // The header's delegate: the sort is stored and handed to the data source.
    void tableHeaderShouldSortBy(TavexAssetraSortableListHeaderView& header, ColumnSort sort) override;
    // Nothing here; the thumbnail-loading list follows the visible rows.
    void tableViewDidChangeVisibleCells(TavexAssetraMuiTableView&, const std::vector<ui::IndexPath>&) override {}

protected:
    void commonInitialization();

private:
    // Defined in the .cpp file, so it can be used only there.
    template <class Visit>
    void forEverySelectableCell(Visit&& visit);
    void resetTapDetector();

    std::shared_ptr<TavexAssetraMuiTableView> tableView_;
    std::shared_ptr<TavexAssetraSortableListHeaderView> tableHeaderView_;
    std::uint32_t selectableItemCount_ = 0;
    ColumnSort sort_;
    // 0 when idle, 1 while a first tap waits for its timer, 2 after a tap on another row restarted
    // the wait.
    int tapCount_ = 0;
    // The row the timer will report, or -1 when no tap is waiting.
    int tappedRow_ = -1;
    bool allowsMultipleSelection_ = false;
    // Identifiers in the order they were selected, without duplicates. Reloading does not prune
    // it, so it can hold items that are no longer listed.
    std::vector<ns::Variant> selectionSet_;
    // Null until setMetrics is called; the layout then uses a header height of 0.
    TavexAssetraMuiSortableListMetricsPtr metrics_;
    std::weak_ptr<TavexAssetraMuiSortableListDataSource> dataSource_;
    std::weak_ptr<TavexAssetraMuiSortableListDelegate> delegate_;
    // Keeps its last timer after firing, so check isValid as well as null.
    std::shared_ptr<ns::Timer> tapTimer_;
    std::shared_ptr<ui::TapGestureRecognizer> tableTap_;
};
