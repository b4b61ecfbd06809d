/*
 * Shows sections of rows in a scroll view while keeping cells just for the rows in sight. Counts
 * and heights are asked for up front and become heights_, the running tops_ and the content size;
 * geometry queries then work from those numbers. Each layout compares the rows inside the bounds
 * with visible_, sends cells that left to the reuse pool and requests cells for rows that arrived.
 * A tap goes through the delegate's will and did calls before and after the selection changes,
 * while selection by code sends none of them.
 */
#include "platform/uikit/table_view.h"

#include <algorithm>

namespace ui {

TableView::TableView(const cg::Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    // Tables bounce vertically even when their rows fit, as on the platform.
    setAlwaysBounceVertical(true);
    setBackgroundColor(cg::Color::gray(1));
}

TableView::~TableView() {
    if (autoscrollTimer_) autoscrollTimer_->invalidate();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Only marks the heights as stale. The next call that reaches ensureLoaded asks the new
    // source.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    // One object serves both roles, so the scroll view has to be given it too. The heights are
    // read again because the delegate can override them row by row.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    if (loaded_) {
        loadHeights();
        updateContentSize();
        setNeedsLayout();
    }
}

void TableView::setRowHeight(cg::Float height) {
    rowHeight_ = height;
    if (loaded_) {
        // Reads everything again rather than just the heights, since rows the delegate answers for
        // keep its answer and not the new default.
        loadHeights();
        updateContentSize();
        setNeedsLayout();
    }
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Cells already on screen are told here; later ones get the style from configureCell.
    for (auto& [path, cell] : visible_) cell->setSeparator(separatorStyle_, separatorColor_);
}

void TableView::setSeparatorColor(const cg::Color& color) {
    separatorColor_ = color;
    for (auto& [path, cell] : visible_) cell->setSeparator(separatorStyle_, separatorColor_);
}

// --- Data -----------------------------------------------------------------------------------------

void TableView::ensureLoaded() {
    if (loaded_) return;
    // Set before the load so that a data source or delegate that queries the table while answering
    // does not start a second load inside the first.
    loaded_ = true;
    loadHeights();
    updateContentSize();
}

void TableView::loadHeights() {
    heights_.clear();
    auto ds = dataSource();
    auto d = delegate();
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    heights_.resize(static_cast<std::size_t>(sections));
    for (int s = 0; s < sections; ++s) {
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        auto& h = heights_[static_cast<std::size_t>(s)];
        // Rows start at the default height, which stays wherever the delegate gives no answer.
        // Negative counts and heights are taken as 0, and without a data source the table has no
        // sections.
        h.resize(static_cast<std::size_t>(rows), rowHeight_);
        if (!d) continue;
        for (int r = 0; r < rows; ++r) {
            if (auto answer = d->tableViewHeightForRowAtIndexPath(*this, {s, r}))
                h[static_cast<std::size_t>(r)] = std::max<cg::Float>(0, *answer);
        }
    }
    recomputeTops();
}

// Must follow each change to heights_, since both are indexed together. The tops run on across
// sections without gaps: heights 44, 44 and then 60 in a second section give tops 0, 44 and 88,
// and a total of 148.
void TableView::recomputeTops() {
    tops_.resize(heights_.size());
    cg::Float y = 0;
    for (std::size_t s = 0; s < heights_.size(); ++s) {
        tops_[s].resize(heights_[s].size());
        for (std::size_t r = 0; r < heights_[s].size(); ++r) {
            tops_[s][r] = y;
            y += heights_[s][r];
        }
    }
    total_ = y;
}

void TableView::updateContentSize() { setContentSize({bounds().size.width, total_}); }

