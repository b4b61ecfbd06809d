// Moving a row by its reorder control: the row follows the finger, the other rows make room where it would
// land (as the delegate's target allows), and on release the table takes the new order and tells the data
// source.

#include <algorithm>

#include "platform/uikit/table_view.h"

namespace ui {

namespace {
constexpr double kMakeRoomDuration = 0.2;
// A finger this close to the top or bottom of the visible rows scrolls the table, faster the closer it is.
constexpr double kAutoscrollMargin = 30;
constexpr double kAutoscrollMaxSpeed = 600;
}

std::vector<std::vector<IndexPath>> TableView::orderAfterMove(const IndexPath& from, const IndexPath& to) const {
    std::vector<std::vector<IndexPath>> order(heights_.size());
    for (std::size_t s = 0; s < heights_.size(); ++s)
        for (std::size_t r = 0; r < heights_[s].size(); ++r)
            if (IndexPath{static_cast<int>(s), static_cast<int>(r)} != from)
                order[s].push_back({static_cast<int>(s), static_cast<int>(r)});
    auto& dest = order[static_cast<std::size_t>(to.section)];
    dest.insert(dest.begin() + std::clamp<std::ptrdiff_t>(to.row, 0, static_cast<std::ptrdiff_t>(dest.size())), from);
    return order;
}

IndexPath TableView::proposedIndexPathForReorder() const {
    // Where the rows stood when the drag began: moving down, the dragged row passes a row once its bottom
    // edge reaches that row's bottom edge; moving up, once its top edge reaches that row's top edge. A row
    // taller or shorter than its neighbours thus reaches every place, the first and the last too, while the
    // table holds it inside its content (comparing middles, a tall row held at the top could never pass a
    // short first row).
    const cg::Rect held = reorderCell_->frame();
    const cg::Float start = tops_[static_cast<std::size_t>(reorderFrom_.section)][static_cast<std::size_t>(reorderFrom_.row)];
    const bool down = held.minY() >= start;
    IndexPath last = reorderFrom_;
    for (std::size_t s = 0; s < heights_.size(); ++s) {
        int row = 0;
        for (std::size_t r = 0; r < heights_[s].size(); ++r) {
            IndexPath p{static_cast<int>(s), static_cast<int>(r)};
            if (p == reorderFrom_) continue;
            const cg::Float top = tops_[s][r], bottom = top + heights_[s][r];
            const bool passed = top < start ? !down && held.minY() <= top : down && held.maxY() >= bottom;
            const bool above = top < start ? !passed : passed;
            if (!above) return {static_cast<int>(s), row};
            ++row;
        }
        last = {static_cast<int>(s), row};
    }
    return last;
}

void TableView::layoutForReorder(bool animated) {
    auto order = orderAfterMove(reorderFrom_, reorderTo_);
    std::map<IndexPath, cg::Float> tops;
    cg::Float y = 0;
    for (auto& section : order)
        for (auto& p : section) {
            tops[p] = y;
            y += heights_[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)];
        }
    auto place = [&] {
        for (auto& [p, cell] : visible_) {
            if (cell == reorderCell_) continue;
            cg::Rect f = rowRect(p);
            f.origin.y = tops[p];
            if (cell->frame() != f) cell->setFrame(f);
        }
    };
    if (animated) View::animateWithDuration(kMakeRoomDuration, 0, ViewAnimationOptionBeginFromCurrentState, place);
    else place();
}

void TableView::beginReorderingCell(const TableViewCellPtr& cell, cg::Point point) {
    if (reorderCell_ || !editing_ || !cell) return;
    auto path = indexPathForCell(*cell);
    if (!path) return;
    touchedRow_.reset();
    reorderCell_ = cell;
    reorderFrom_ = reorderTo_ = *path;
    reorderGrabOffset_ = point.y - cell->frame().origin.y;
    bringSubviewToFront(cell.get());
}

