/*
 * Shows a large grid while holding tiles only for the cells around the viewport. Tiles are
 * subviews of one container as large as the content. A reload recycles them, resets the remembered
 * range of cells and requests layout; the layout pass then retires tiles outside the bounds, asks
 * the data source for cells new to the range and remembers that range. The selection holds
 * identifiers, not tiles, so it outlives recycling. Grids must come from make, which sets up the
 * container and gestures the rest relies on.
 */
#include "framework/Classes/uikit/kpx_grid_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/uikit/control.h"

namespace {

// As a first index, paired with the smallest integer as the last, this makes a range that no cell
// lies in.
constexpr std::int32_t kNoRange = std::numeric_limits<std::int32_t>::max();

// Casting a double outside the integer range is undefined, so both ends are pinned first. The
// negated comparison also sends NaN to the minimum.
std::int32_t clampToInt32(double v) {
    if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

// Setup takes a shared pointer to the grid itself, which exists only once make_shared has
// returned, so the constructor can't do it.
std::shared_ptr<KPXGridView> KPXGridView::make(const cg::Rect& frame) {
    auto grid = std::make_shared<KPXGridView>(frame);
    grid->commonSetup();
    return grid;
}

KPXGridView::KPXGridView(const cg::Rect& frame) : ui::ScrollView(frame) {}

void KPXGridView::commonSetup() {
    auto self = std::static_pointer_cast<KPXGridView>(shared_from_this());
    registerSelector("handleTap:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleTap(*r);
    });
    registerSelector("handleLongPress:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleLongPress(*r);
    });
    tap_ = std::make_shared<ui::TapGestureRecognizer>(self, "handleTap:");
    tap_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
    addGestureRecognizer(tap_);
    longPress_ = std::make_shared<ui::LongPressGestureRecognizer>(self, "handleLongPress:");
    longPress_->setMinimumPressDuration(kLongPressDuration);
    longPress_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
    addGestureRecognizer(longPress_);

    multiSelect_ = true;
    setCanCancelContentTouches(true);
    selected_.clear();
    cache_.clear();
    container_ = ui::View::make({});
    container_->setClearsContextBeforeDrawing(false);
    addSubview(container_);
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
}

// Tile frames are set only when a tile is added during layout, so new metrics need a full reload
// to move the tiles already in view.
void KPXGridView::setGridMetrics(const KPXGridViewMetrics& metrics) {
    metrics_ = metrics;
    reloadData();
}

void KPXGridView::setExtraBottomMargin(std::int32_t margin) {
    extraBottomMargin_ = margin;
    updateContentSize();
}

void KPXGridView::setMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    if (!multiSelect && selected_.size() > 1) clearTileSelectionSet();
}

// One dimension is fixed by the metrics and the other is derived from the tile count, rounded up:
// 10 tiles in 4 columns give (10 + 3) / 4 = 3 rows.
void KPXGridView::updateContentSize() {
    auto source = dataSource();
    // Held in 64 bits so that the rounding-up addition below can't overflow.
    const std::int64_t n = source ? source->getNumberOfTiles(*this) : 0;
    // A fixed dimension below 1 would divide by zero; a grid always has at least one row or column.
    if (metrics_.variableRows) {
        metrics_.gridColumns = std::max(metrics_.gridColumns, 1);
        metrics_.gridRows = static_cast<std::int32_t>((n + metrics_.gridColumns - 1) / metrics_.gridColumns);
    } else {
        metrics_.gridRows = std::max(metrics_.gridRows, 1);
        metrics_.gridColumns = static_cast<std::int32_t>((n + metrics_.gridRows - 1) / metrics_.gridRows);
    }
    const KPXGridViewMetrics& m = metrics_;
    // columnWidth is the distance between the left edges of neighbouring tiles, gap included, so
    // the last column adds only its tile width. With tiles 100 wide, a pitch of 110, 3 columns and
    // a border of 10 the width is 100 + 220 + 20 = 340.
    const double width = m.gridColumns >= 1
                             ? std::floor(m.tileWidth + double(m.columnWidth) * (m.gridColumns - 1) +
                                          2.0 * m.gridLeftRightBorder)
                             : 0;
    double height = m.gridRows >= 1
                        ? std::floor(m.tileHeight + double(m.rowHeight) * (m.gridRows - 1) + 2.0 * m.gridTopBottomBorder)
                        : 0;
    // Added after the empty case, so a grid without rows still gets this margin as its height.
    height += extraBottomMargin_;
    setContentSize({width, height});
    container_->setFrame({0, 0, width, height});
}