void TableView::reloadData() {
    // Both refer to rows of the old data, so a drag or a pressed row does not survive a reload.
    reorderCell_.reset();
    touchedRow_.reset();
    // The cells are moved out before recycling because recycle calls the delegate, which may query
    // the table and should not find cells on their way out. The clear is needed since a moved-from
    // container has no specified contents.
    auto shown = std::move(visible_);
    visible_.clear();
    for (auto& [path, cell] : shown) recycle(cell, path);
    auto gone = std::move(leaving_);
    leaving_.clear();
    for (auto& [cell, path] : gone) {
        // These cells may have been partly transparent, and the reuse pool should hold opaque
        // ones.
        cell->setAlpha(1);
        recycle(cell, path);
    }
    selected_.clear();
    loaded_ = true;
    loadHeights();
    updateContentSize();
    // Rows that went away must not leave the view looking past the end.
    cg::Point off = contentOffset(), max = maximumContentOffset(), min = minimumContentOffset();
    // When the maximum offset lies below the minimum, the minimum wins.
    if (off.y > max.y) setContentOffset({off.x, std::max(min.y, max.y)});
    setNeedsLayout();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int>(heights_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(heights_.size())) return 0;
    return static_cast<int>(heights_[static_cast<std::size_t>(section)].size());
}

// Does not load anything itself, so callers run ensureLoaded first. rowRect indexes without checks
// and relies on this test.
bool TableView::isValid(const IndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<int>(heights_.size()) && p.row >= 0 &&
           p.row < static_cast<int>(heights_[static_cast<std::size_t>(p.section)].size());
}

cg::Rect TableView::rowRect(const IndexPath& p) const {
    auto s = static_cast<std::size_t>(p.section), r = static_cast<std::size_t>(p.row);
    return {0, tops_[s][r], bounds().size.width, heights_[s][r]};
}

cg::Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    ensureLoaded();
    return isValid(path) ? rowRect(path) : cg::Rect();
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(cg::Point point) {
    ensureLoaded();
    if (point.x < 0 || point.x >= bounds().size.width) return std::nullopt;
    for (std::size_t s = 0; s < heights_.size(); ++s) {
        auto& tops = tops_[s];
        // Finds the last row in the section that starts at or above the point, then checks that
        // the point is above its bottom. With tops 0, 44 and 88, y = 50 stops at 88 and steps back
        // to row 1. A row of height 0 cannot be hit.
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y);
        if (it == tops.begin()) continue;
        auto r = static_cast<std::size_t>(it - tops.begin()) - 1;
        if (point.y < tops[r] + heights_[s][r]) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
    }
    return std::nullopt;
}

void TableView::rowsDisplayedInRect(const cg::Rect& rect, std::vector<IndexPath>& out) const {
    cg::Float lo = rect.minY(), hi = rect.maxY();
    for (std::size_t s = 0; s < heights_.size(); ++s) {
        auto& tops = tops_[s];
        // The first row whose bottom lies below lo.
        auto it = std::upper_bound(tops.begin(), tops.end(), lo);
        // Steps back one row because the row that starts above lo may reach into the rectangle.
        // With rows of 44 and a rectangle from 100 to 200, the search stops at row 3 (132) and
        // goes back to row 2, giving rows 2, 3 and 4. Rows that merely touch an edge and rows of
        // height 0 are left out.
        std::size_t r = it == tops.begin() ? 0 : static_cast<std::size_t>(it - tops.begin()) - 1;
        for (; r < tops.size() && tops[r] < hi; ++r) {
            if (tops[r] + heights_[s][r] > lo && heights_[s][r] > 0)
                out.push_back({static_cast<int>(s), static_cast<int>(r)});
        }
    }
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const cg::Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    rowsDisplayedInRect(rect.standardized(), out);
    return out;
}

// --- Cells ----------------------------------------------------------------------------------------

TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    // A null result tells the data source to build a new cell.
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    TableViewCellPtr cell = it->second.back();
    // Taken out of the pool before it is handed over, so the same cell cannot serve two rows.
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

