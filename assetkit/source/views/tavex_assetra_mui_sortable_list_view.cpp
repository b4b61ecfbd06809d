/*
 * Runs a list whose selection is a vector of identifiers, with the table's selected rows kept in
 * step through the data source's lookup from identifier to row. In single selection the table's
 * did-select and did-deselect calls go straight to singleTap. In multiple selection the
 * will-select and will-deselect calls refuse the table's own change and feed tap, whose timer
 * decides between singleTap and doubleTap. Both get their cell from selectableCellForTap, change
 * the selection and then call the delegate. Call reloadData after the items change, because
 * isAllSelected relies on the count taken there.
 */
#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"

#include <algorithm>

std::shared_ptr<TavexAssetraMuiSortableListView> TavexAssetraMuiSortableListView::make(const cg::Rect& frame) {
    auto list = std::make_shared<TavexAssetraMuiSortableListView>(frame);
    // Initialisation uses shared_from_this, which needs a shared_ptr that already owns the list,
    // so it cannot move into the constructor.
    list->commonInitialization();
    return list;
}

TavexAssetraMuiSortableListView::TavexAssetraMuiSortableListView(const cg::Rect& frame) : ui::View(frame) {}

void TavexAssetraMuiSortableListView::commonInitialization() {
    auto self = std::static_pointer_cast<TavexAssetraMuiSortableListView>(shared_from_this());
    resetTapDetector();
    tableView_ = std::make_shared<TavexAssetraMuiTableView>(cg::Rect(), ui::TableViewStyle::Plain);
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setMuiDelegate(std::weak_ptr<TavexAssetraMuiTableViewDelegate>(self));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table permits several selected rows in both modes; the limit of one in single selection
    // is kept by select, which clears the set first.
    tableView_->setAllowsMultipleSelection(true);
    addSubview(tableView_);
    tableHeaderView_ = TavexAssetraSortableListHeaderView::make({});
    tableHeaderView_->setDelegate(std::weak_ptr<TavexAssetraSortableListHeaderViewDelegate>(self));
    addSubview(tableHeaderView_);
    selectionSet_.clear();
    sort_ = ColumnSort();
    // The registered names must match the strings given to the recogniser below and to the timers
    // in tap.
    registerSelector("handleTapGesture:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleTapGesture(*r);
    });
    registerSelector("tapTimerFired:", [this] { tapTimerFired(); });
    tableTap_ = std::make_shared<ui::TapGestureRecognizer>(self, "handleTapGesture:");
    // The recogniser covers the entire table, so touches must still reach the rows or tapping
    // could no longer select them.
    tableTap_->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tableTap_);
    selectableItemCount_ = 0;
}

void TavexAssetraMuiSortableListView::layoutSubviews() {
    ui::View::layoutSubviews();
    // A header height of 44 in a list of 320 by 480 puts the table at y 44 with height 436. Before
    // metrics are set the header has no height and the table fills the list.
    const double header = metrics_ ? metrics_->headerHeight : 0;
    const cg::Size size = bounds().size;
    tableHeaderView_->setFrame({0, 0, size.width, header});
    tableView_->setFrame({0, header, size.width, size.height - header});
}

void TavexAssetraMuiSortableListView::setMetrics(TavexAssetraMuiSortableListMetricsPtr metrics) {
    if (metrics == metrics_) return;
    metrics_ = std::move(metrics);
    // Null metrics leave the column widths, alignments and row height as they were; only the
    // header height drops to 0 at the next layout.
    if (metrics_) {
        tableHeaderView_->setColumnWidths(metrics_->columnWidths);
        tableHeaderView_->setColumnAlignments(metrics_->columnAlignments);
        tableView_->setRowHeight(metrics_->rowHeight);
    }
    setNeedsLayout();
}

// Visits cells in row order, asking the data source for each row's cell, whether or not the row is
// on screen. Nothing is visited unless both data source and delegate are alive. The row count is
// read once, so a visitor must not add or remove rows.
template <class Visit>
void TavexAssetraMuiSortableListView::forEverySelectableCell(Visit&& visit) {
    auto source = dataSource();
    auto d = delegate();
    if (!source || !d) return;
    const int n = source->numberOfRowsInListView(*this);
    for (int row = 0; row < n; ++row) {
        auto cell = source->listViewCellForRow(*this, row);
        if (cell && d->listViewIsCellSelectable(*this, *cell)) visit(*cell);
    }
}

void TavexAssetraMuiSortableListView::reloadData() {
    tableView_->reloadData();
    // Single selection leaves the count at its former value; only multiple selection pays for
    // asking for every cell.
    if (!allowsMultipleSelection_) return;
    selectableItemCount_ = 0;
    forEverySelectableCell([this](TavexAssetraSortableListCell&) { ++selectableItemCount_; });
}

TavexAssetraSortableListCellPtr TavexAssetraMuiSortableListView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto cell = std::dynamic_pointer_cast<TavexAssetraSortableListCell>(tableView_->dequeueReusableCellWithIdentifier(identifier));
    if (cell) cell->setOverlay(nullptr);
    return cell;
}

