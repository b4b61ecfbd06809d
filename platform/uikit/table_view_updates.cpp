// Batches of row and section changes: the table maps the rows it showed before the batch onto the rows the
// data source holds after it, keeps the cells of rows that stay (sliding them to their new places), lets
// the cells of deleted and reloaded rows animate away and brings new rows in.

#include <algorithm>

#include "platform/uikit/table_view.h"

namespace ui {

namespace {

// Automatic and Middle have no motion of their own here: both become Fade. Every other value
// passes through, None included, which callers test to skip the animation.
TableViewRowAnimation resolved(TableViewRowAnimation a) {
    return a == TableViewRowAnimation::Automatic || a == TableViewRowAnimation::Middle ? TableViewRowAnimation::Fade
                                                                                       : a;
}

}  // namespace

// Batches nest by depth: changes queue in pending_ until the outermost endUpdates, so begin,
// begin, end applies nothing and the second end applies everything.
void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    // An end without a begin is ignored, which keeps the depth from going negative.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // pending_ is emptied before the batch is applied, so a change queued while applyUpdate calls
    // out to the data source starts a fresh batch.
    Update update = std::move(pending_);
    pending_ = Update();
    applyUpdate(update);
}

// The begin/end pair makes a lone call a batch of its own; within an outer batch it only queues,
// since the depth does not reach zero. The other four change methods work the same way.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    beginUpdates();
    for (auto& p : paths) pending_.inserts.push_back({p, animation});
    endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    beginUpdates();
    for (auto& p : paths) pending_.deletes.push_back({p, animation});
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    beginUpdates();
    for (auto& p : paths) pending_.reloads.push_back({p, animation});
    endUpdates();
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
    beginUpdates();
    for (int s : sections) pending_.insertedSections.push_back({s, animation});
    endUpdates();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
    beginUpdates();
    for (int s : sections) pending_.deletedSections.push_back({s, animation});
    endUpdates();
}

// Moves a cell to where an arriving row starts or a leaving row ends.
void TableView::placeLeavingCell(TableViewCell& cell, TableViewRowAnimation animation, bool arriving) {
    cg::Rect f = cell.frame();
    // The shift is one full height or width of the cell itself, from its current frame: a 44-high
    // cell at y 88 goes to 44 for Top and 132 for Bottom. Fade takes the default branch and
    // changes only alpha.
    switch (resolved(animation)) {
    case TableViewRowAnimation::Top: f.origin.y -= f.size.height; break;
    case TableViewRowAnimation::Bottom: f.origin.y += f.size.height; break;
    case TableViewRowAnimation::Left: f.origin.x -= f.size.width; break;
    case TableViewRowAnimation::Right: f.origin.x += f.size.width; break;
    default: break;
    }
    cell.setFrame(f);
    cell.setAlpha(0);
    (void)arriving;
}