TableViewCellPtr TableView::makeCell(const IndexPath& path) {
    auto ds = dataSource();
    if (!ds) return nullptr;
    TableViewCellPtr cell = ds->tableViewCellForRowAtIndexPath(*this, path);
    if (!cell) return nullptr;
    cell->contentView();
    cell->setAlpha(1);
    // Frame and table state are set before the delegate's will-display call, so the delegate sees
    // the cell as it will appear and its changes are not overwritten by this setup.
    cell->setFrame(rowRect(path));
    configureCell(*cell, path, false);
    if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
    insertSubviewAtIndex(cell, 0);
    cell->layoutIfNeeded();
    return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& path, bool animated) {
    auto ds = dataSource();
    auto d = delegate();
    // Everything is set again, even to defaults, because a reused cell still carries the state of
    // its former row.
    cell.setSeparator(separatorStyle_, separatorColor_);
    cell.setSelected(selected_.count(path) > 0, false);
    bool editable = editing_ && ds && ds->tableViewCanEditRowAtIndexPath(*this, path);
    TableViewCellEditingStyle style = TableViewCellEditingStyle::None;
    bool indent = true, canMove = false;
    if (editable) {
        // Without a delegate an editable row offers deletion and is indented. A row that is not
        // editable keeps style None and cannot be moved.
        style = d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
        indent = d ? d->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, path) : true;
        canMove = ds->tableViewCanMoveRowAtIndexPath(*this, path);
    }
    cell.applyTableState(editable, style, indent, canMove, animated);
}