// Searches only the cells the table has in view. The cast skips the plain cells that
// tableViewCellForRowAtIndexPath puts in for missing ones.
TavexAssetraSortableListCellPtr TavexAssetraMuiSortableListView::visibleCellForIdentifier(
    const ns::Variant& identifier) const {
    for (const auto& c : tableView_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<TavexAssetraSortableListCell>(c);
        if (cell && cell->identifier() == identifier) return cell;
    }
    return nullptr;
}

TavexAssetraSortableListCellPtr TavexAssetraMuiSortableListView::visibleCellForRow(int row) const {
    return std::dynamic_pointer_cast<TavexAssetraSortableListCell>(
        tableView_->cellForRowAtIndexPath(ui::IndexPath::forRowInSection(row, 0)));
}

TavexAssetraSortableListCellPtr TavexAssetraMuiSortableListView::cellForRow(int row) {
    auto source = dataSource();
    auto cell = source ? source->listViewCellForRow(*this, row) : nullptr;
    // A cell coming into view may not show that its item is selected. Calling select again adds no
    // second entry, but it does select the row in the table.
    if (cell && !cell->isSelected() && isSelected(cell->identifier())) select(cell->identifier());
    return cell;
}

void TavexAssetraMuiSortableListView::scrollToRowAnimated(std::uint32_t row, bool animated) {
    // Only an empty table is caught here; the caller must pass a row that exists.
    if (tableView_->numberOfRowsInSection(0) <= 0) return;
    tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRowInSection(static_cast<int>(row), 0),
                                       ui::TableViewScrollPosition::Middle, animated);
}

// A linear search, so selecting all of n rows costs on the order of n² comparisons.
bool TavexAssetraMuiSortableListView::isSelected(const ns::Variant& identifier) const {
    return std::find(selectionSet_.begin(), selectionSet_.end(), identifier) != selectionSet_.end();
}

// An identifier enters the set at most once. It is stored even when the data source is gone or
// does not list it; then only the table's row is left alone.
void TavexAssetraMuiSortableListView::select(const ns::Variant& identifier) {
    if (!isSelected(identifier)) {
        if (!allowsMultipleSelection_) clearSelectionSet();
        selectionSet_.push_back(identifier);
    }
    auto source = dataSource();
    if (!source) return;
    const std::uint32_t row = source->listViewRowForIdentifier(*this, identifier);
    if (row == TavexAssetraMuiSortableListDataSource::kNotFound) return;
    tableView_->selectRowAtIndexPath(ui::IndexPath::forRowInSection(static_cast<int>(row), 0), false,
                                     ui::TableViewScrollPosition::None);
}

// Drops the identifier even if its item is no longer listed; the table is touched only when a row
// is found.
void TavexAssetraMuiSortableListView::deselect(const ns::Variant& identifier) {
    auto at = std::find(selectionSet_.begin(), selectionSet_.end(), identifier);
    if (at != selectionSet_.end()) selectionSet_.erase(at);
    auto source = dataSource();
    if (!source) return;
    const std::uint32_t row = source->listViewRowForIdentifier(*this, identifier);
    if (row == TavexAssetraMuiSortableListDataSource::kNotFound) return;
    tableView_->deselectRowAtIndexPath(ui::IndexPath::forRowInSection(static_cast<int>(row), 0), false);
}

void TavexAssetraMuiSortableListView::toggleSelect(const ns::Variant& identifier) {
    if (isSelected(identifier))
        deselect(identifier);
    else
        select(identifier);
}

void TavexAssetraMuiSortableListView::clearSelectionSet() {
    if (selectionSet_.empty()) return;
    // Rows are deselected while the set still holds the identifiers needed to find them. This
    // method does not tell the delegate; callers do that.
    if (auto source = dataSource()) {
        for (const auto& identifier : selectionSet_) {
            const std::uint32_t row = source->listViewRowForIdentifier(*this, identifier);
            if (row != TavexAssetraMuiSortableListDataSource::kNotFound)
                tableView_->deselectRowAtIndexPath(ui::IndexPath::forRowInSection(static_cast<int>(row), 0), false);
        }
    }
    selectionSet_.clear();
}

// In single selection each select clears the one before, so only the last selectable row stays
// selected.
void TavexAssetraMuiSortableListView::selectAll() {
    forEverySelectableCell([this](TavexAssetraSortableListCell& cell) { select(cell.identifier()); });
}

// Reaches only items the data source lists now, unlike clearSelectionSet, which also drops
// identifiers of items that have gone.
void TavexAssetraMuiSortableListView::deselectAll() {
    forEverySelectableCell([this](TavexAssetraSortableListCell& cell) { deselect(cell.identifier()); });
}

// Compares sizes, not identifiers: 3 selectable cells and 3 selected identifiers count as all, and
// so do 0 and 0.
bool TavexAssetraMuiSortableListView::isAllSelected() const { return selectableItemCount_ == selectionSet_.size(); }

void TavexAssetraMuiSortableListView::resetTapDetector() {
    tapCount_ = 0;
    tappedRow_ = -1;
}