// Checks the batch against the data source, maps old rows to new ones, then re-keys the visible
// cells and selection and animates the difference. Each inconsistency leads to a full reload
// before the row maps touch selected_ or visible_.
void TableView::applyUpdate(const Update& u) {
    if (!loaded_) {
        // Nothing shown yet: the data source's present state is all there is.
        ensureLoaded();
        setNeedsLayout();
        return;
    }
    // A drag in progress is dropped without a move while heights_ still describes the rows its
    // index paths refer to.
    if (reorderCell_) endReordering(false);
    auto ds = dataSource();
    // heights_ still holds the layout from before the batch, while the data source already answers
    // for the state after it; the two sets of counts are compared below.
    const int oldSections = static_cast<int>(heights_.size());
    std::vector<int> oldCounts;
    for (auto& h : heights_) oldCounts.push_back(static_cast<int>(h.size()));
    const int newSections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    std::vector<int> newCounts;
    for (int s = 0; s < newSections; ++s) newCounts.push_back(std::max(0, ds->tableViewNumberOfRowsInSection(*this, s)));

    auto fallback = [this] { reloadData(); };

    // Sections: the ones that stay keep their order.
    std::map<int, TableViewRowAnimation> deletedSections, insertedSections;
    for (auto& [s, a] : u.deletedSections) {
        if (s < 0 || s >= oldSections) return fallback();
        deletedSections[s] = a;
    }
    for (auto& [s, a] : u.insertedSections) {
        if (s < 0 || s >= newSections) return fallback();
        insertedSections[s] = a;
    }
    // The maps hold each section once, so duplicates do not distort the sum: 3 old sections with 1
    // deleted and 2 inserted must give 4.
    if (oldSections - static_cast<int>(deletedSections.size()) + static_cast<int>(insertedSections.size()) !=
        newSections)
        return fallback();
    // Old section to new section, -1 for a deleted one. With 3 old sections, 1 deleted and a new
    // one inserted at 0, the map is 1, -1, 2.
    std::vector<int> sectionMap(static_cast<std::size_t>(oldSections), -1);
    for (int s = 0, t = 0; s < oldSections; ++s) {
        if (deletedSections.count(s)) continue;
        while (insertedSections.count(t)) ++t;
        sectionMap[static_cast<std::size_t>(s)] = t++;
    }

    // Rows: deletions and reloads name old places, insertions new ones.
    std::map<IndexPath, TableViewRowAnimation> deleted, inserted, reloaded;
    for (auto& [p, a] : u.deletes) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[p.section]) return fallback();
        deleted[p] = a;
    }
    for (auto& [p, a] : u.reloads) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[p.section]) return fallback();
        // A row listed in both the deletes and the reloads counts only as deleted.
        if (!deleted.count(p)) reloaded[p] = a;
    }
    for (auto& [p, a] : u.inserts) {
        if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= newCounts[p.section]) return fallback();
        inserted[p] = a;
    }
    // A deleted or inserted section takes all its rows along, and its animation replaces one given
    // for a single row.
    for (auto& [s, a] : deletedSections)
        for (int r = 0; r < oldCounts[s]; ++r) deleted[{s, r}] = a;
    for (auto& [s, a] : insertedSections)
        for (int r = 0; r < newCounts[s]; ++r) inserted[{s, r}] = a;

    // Old row to new row, with nullopt for a row that goes away.
    std::map<IndexPath, std::optional<IndexPath>> rowMap;
    for (int s = 0; s < oldSections; ++s) {
        int t = sectionMap[static_cast<std::size_t>(s)];
        if (t < 0) {
            for (int r = 0; r < oldCounts[s]; ++r) rowMap[{s, r}] = std::nullopt;
            continue;
        }
        // n is the next new row to fill and skips places taken by insertions. With 4 old rows, row
        // 1 deleted and one inserted at 0, old rows 0, 2 and 3 become 1, 2 and 3.
        int n = 0, kept = 0;
        for (int r = 0; r < oldCounts[s]; ++r) {
            if (deleted.count({s, r})) {
                rowMap[{s, r}] = std::nullopt;
                continue;
            }
            while (inserted.count({t, n})) ++n;
            rowMap[{s, r}] = IndexPath{t, n++};
            ++kept;
        }
        // Reloaded rows are not in inserted yet; they count as kept. In the example above, 3 kept
        // and 1 arriving must equal the data source's 4.
        int arriving = static_cast<int>(std::count_if(inserted.begin(), inserted.end(),
                                                      [t](auto& e) { return e.first.section == t; }));
        if (kept + arriving != newCounts[t]) return fallback();
    }
    // A reloaded row leaves and a fresh one arrives at the same new place.
    for (auto& [p, a] : reloaded) inserted[*rowMap[p]] = a;

    // Comes after the last check that can fall back, and after oldCounts was taken from heights_.
    loadHeights();

    // Selection follows a row to its new place; deleted and reloaded rows lose theirs.
    std::set<IndexPath> selection;
    for (auto& p : selected_) {
        auto it = rowMap.find(p);
        if (it != rowMap.end() && it->second && !reloaded.count(p)) selection.insert(*it->second);
    }
    selected_ = std::move(selection);

    std::map<IndexPath, TableViewCellPtr> kept;
    std::vector<std::pair<TableViewCellPtr, IndexPath>> going;
    // Keyed by raw pointer, which stays valid because going holds the cells.
    std::map<TableViewCell*, TableViewRowAnimation> goingAnimation;
    for (auto& [p, cell] : visible_) {
        auto it = rowMap.find(p);
        if (it != rowMap.end() && it->second && !reloaded.count(p)) {
            kept[*it->second] = cell;
            continue;
        }
        auto a = deleted.count(p) ? deleted[p] : reloaded.count(p) ? reloaded[p] : TableViewRowAnimation::Fade;
        going.push_back({cell, p});
        goingAnimation[cell.get()] = a;
    }
    visible_ = std::move(kept);
    // The touched row was recorded under the old numbering.
    touchedRow_.reset();
    updateContentSize();
    cg::Point off = contentOffset(), max = maximumContentOffset(), min = minimumContentOffset();
    // Shrunken content can leave the offset past its end: at 500 with a maximum of 300 it becomes
    // 300, though not below the minimum. This precedes the choice of rows in sight.
    if (off.y > max.y) setContentOffset({off.x, std::max(min.y, max.y)});

    // Cells for rows now in sight, the arriving ones at their starting place.
    std::vector<IndexPath> wanted;
    rowsDisplayedInRect(bounds(), wanted);
    std::vector<TableViewCell*> arrivingCells;
    for (auto& p : wanted) {
        if (visible_.count(p)) continue;
        auto cell = makeCell(p);
        if (!cell) continue;
        visible_[p] = cell;
        auto in = inserted.find(p);
        // Rows that merely came into sight, or were inserted with None, get no starting offset and
        // no zero alpha.
        if (in != inserted.end() && resolved(in->second) != TableViewRowAnimation::None) {
            placeLeavingCell(*cell, in->second, true);
            arrivingCells.push_back(cell.get());
        }
    }
    for (auto& [p, cell] : visible_) {
        if (std::find(arrivingCells.begin(), arrivingCells.end(), cell.get()) == arrivingCells.end())
            configureCell(*cell, p, false);
    }

    // Rows deleted without animation go at once.
    std::vector<std::pair<TableViewCellPtr, IndexPath>> animatedAway;
    for (auto& [cell, p] : going) {
        if (resolved(goingAnimation[cell.get()]) == TableViewRowAnimation::None) recycle(cell, p);
        else {
            animatedAway.push_back({cell, p});
            // The cell is out of visible_ by now; the completion looks it up in leaving_ to know
            // it still has to recycle it.
            leaving_.push_back({cell, p});
            sendSubviewToBack(cell.get());
        }
    }

    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    auto shown = visible_;
    // The completion holds the cells weakly: their layers hold the animation that holds the completion.
    std::vector<std::pair<std::weak_ptr<TableViewCell>, IndexPath>> away;
    for (auto& [cell, p] : animatedAway) away.push_back({cell, p});
    // The animations block captures locals by reference, so it relies on running before this call
    // returns; the completion outlives the call and therefore captures by value.
    View::animateWithDuration(
        kRowAnimationDuration, 0, ViewAnimationOptionBeginFromCurrentState,
        [&] {
            // Kept cells slide from their old frames, while arriving ones come from their offset
            // and zero alpha to the same final state.
            for (auto& [p, cell] : shown) {
                cell->setFrame(rowRect(p));
                cell->setAlpha(1);
            }
            for (auto& [cell, p] : animatedAway) placeLeavingCell(*cell, goingAnimation[cell.get()], false);
        },
        [weak, away](bool) {
            auto self = std::static_pointer_cast<TableView>(weak.lock());
            if (!self) return;
            for (auto& [weakCell, p] : away) {
                auto cell = weakCell.lock();
                auto it = std::find_if(self->leaving_.begin(), self->leaving_.end(),
                                       [&](auto& entry) { return entry.first == cell; });
                if (!cell || it == self->leaving_.end()) continue;  // a reload took it already
                self->leaving_.erase(it);
                // placeLeavingCell left alpha at 0; without this reset the recycled cell could
                // come back invisible.
                cell->setAlpha(1);
                self->recycle(cell, p);
            }
        });
    setNeedsLayout();
}

}  // namespace ui