void TableView::continueReordering(cg::Point point) {
    if (!reorderCell_) return;
    reorderFingerInView_ = point.y - contentOffset().y;
    updateAutoscroll();
    cg::Rect f = reorderCell_->frame();
    f.origin.y = std::clamp(point.y - reorderGrabOffset_, 0.0, std::max(0.0, total_ - f.size.height));
    reorderCell_->setFrame(f);
    IndexPath proposed = proposedIndexPathForReorder();
    IndexPath target = proposed;
    if (auto d = delegate()) target = d->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
                                  *this, reorderFrom_, proposed);
    // A target must be a place the row can take once it has left its own.
    if (target.section < 0 || target.section >= static_cast<int>(heights_.size())) return;
    int room = static_cast<int>(heights_[static_cast<std::size_t>(target.section)].size()) -
               (target.section == reorderFrom_.section ? 1 : 0);
    if (target.row < 0 || target.row > room) return;
    if (target == reorderTo_) return;
    reorderTo_ = target;
    layoutForReorder(true);
}

void TableView::endReordering(bool commit) {
    if (!reorderCell_) return;
    autoscrollSpeed_ = 0;
    if (autoscrollTimer_) autoscrollTimer_->invalidate();
    autoscrollTimer_.reset();
    IndexPath from = reorderFrom_, to = commit ? reorderTo_ : reorderFrom_;
    reorderCell_.reset();
    if (from != to) {
        commitMove(from, to);
        if (auto ds = dataSource()) ds->tableViewMoveRowAtIndexPathToIndexPath(*this, from, to);
    }
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    View::animateWithDuration(kMakeRoomDuration, 0, ViewAnimationOptionBeginFromCurrentState, [this] {
        for (auto& [p, cell] : visible_) cell->setFrame(rowRect(p));
    });
    setNeedsLayout();
}

void TableView::updateAutoscroll() {
    EdgeInsets in = contentInset();
    cg::Float top = in.top, bottom = bounds().size.height - in.bottom;
    cg::Float y = reorderFingerInView_;
    autoscrollSpeed_ = 0;
    if (reorderCell_ && y < top + kAutoscrollMargin && contentOffset().y > minimumContentOffset().y)
        autoscrollSpeed_ = -kAutoscrollMaxSpeed * std::min(1.0, (top + kAutoscrollMargin - y) / kAutoscrollMargin);
    else if (reorderCell_ && y > bottom - kAutoscrollMargin && contentOffset().y < maximumContentOffset().y)
        autoscrollSpeed_ = kAutoscrollMaxSpeed * std::min(1.0, (y - bottom + kAutoscrollMargin) / kAutoscrollMargin);
    if (autoscrollSpeed_ == 0) {
        if (autoscrollTimer_) autoscrollTimer_->invalidate();
        autoscrollTimer_.reset();
        return;
    }
    if (autoscrollTimer_) return;
    autoscrollLast_ = ns::RunLoop::main().now();
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    autoscrollTimer_ = ns::Timer::scheduledTimer(1.0 / 60, true, [weak](ns::Timer& timer) {
        auto self = std::static_pointer_cast<TableView>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->stepAutoscroll();
    });
}

void TableView::stepAutoscroll() {
    double now = ns::RunLoop::main().now();
    double dt = now - autoscrollLast_;
    autoscrollLast_ = now;
    if (!reorderCell_ || autoscrollSpeed_ == 0) return;
    cg::Point off = contentOffset();
    cg::Float y = std::clamp(off.y + autoscrollSpeed_ * dt, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({off.x, y});
    layoutIfNeeded();
    // The finger stays put on the screen, so the row it holds moves with the content.
    continueReordering({0, reorderFingerInView_ + y});
}

void TableView::commitMove(const IndexPath& from, const IndexPath& to) {
    auto order = orderAfterMove(from, to);
    std::map<IndexPath, IndexPath> moved;
    for (std::size_t s = 0; s < order.size(); ++s)
        for (std::size_t r = 0; r < order[s].size(); ++r)
            moved[order[s][r]] = {static_cast<int>(s), static_cast<int>(r)};
    auto& src = heights_[static_cast<std::size_t>(from.section)];
    cg::Float h = src[static_cast<std::size_t>(from.row)];
    src.erase(src.begin() + from.row);
    auto& dst = heights_[static_cast<std::size_t>(to.section)];
    dst.insert(dst.begin() + std::min<std::ptrdiff_t>(to.row, static_cast<std::ptrdiff_t>(dst.size())), h);
    recomputeTops();
    std::map<IndexPath, TableViewCellPtr> cells;
    for (auto& [p, cell] : visible_) cells[moved[p]] = cell;
    visible_ = std::move(cells);
    std::set<IndexPath> selection;
    for (auto& p : selected_) selection.insert(moved[p]);
    selected_ = std::move(selection);
}

}  // namespace ui