void KPXGridView::reloadData() {
    updateContentSize();
    // Copied, because recycling a tile removes it from the container during the loop.
    const std::vector<ui::ViewPtr> shown = container_->subviews();
    for (const auto& view : shown) {
        if (auto tile = std::dynamic_pointer_cast<KPXGridViewTile>(view)) {
            queueReusableTile(tile);
        } else {
            view->removeFromSuperview();
        }
    }
    // An empty range makes the next layout pass treat each visible cell as new.
    firstVisibleRow_ = firstVisibleColumn_ = kNoRange;
    lastVisibleRow_ = lastVisibleColumn_ = std::numeric_limits<std::int32_t>::min();
    setNeedsLayout();
}

KPXGridViewTilePtr KPXGridView::dequeueReusableTileWithIdentifier(const std::string& identifier) {
    // Only the address is kept and compared, so the string must outlive its use here; equal text
    // in another object counts as a different identifier.
    if (reuseIdentifier_ != &identifier) {
        cache_.clear();
        reuseIdentifier_ = &identifier;
    }
    if (cache_.empty()) return nullptr;
    KPXGridViewTilePtr tile = cache_.back();
    cache_.pop_back();
    return tile;
}

// The selected look is taken off before caching, so a reused tile doesn't carry it to another
// cell; layout puts it back by identifier. A tile that declines caching just leaves the container.
void KPXGridView::queueReusableTile(const KPXGridViewTilePtr& tile) {
    if (!tile) return;
    tile->showTileAsNormal();
    if (tile->shouldTileBeCached()) cache_.push_back(tile);
    tile->removeFromSuperview();
}

void KPXGridView::scrollViewToTop(bool animated) { setContentOffset({0, 0}, animated); }

bool KPXGridView::selectionContains(const ns::Variant& identifier) const {
    return std::find(selected_.begin(), selected_.end(), identifier) != selected_.end();
}

// Removes every equal entry, which matters because setSelectedTiles stores its list without
// dropping duplicates.
void KPXGridView::removeFromSelection(const ns::Variant& identifier) {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), identifier), selected_.end());
}

// In single-select mode the old selection goes first, so selecting replaces it, and deselecting
// clears it whichever tile is passed.
void KPXGridView::selectTileSelect(KPXGridViewTile* tile, bool select) {
    if (!tile) return;
    if (!multiSelect_) clearTileSelectionSet();
    if (select) {
        tile->showTileAsSelected();
        const ns::Variant id = tile->identifier();
        if (!selectionContains(id)) selected_.push_back(id);
    } else if (multiSelect_) {
        tile->showTileAsNormal();
        removeFromSelection(tile->identifier());
    }
}

// Ignores the single-select mode; the gesture handlers clear the old selection before calling it.
void KPXGridView::toggleTileInSelectionSet(KPXGridViewTile* tile) {
    if (!tile) return;
    const ns::Variant id = tile->identifier();
    if (selectionContains(id)) {
        removeFromSelection(id);
        tile->showTileAsNormal();
    } else {
        selected_.push_back(id);
        tile->showTileAsSelected();
    }
}

bool KPXGridView::isTileInSelectionSet(const KPXGridViewTile& tile) const {
    return selectionContains(tile.identifier());
}