// Two taps on row 4 within the interval become one doubleTap(4); a lone tap becomes singleTap(4)
// when the timer fires.
void TavexAssetraMuiSortableListView::tap(int row) {
    // The timer object is kept after it fires, so a non-null pointer alone does not mean that a
    // tap is waiting.
    const bool pending = tapTimer_ && tapTimer_->isValid();
    if (tapCount_ == 0) {
        tapCount_ = 1;
        tappedRow_ = row;
        // The timer holds the list weakly: a list gone before it fires is not called.
        tapTimer_ = ns::Timer::scheduledTimer(kDoubleTapInterval, self(), "tapTimerFired:", {}, false);
        return;
    }
    if (tapCount_ == 1 && pending) {
        // Otherwise the first tap's timer would still fire and add a single tap after the double
        // tap.
        tapTimer_->invalidate();
        if (row == tappedRow_) {
            resetTapDetector();
            doubleTap(row);
        } else {
            // A count of 2 matches neither branch, so further taps are ignored until the restarted
            // timer fires and reports this row.
            tapCount_ = 2;
            tappedRow_ = row;
            tapTimer_ = ns::Timer::scheduledTimer(kDoubleTapInterval, self(), "tapTimerFired:", {}, false);
        }
    }
}

void TavexAssetraMuiSortableListView::tapTimerFired() {
    // Copied first, because resetTapDetector sets tappedRow_ back to -1.
    const int row = tappedRow_;
    resetTapDetector();
    singleTap(row);
}

// The cell is looked up when the tap is acted on, so a row that scrolled out of view while the
// timer ran gives null and the tap does nothing.
TavexAssetraSortableListCellPtr TavexAssetraMuiSortableListView::selectableCellForTap(int row) {
    auto cell = visibleCellForRow(row);
    auto d = delegate();
    if (!cell || !d) return nullptr;
    if (!d->listViewIsCellSelectable(*this, *cell)) {
        d->listViewHandleNonSelectableCellTap(*this, *cell);
        return nullptr;
    }
    return cell;
}

void TavexAssetraMuiSortableListView::singleTap(int row) {
    auto cell = selectableCellForTap(row);
    if (!cell) return;
    auto d = delegate();
    // The selection changes before the delegate is called, so the delegate sees the new state.
    toggleSelect(cell->identifier());
    d->listViewSingleTapOnCellAction(*this, *cell);
    if (selectionSet_.empty()) d->listViewSelectionClearedAction(*this);
}

void TavexAssetraMuiSortableListView::doubleTap(int row) {
    auto cell = selectableCellForTap(row);
    if (!cell) return;
    auto d = delegate();
    // With everything selected a double tap deselects, otherwise it completes the selection. The
    // tapped cell gets no separate toggle.
    if (isAllSelected())
        deselectAll();
    else
        selectAll();
    d->listViewDoubleTapOnCellAction(*this, *cell);
}

void TavexAssetraMuiSortableListView::handleTapGesture(ui::GestureRecognizer& recognizer) {
    // With nothing selected there is nothing to clear, and the delegate gets no cleared call.
    if (recognizer.state() != ui::GestureRecognizerStateRecognized || selectionSet_.empty()) return;
    // The point and the cell frames share the table's coordinates. If the last visible row ends at
    // y 300, a tap at 300 is left to the row and one at 301 clears the selection.
    const cg::Point p = recognizer.locationInView(tableView_.get());
    const auto cells = tableView_->visibleCells();
    // With no row in view every tap lies below the last row.
    if (!cells.empty() && p.y <= cells.back()->frame().maxY()) return;
    clearSelectionSet();
    if (auto d = delegate()) d->listViewSelectionClearedAction(*this);
}

int TavexAssetraMuiSortableListView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    auto source = dataSource();
    return source ? source->numberOfRowsInListView(*this) : 0;
}

ui::TableViewCellPtr TavexAssetraMuiSortableListView::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& path) {
    auto cell = cellForRow(path.row);
    if (cell) return cell;
    // The table needs a cell for each row it shows, so a blank one stands in when the data source
    // is gone or returns null.
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
}

std::optional<ui::IndexPath> TavexAssetraMuiSortableListView::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    // In multiple selection the empty result stops the table from selecting the row itself, so the
    // did-select call does not follow and tap alone decides.
    if (!allowsMultipleSelection_) return path;
    tap(path.row);
    return std::nullopt;
}

std::optional<ui::IndexPath> TavexAssetraMuiSortableListView::tableViewWillDeselectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    if (!allowsMultipleSelection_) return path;
    tap(path.row);
    return std::nullopt;
}

// Reached by taps in single selection, where the will-select call let the row through; singleTap
// then brings the identifier set into line.
void TavexAssetraMuiSortableListView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    singleTap(path.row);
}

void TavexAssetraMuiSortableListView::tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    singleTap(path.row);
}

void TavexAssetraMuiSortableListView::tableHeaderShouldSortBy(TavexAssetraSortableListHeaderView&, ColumnSort sort) {
    sort_ = sort;
    if (auto source = dataSource()) source->listViewShouldSortBy(*this, sort);
}