// Callers take the cell out of their own container first. The delegate hears of it once it has
// left the view, and a cell without a reuse identifier is not kept for another row.
void TableView::recycle(const TableViewCellPtr& cell, const IndexPath& path) {
    cell->removeFromSuperview();
    cell->setHighlighted(false, false);
    if (auto d = delegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
    if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::layoutCells() {
    ensureLoaded();
    // The content is as wide as the table, so a resize has to reach the scroll view.
    if (contentSize().width != bounds().size.width) updateContentSize();
    // Inside a batch the data source may already hold rows the table has not taken yet, so the cells stay as
    // they are until the batch ends.
    if (updateDepth_ > 0) return;
    std::vector<IndexPath> wanted;
    rowsDisplayedInRect(bounds(), wanted);
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    for (auto it = visible_.begin(); it != visible_.end();) {
        // The dragged cell is kept even when its own row has scrolled out of sight, or the drag
        // would lose its view.
        if (wantedSet.count(it->first) || it->second == reorderCell_) {
            ++it;
            continue;
        }
        // Both are copied because erase destroys the entry, and recycle still needs the cell and
        // its path.
        auto cell = it->second;
        auto path = it->first;
        it = visible_.erase(it);
        recycle(cell, path);
    }
    for (const auto& path : wanted) {
        auto it = visible_.find(path);
        if (it == visible_.end()) {
            // A row whose data source returned no cell is not recorded, so the next layout asks
            // for it again.
            if (auto cell = makeCell(path)) visible_[path] = cell;
        } else if (!reorderCell_) {
            it->second->setFrame(rowRect(path));
        }
    }
    // While a row is dragged the others stand where the drag puts them.
    if (reorderCell_) {
        bringSubviewToFront(reorderCell_.get());
        layoutForReorder(false);
    }
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutCells();
}

TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& path) {
    // Lays out first so that the answer fits the current scroll position. Rows out of sight give
    // null.
    layoutCells();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (auto& [path, c] : visible_)
        if (c.get() == &cell) return path;
    return std::nullopt;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
    layoutCells();
    std::vector<TableViewCellPtr> out;
    for (auto& [path, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutCells();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

// --- Scrolling ------------------------------------------------------------------------------------

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!isValid(path)) return;
    cg::Rect r = rowRect(path);
    if (position == TableViewScrollPosition::None) {
        scrollRectToVisible(r, animated);
        return;
    }
    // The insets are left out of the usable height. For a row from 440 to 484 in a table 400 high
    // with a top inset of 64, Top gives 376, Middle 462 - 168 - 64 = 230 and Bottom 84, before the
    // clamp.
    EdgeInsets in = contentInset();
    cg::Float h = bounds().size.height;
    cg::Float y = 0;
    switch (position) {
    case TableViewScrollPosition::Top: y = r.minY() - in.top; break;
    case TableViewScrollPosition::Middle: y = r.midY() - (h - in.top - in.bottom) / 2 - in.top; break;
    default: y = r.maxY() - h + in.bottom; break;
    }
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// --- Selection ------------------------------------------------------------------------------------

bool TableView::selectionAllowedNow() const { return editing_ ? allowsSelectionDuringEditing_ : allowsSelection_; }

// Editing has its own pair of flags, so setEditing can change what a tap does without touching the
// selection.
bool TableView::multipleSelectionNow() const {
    return editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position) {
    ensureLoaded();
    if (!isValid(path)) return;
    if (!multipleSelectionNow()) {
        // Loops over a copy because deselectRowAtIndexPath erases from selected_.
        for (auto other : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (other != path) deselectRowAtIndexPath(other, animated);
    }
    selected_.insert(path);
    // A row out of sight needs no update now; configureCell reads selected_ when its cell is made.
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    selected_.erase(path);
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::userSelect(const IndexPath& path) {
    auto d = delegate();
    // With multiple selection a tap on a selected row takes it out again. In single mode such a
    // tap goes on and sends the will and did select calls once more.
    if (multipleSelectionNow() && selected_.count(path)) {
        auto target = d ? d->tableViewWillDeselectRowAtIndexPath(*this, path) : std::optional<IndexPath>(path);
        // The delegate may refuse with an empty answer or name another row, which has to be
        // selected for there to be anything to undo.
        if (!target || !selected_.count(*target)) return;
        deselectRowAtIndexPath(*target, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *target);
        return;
    }
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, path) : std::optional<IndexPath>(path);
    if (!target || !isValid(*target)) return;
    if (!multipleSelectionNow()) {
        // A copy again, since both the loop body and the delegate calls can change selected_.
        for (auto other : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (other == *target) continue;
            auto away = d ? d->tableViewWillDeselectRowAtIndexPath(*this, other) : std::optional<IndexPath>(other);
            if (!away || !selected_.count(*away)) continue;
            deselectRowAtIndexPath(*away, false);
            if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *away);
        }
    }
    if (!isValid(*target)) return;  // a delegate may have changed the rows
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, Event*) {
    touchedRow_.reset();
    // Tracks a single finger, and none while a row is being dragged. The row is only highlighted
    // here; selection waits for the finger to lift.
    if (touches.size() != 1 || !selectionAllowedNow() || reorderCell_) return;
    touchedRow_ = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (touchedRow_)
        if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(true, false);
}

void TableView::touchesEnded(const TouchSet& touches, Event*) {
    if (!touchedRow_ || touches.empty()) return;
    IndexPath path = *touchedRow_;
    // Forgotten before userSelect runs, since the delegate may reload the table from there.
    touchedRow_.reset();
    if (auto it = visible_.find(path); it != visible_.end()) it->second->setHighlighted(false, false);
    // Sliding to another row or off the rows before lifting selects nothing, as an empty result
    // equals no path.
    if (indexPathForRowAtPoint(touches.front()->locationInView(this)) == path) userSelect(path);
}

void TableView::touchesCancelled(const TouchSet&, Event*) {
    if (!touchedRow_) return;
    // A cancelled touch only loses its highlight and does not select.
    if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(false, false);
    touchedRow_.reset();
}

bool TableView::touchesShouldCancelInContentView(View* view) {
    // A finger on a reorder control drags the row, never the table.
    for (View* v = view; v && v != this; v = v->superview().get())
        if (dynamic_cast<TableViewCellReorderControl*>(v)) return false;
    return ScrollView::touchesShouldCancelInContentView(view);
}

// --- Editing --------------------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated) {
    if (editing_ == editing) return;
    // Ends the drag while the table is still in its old mode, before the cells are set up for the
    // new one.
    if (reorderCell_) endReordering(false);
    editing_ = editing;
    // Only cells on screen are changed here; later ones pick up the mode in makeCell.
    for (auto& [path, cell] : visible_) configureCell(*cell, path, animated);
}

}  // namespace ui