void KPXGridView::clearTileSelectionSet() {
    if (selected_.empty()) return;
    // The looks are reset before the set is emptied, since the set tells which tiles to change.
    // Tiles outside the container already became normal when they were queued.
    const std::vector<ui::ViewPtr> shown = container_->subviews();
    for (const auto& view : shown) {
        auto tile = std::dynamic_pointer_cast<KPXGridViewTile>(view);
        if (tile && selectionContains(tile->identifier())) tile->showTileAsNormal();
    }
    selected_.clear();
}

// Compares old and new so that only tiles whose state changed are touched: going from {a, b} to
// {b, c} makes a normal, c selected and leaves b alone.
void KPXGridView::setSelectedTiles(std::vector<ns::Variant> identifiers) {
    const std::vector<ns::Variant> before = std::move(selected_);
    selected_ = std::move(identifiers);
    for (const auto& view : container_->subviews()) {
        auto tile = std::dynamic_pointer_cast<KPXGridViewTile>(view);
        if (!tile) continue;
        const ns::Variant id = tile->identifier();
        const bool was = std::find(before.begin(), before.end(), id) != before.end();
        const bool now = selectionContains(id);
        if (was && !now) tile->showTileAsNormal();
        if (now && !was) tile->showTileAsSelected();
    }
}

KPXGridViewTilePtr KPXGridView::getTappedTile(cg::Point point) const {
    for (const auto& view : container_->subviews()) {
        auto tile = std::dynamic_pointer_cast<KPXGridViewTile>(view);
        // Tile frames are in container coordinates, which equal content coordinates because the
        // container sits at the content origin.
        if (tile && tile->frame().contains(point)) return tile;
    }
    return nullptr;
}

void KPXGridView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    const cg::Rect b = bounds();
    const std::vector<ui::ViewPtr> shown = container_->subviews();
    for (const auto& view : shown) {
        auto tile = std::dynamic_pointer_cast<KPXGridViewTile>(view);
        if (tile && !tile->frame().intersects(b)) queueReusableTile(tile);
    }
    const KPXGridViewMetrics& m = metrics_;
    // Without a positive pitch no cell has a place.
    if (!(m.rowHeight > 0) || !(m.columnWidth > 0)) return;

    // The first row whose bottom edge reaches the top of the bounds. With minY 250, border 10,
    // tile height 100 and pitch 110 this is ceil(140 / 110) = 2: row 1 ends at 220, row 2 at 330.
    // A negative result, as when pulled past the top, becomes 0.
    double first = std::ceil((b.minY() - m.gridTopBottomBorder - m.tileHeight) / m.rowHeight);
    const std::int32_t firstRow = first > 0 ? clampToInt32(first) : 0;
    // The last row whose top edge is within the bounds, capped at the grid's last row. An empty
    // grid gives -1, so the loop doesn't run.
    const std::int32_t lastRow =
        std::min<std::int32_t>(m.gridRows - 1, clampToInt32(std::floor((b.maxY() - m.gridTopBottomBorder) / m.rowHeight)));
    first = std::ceil((b.minX() - m.gridLeftRightBorder - m.tileWidth) / m.columnWidth);
    const std::int32_t firstColumn = first > 0 ? clampToInt32(first) : 0;
    const std::int32_t lastColumn = std::min<std::int32_t>(
        m.gridColumns - 1, clampToInt32(std::floor((b.maxX() - m.gridLeftRightBorder) / m.columnWidth)));

    auto source = dataSource();
    bool ended = !source;
    for (std::int32_t row = firstRow; row <= lastRow && !ended; ++row) {
        for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
            // Only cells outside the previous pass's range are requested: moving from rows 0–5 to
            // rows 1–6 asks for row 6 alone.
            const bool wasShown = row >= firstVisibleRow_ && row <= lastVisibleRow_ &&
                                  column >= firstVisibleColumn_ && column <= lastVisibleColumn_;
            if (wasShown) continue;
            // Multiplied in 64 bits to avoid overflow; with 4 columns, row 2 and column 1 give
            // cell 9.
            const std::int64_t cell = std::int64_t(row) * m.gridColumns + column;
            KPXGridViewTilePtr tile = source->getTileViewTileForCell(*this, static_cast<std::int32_t>(cell));
            if (!tile) {
                // Cells are numbered row by row, so every later cell is past the end too.
                ended = true;
                break;
            }
            tile->setFrame({m.gridLeftRightBorder + column * double(m.columnWidth),
                            m.gridTopBottomBorder + row * double(m.rowHeight), double(m.tileWidth),
                            double(m.tileHeight)});
            container_->addSubview(tile);
            if (selectionContains(tile->identifier())) tile->showTileAsSelected();
        }
    }
    // Stored even if the pass ended early or had no source. Cells in this range are asked for
    // again only after a reload or once they have left it, so call reloadData when the data
    // changes.
    firstVisibleRow_ = firstRow;
    lastVisibleRow_ = lastRow;
    firstVisibleColumn_ = firstColumn;
    lastVisibleColumn_ = lastColumn;
}

void KPXGridView::handleTap(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerStateRecognized) return;
    // The data source's callbacks may release the last outside reference to the grid, so it is
    // held until the handler returns.
    auto keepAlive = shared_from_this();
    const cg::Point location = recognizer.locationInView(this);
    KPXGridViewTilePtr tile = getTappedTile(location);
    auto source = dataSource();
    if (tile && !tile->identifier().isNil()) {
        const bool allowed = source && source->allowSelection(*tile);
        // Clearing comes before both the count and the toggle. In single-select mode the count is
        // therefore 0 and a tap on the selected tile selects it again; in multi-select mode with 2
        // selected, the count is 2.
        if (allowed && !multiSelect_) clearTileSelectionSet();
        const auto before = static_cast<std::int32_t>(selected_.size());
        if (allowed) toggleTileInSelectionSet(tile.get());
        if (source) source->singleTapOnTileActionTapLocationTappedTile(before, location, *tile);
        // Reached when the toggle removed the last identifier, and also when selection was refused
        // while nothing was selected.
        if (selected_.empty() && source) source->selectionClearedAction();
    } else if (!tile) {
        clearTileSelectionSet();
        if (source) source->selectionClearedAction();
    }
    if (source) source->singleTapActionTappedTile(location, tile.get());
}

void KPXGridView::handleLongPress(ui::GestureRecognizer& recognizer) {
    // Began arrives once per press, while the finger is still down, so holding or moving on
    // doesn't toggle the tile again.
    if (recognizer.state() != ui::GestureRecognizerState::Began) return;
    auto keepAlive = shared_from_this();
    const cg::Point location = recognizer.locationInView(this);
    KPXGridViewTilePtr tile = getTappedTile(location);
    auto source = dataSource();
    if (tile && !tile->identifier().isNil()) {
        // Unlike a tap, a press on a tile that refuses selection skips the selection callbacks
        // altogether.
        if (source && source->allowSelection(*tile)) {
            if (!multiSelect_) clearTileSelectionSet();
            toggleTileInSelectionSet(tile.get());
            source->tapHoldReleaseOnTileAction();
            if (selected_.empty()) source->selectionClearedAction();
        }
    } else if (!tile) {
        clearTileSelectionSet();
        if (source) source->selectionClearedAction();
    }
    if (source) source->singleTapActionTappedTile(location, tile.get());
}

// Keeps taps and presses on a control inside a tile from also selecting that tile. Recognizers
// other than these two, such as the scroll view's own, receive the touch regardless.
bool KPXGridView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) {
    if (&recognizer != tap_.get() && &recognizer != longPress_.get()) return true;
    return !std::dynamic_pointer_cast<ui::Control>(touch.view());
}
