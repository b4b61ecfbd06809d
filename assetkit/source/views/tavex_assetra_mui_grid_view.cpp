/*
 * Shows a scrolling grid that keeps only the tiles near the visible area in its container and
 * recycles the rest through a pool. New metrics or data go through reloadData, which empties the
 * container and asks for a layout; layoutSubviews then pools tiles that left the screen and asks
 * the data source for newly visible cells. Selection is a list of identifiers, not tiles, so it
 * survives recycling and reloads. Gestures find the tile under the finger, change that list and
 * then tell the data source. Create grids with make, since the setup needs a shared owner.
 */
#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kLargestInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallestInt32 = std::numeric_limits<std::int32_t>::min();

// Converts with clamping, because casting a double outside the target range is undefined in C++.
// The negated comparison also catches NaN, which becomes the smallest value.
std::int32_t toCellIndex(double v) {
    if (!(v > kSmallestInt32)) return kSmallestInt32;
    if (v >= kLargestInt32) return kLargestInt32;
    return static_cast<std::int32_t>(v);
}

// Edges that touch count: a tile whose edge lies on the visible rectangle's edge belongs to a cell the range
// still counts as visible, so it must stay placed or that cell would be skipped as "still placed" later.
bool touchesOrOverlaps(const cg::Rect& a, const cg::Rect& b) {
    return a.origin.x <= b.origin.x + b.size.width && b.origin.x <= a.origin.x + a.size.width &&
           a.origin.y <= b.origin.y + b.size.height && b.origin.y <= a.origin.y + a.size.height;
}

}  // namespace

std::shared_ptr<TavexAssetraMuiGridView> TavexAssetraMuiGridView::make(const cg::Rect& frame) {
    auto grid = std::make_shared<TavexAssetraMuiGridView>(frame);
    grid->commonInitialization();
    return grid;
}

TavexAssetraMuiGridView::TavexAssetraMuiGridView(const cg::Rect& frame) : ui::ScrollView(frame) {}

void TavexAssetraMuiGridView::commonInitialization() {
    // shared_from_this works only once a shared pointer owns the grid, so this setup cannot move
    // into the constructor.
    auto self = std::static_pointer_cast<TavexAssetraMuiGridView>(shared_from_this());
    registerSelector("handleTap:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleTap(*r);
    });
    registerSelector("handleDoubleTap:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleDoubleTap(*r);
    });
    registerSelector("handleLongPress:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleLongPress(*r);
    });
    doubleTapGesture_ = std::make_shared<ui::TapGestureRecognizer>(self, "handleDoubleTap:");
    doubleTapGesture_->setNumberOfTapsRequired(2);
    tapGesture_ = std::make_shared<ui::TapGestureRecognizer>(self, "handleTap:");
    // A single tap waits until a double tap is ruled out. Otherwise the first tap of a double tap
    // would toggle a tile before the second one selects or clears everything.
    tapGesture_->requireGestureRecognizerToFail(doubleTapGesture_);
    longPressGesture_ = std::make_shared<ui::LongPressGestureRecognizer>(self, "handleLongPress:");
    longPressGesture_->setMinimumPressDuration(kLongPressDuration);
    addGestureRecognizer(tapGesture_);
    addGestureRecognizer(doubleTapGesture_);
    addGestureRecognizer(longPressGesture_);

    accessibilityLabel_ = kAccessibilityLabel;
    multiSelect_ = true;
    tappingOffTileClearsSelection_ = true;
    setCanCancelContentTouches(true);
    selectedTiles_.clear();
    reusableTiles_.clear();
    tileContainerView_ = ui::View::make({});
    tileContainerView_->setClearsContextBeforeDrawing(false);
    addSubview(tileContainerView_);
    // The grid is its own scroll delegate, and the weak pointer keeps it from owning itself.
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
}

void TavexAssetraMuiGridView::setGridMetrics(const TavexAssetraMuiGridViewMetrics& metrics) {
    gridMetrics_ = metrics;
    reloadData();
}

void TavexAssetraMuiGridView::setExtraBottomMargin(std::int32_t margin) {
    extraBottomMargin_ = margin;
    // The margin only lengthens the scrollable area below the tiles, so no tile has to be placed
    // again.
    updateContentSize();
}

// Checks only the count the screen fixes, since updateContentSize works out the other. Row height
// and column width must be positive because layoutSubviews divides by them.
bool TavexAssetraMuiGridView::hasUsableMetrics() const {
    const auto& m = gridMetrics_;
    const bool fixedCountSet = m.variableRows ? m.gridColumns >= 1 : m.gridRows >= 1;
    return fixedCountSet && m.rowHeight > 0 && m.columnWidth > 0;
}

void TavexAssetraMuiGridView::updateContentSize() {
    auto source = dataSource();
    // A negative count is treated as zero. The 64-bit type keeps the rounding up below from
    // overflowing: 10 tiles in 4 columns give (10 + 3) / 4 = 3 rows.
    const std::int64_t n = source ? std::max(source->getNumberOfTiles(*this), 0) : 0;
    // A reference, so the computed count is stored in gridMetrics_ before the size is taken from
    // it.
    auto& m = gridMetrics_;
    // A grid laid out before its screen set metrics has no fixed count yet: it has no cells at all.
    if (m.variableRows)
        m.gridRows = m.gridColumns >= 1 ? static_cast<std::int32_t>((n + m.gridColumns - 1) / m.gridColumns) : 0;
    else
        m.gridColumns = m.gridRows >= 1 ? static_cast<std::int32_t>((n + m.gridRows - 1) / m.gridRows) : 0;
    const cg::Size size(m.WidthThatFits(), m.HeightThatFits() + extraBottomMargin_);
    setContentSize(size);
    // The container starts at the content's origin and fills it, so tile frames can be given in
    // content coordinates.
    tileContainerView_->setFrame({0, 0, size.width, size.height});
}

// Leaves an inverted range that contains no cell, so the next layout treats none as still placed
// and asks for them all.
void TavexAssetraMuiGridView::forgetVisibleRange() {
    firstVisibleRow_ = firstVisibleColumn_ = kLargestInt32;
    lastVisibleRow_ = lastVisibleColumn_ = kSmallestInt32;
}

// Visits the tile of every cell, on screen or not, so the cost grows with the whole grid. Cells
// for which the source has no tile are skipped, such as the last two of a 3 by 4 grid holding 10
// tiles.
template <class Visit>
void TavexAssetraMuiGridView::forEveryCellTile(Visit&& visit) {
    auto source = dataSource();
    if (!source) return;
    // Copied so that the loop bounds stay fixed while the source and the visitor run.
    const auto m = gridMetrics_;
    for (std::int64_t row = 0; row < m.gridRows; ++row) {
        for (std::int64_t column = 0; column < m.gridColumns; ++column) {
            auto tile = source->getTileViewTileForCell(*this, static_cast<int>(row * m.gridColumns + column));
            if (!tile) continue;
            visit(*source, tile);
            // A tile made only to be asked about goes to the pool, so the next one asked for is not made anew.
            if (!tile->superview()) queueReusableTile(tile);
        }
    }
}

// Selected identifiers are kept, and their tiles get the mark back when they are laid out again.
void TavexAssetraMuiGridView::reloadData() {
    updateContentSize();
    // A copy of the list, because the loop takes views out of the container as it goes.
    const std::vector<ui::ViewPtr> placed = tileContainerView_->subviews();
    for (const auto& view : placed) {
        if (auto tile = std::dynamic_pointer_cast<TavexAssetraMuiGridViewTile>(view))
            queueReusableTile(tile);
        else
            view->removeFromSuperview();
    }
    // The container is now empty. Without this, layoutSubviews would skip the cells of the old
    // range as still placed and leave them blank.
    forgetVisibleRange();
    // This count is what isAllSelected compares against. It takes a full pass over the cells, so
    // it is skipped when only one tile can be selected.
    if (multiSelect_) {
        selectableItemCount_ = 0;
        forEveryCellTile([this](TavexAssetraMuiGridViewDelegate& source, const TavexAssetraMuiGridViewTilePtr& tile) {
            if (source.isTileSelectable(*tile)) ++selectableItemCount_;
        });
    }
    setNeedsLayout();
}

void TavexAssetraMuiGridView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    const cg::Rect b = bounds();
    const std::vector<ui::ViewPtr> placed = tileContainerView_->subviews();
    // Tiles that left the screen are pooled first, so the source can reuse them for cells that
    // come into view in this same pass.
    for (const auto& view : placed) {
        auto tile = std::dynamic_pointer_cast<TavexAssetraMuiGridViewTile>(view);
        if (tile && !touchesOrOverlaps(tileContainerView_->convertRectToView(tile->frame(), this), b))
            queueReusableTile(tile);
    }
    // Avoids dividing by a zero row height or column width. Forgetting the range makes the first
    // layout with usable metrics place every visible cell.
    if (!hasUsableMetrics()) {
        forgetVisibleRange();
        return;
    }

    const auto& m = gridMetrics_;
    const double R = m.rowHeight, Q = m.columnWidth;
    // The first row whose bottom edge is not above the visible area. With row height 100, tile
    // height 90, top border 10 and minY 250, ceil((250 - 10 - 90) / 100) = 2: row 1 ends at 200
    // and is out, row 2 ends at 300 and is in.
    const std::int32_t firstRow = std::max(0, toCellIndex(std::ceil((b.minY() - m.gridTopBorder - m.tileHeight) / R)));
    // The last row whose top edge is not below the visible area. With the same metrics and maxY
    // 500, floor(490 / 100) = 4: row 4 starts at 410, row 5 only at 510. An empty grid gives -1,
    // so the loops do not run.
    const std::int32_t lastRow = std::min(m.gridRows - 1, toCellIndex(std::floor((b.maxY() - m.gridTopBorder) / R)));
    const std::int32_t firstColumn =
        std::max(0, toCellIndex(std::ceil((b.minX() - m.gridLeftBorder - m.tileWidth) / Q)));
    const std::int32_t lastColumn =
        std::min(m.gridColumns - 1, toCellIndex(std::floor((b.maxX() - m.gridLeftBorder) / Q)));

    // Sent at every layout, even if the range is unchanged, and before any tile is asked for.
    visibleGridLastColunmFirstRowLastRow(firstColumn, lastColumn, firstRow, lastRow);

    auto source = dataSource();
    if (source) {
        // Cells are visited in rising order, and the first one without a tile stops the rows as
        // well as the columns.
        bool ended = false;
        for (std::int32_t row = firstRow; row <= lastRow && !ended; ++row) {
            for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
                // Cells of the last range that are still visible kept their tiles above. Scrolling
                // from rows 2-4 to rows 3-5 with the same columns asks only for row 5.
                const bool stillPlaced = row >= firstVisibleRow_ && row <= lastVisibleRow_ &&
                                         column >= firstVisibleColumn_ && column <= lastVisibleColumn_;
                if (stillPlaced) continue;
                // Cells are numbered row by row: row 2, column 1 of a grid with 4 columns is cell
                // 9.
                const std::int64_t cell = static_cast<std::int64_t>(row) * m.gridColumns + column;
                auto tile = source->getTileViewTileForCell(*this, static_cast<int>(cell));
                if (!tile) {
                    ended = true;
                    break;
                }
                tile->setFrame({m.gridLeftBorder + column * Q, m.gridTopBorder + row * R,
                                static_cast<double>(m.tileWidth), static_cast<double>(m.tileHeight)});
                tileContainerView_->addSubview(tile);
                // Pooled tiles were reset to the normal look, so a selected one has to be marked
                // again.
                if (isSelected(tile->identifier())) tile->showTileAsSelected(false);
            }
        }
    }
    // Stored only after the loops, which compare against the previous range.
    firstVisibleRow_ = firstRow;
    lastVisibleRow_ = lastRow;
    firstVisibleColumn_ = firstColumn;
    lastVisibleColumn_ = lastColumn;
}

void TavexAssetraMuiGridView::visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow,
                                                                   int lastRow) {
    if (auto source = dataSource())
        source->visibleGridLastColunmFirstRowLastRow(firstColumn, lastColumn, firstRow, lastRow);
}

void TavexAssetraMuiGridView::scrollViewToTop(bool animated) { setContentOffset({0, 0}, animated); }

TavexAssetraMuiGridViewTilePtr TavexAssetraMuiGridView::dequeueReusableTileWithIdentifier(
    const std::string& identifier) {
    // The pool serves one identifier at a time and compares it by address, not by text. Callers
    // must pass the same long-lived string object each time, since another object, even with equal
    // text, empties the pool.
    if (reusableTilesIdentifier_ != &identifier) {
        reusableTiles_.clear();
        reusableTilesIdentifier_ = &identifier;
    }
    if (reusableTiles_.empty()) return nullptr;
    auto tile = reusableTiles_.back();
    reusableTiles_.pop_back();
    return tile;
}

void TavexAssetraMuiGridView::queueReusableTile(const TavexAssetraMuiGridViewTilePtr& tile) {
    if (!tile) return;
    tile->showTileAsNormal(false);
    // A tile listed twice could be handed out for two cells at once.
    if (std::find(reusableTiles_.begin(), reusableTiles_.end(), tile) == reusableTiles_.end())
        reusableTiles_.push_back(tile);
    // Done last, when the pool already holds a reference that keeps the tile alive outside the
    // container.
    tile->removeFromSuperview();
}

// Double tap selects or clears everything, so it is attached only while several tiles may be
// selected. The current selection is left as it is.
void TavexAssetraMuiGridView::setMultiSelect(bool multiSelect) {
    multiSelect_ = multiSelect;
    if (multiSelect)
        addGestureRecognizer(doubleTapGesture_);
    else
        removeGestureRecognizer(doubleTapGesture_);
}

bool TavexAssetraMuiGridView::isSelected(const ns::Variant& identifier) const {
    return std::find(selectedTiles_.begin(), selectedTiles_.end(), identifier) != selectedTiles_.end();
}

// Works for tiles that are off screen too: the identifier is recorded now, and layoutSubviews
// marks the tile when it is placed. The data source is not told, which is up to the caller.
void TavexAssetraMuiGridView::select(const ns::Variant& identifier) {
    if (isSelected(identifier)) return;
    // In single selection the old choice goes first, so the list never grows past one here.
    if (!multiSelect_) clearTileSelectionSet();
    selectedTiles_.push_back(identifier);
    if (auto tile = getTileForIdentifier(identifier)) tile->showTileAsSelected(true);
}

void TavexAssetraMuiGridView::deselect(const ns::Variant& identifier) {
    auto at = std::find(selectedTiles_.begin(), selectedTiles_.end(), identifier);
    if (at == selectedTiles_.end()) return;
    selectedTiles_.erase(at);
    if (auto tile = getTileForIdentifier(identifier)) tile->showTileAsNormal(true);
}

void TavexAssetraMuiGridView::clearTileSelectionSet() {
    if (selectedTiles_.empty()) return;
    // Must come before the list is emptied, because the list decides which tiles lose their mark.
    for (const auto& view : tileContainerView_->subviews()) {
        auto tile = std::dynamic_pointer_cast<TavexAssetraMuiGridViewTile>(view);
        if (tile && isSelected(tile->identifier())) tile->showTileAsNormal(false);
    }
    selectedTiles_.clear();
}

// Covers cells that are off screen too. Tiles already selected are not added again, so the list
// stays free of duplicates.
void TavexAssetraMuiGridView::selectAll() {
    forEveryCellTile([this](TavexAssetraMuiGridViewDelegate& source, const TavexAssetraMuiGridViewTilePtr& tile) {
        if (source.isTileSelectable(*tile)) select(tile->identifier());
    });
}

// Removes only identifiers that a selectable tile of the current data reports; others stay in the
// list.
void TavexAssetraMuiGridView::deselectAll() {
    forEveryCellTile([this](TavexAssetraMuiGridViewDelegate& source, const TavexAssetraMuiGridViewTilePtr& tile) {
        if (source.isTileSelectable(*tile)) deselect(tile->identifier());
    });
}

// Compares counts, not identifiers, using the count from the last reload in multiple selection.
// This works because select adds no identifier twice. Zero selectable tiles and an empty selection
// count as all selected.
bool TavexAssetraMuiGridView::isAllSelected() const { return selectableItemCount_ == selectedTiles_.size(); }

void TavexAssetraMuiGridView::toggleTileInSelectionSet(TavexAssetraMuiGridViewTile* tile) {
    if (!tile) return;
    const ns::Variant identifier = tile->identifier();
    if (isSelected(identifier))
        deselect(identifier);
    else
        select(identifier);
}

bool TavexAssetraMuiGridView::isTileInSelectionSet(const TavexAssetraMuiGridViewTile& tile) const {
    return isSelected(tile.identifier());
}

// Searches only the placed tiles, so null can simply mean that the tile is scrolled away.
TavexAssetraMuiGridViewTilePtr TavexAssetraMuiGridView::getTileForIdentifier(const ns::Variant& identifier) const {
    for (const auto& view : tileContainerView_->subviews()) {
        auto tile = std::dynamic_pointer_cast<TavexAssetraMuiGridViewTile>(view);
        if (tile && tile->identifier() == identifier) return tile;
    }
    return nullptr;
}

TavexAssetraMuiGridViewTilePtr TavexAssetraMuiGridView::getTappedTile(cg::Point point) const {
    for (const auto& view : tileContainerView_->subviews()) {
        auto tile = std::dynamic_pointer_cast<TavexAssetraMuiGridViewTile>(view);
        // Frames are converted to the grid's own coordinates, the ones the handlers pass the point
        // in. A point in the gap between tiles finds none.
        if (tile && tileContainerView_->convertRectToView(tile->frame(), this).contains(point)) return tile;
    }
    return nullptr;
}

void TavexAssetraMuiGridView::handleTap(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerStateRecognized) return;
    auto source = dataSource();
    if (!source) return;
    const cg::Point location = recognizer.locationInView(this);
    auto tile = getTappedTile(location);
    if (!tile) {
        // With this setting off, a tap beside the tiles changes nothing. With it on, the source is
        // told even if nothing was selected.
        if (!tappingOffTileClearsSelection_) return;
        clearTileSelectionSet();
        source->selectionClearedAction();
        return;
    }
    if (!source->shouldProcessTapGestureLocation(*tile, recognizer.locationInView(tile.get()))) return;
    if (!source->isTileSelectable(*tile)) {
        source->handleNonSelectableTileTap(*tile);
        return;
    }
    // Clearing comes before the count is taken. In single selection, tapping B while A is selected
    // reports 0 earlier tiles, while tapping A again reports 1 and ends with an empty selection.
    if (!isTileInSelectionSet(*tile) && !multiSelect_) clearTileSelectionSet();
    const int before = static_cast<int>(selectedTiles_.size());
    toggleTileInSelectionSet(tile.get());
    source->singleTapOnTileAction(before);
    // Sent in addition to the tap action when the tap removed the last selected tile.
    if (selectedTiles_.empty()) source->selectionClearedAction();
}

void TavexAssetraMuiGridView::handleDoubleTap(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerStateRecognized) return;
    auto source = dataSource();
    if (!source) return;
    auto tile = getTappedTile(recognizer.locationInView(this));
    if (!tile || !source->shouldProcessDoubleTapGestureLocation(*tile, recognizer.locationInView(tile.get()))) return;
    // Switches between all and none: with 3 of 10 selected, the first double tap selects all 10
    // and the next one clears them.
    if (isAllSelected())
        deselectAll();
    else
        selectAll();
    // The selection changes whichever tile was hit, but the action is sent only for a selectable
    // one.
    if (source->isTileSelectable(*tile)) source->doubleTapOnTileAction();
}

void TavexAssetraMuiGridView::handleLongPress(ui::GestureRecognizer& recognizer) {
    // Acts once, when the press is recognized and the finger is still down. Later states are
    // ignored, so one press toggles a tile a single time.
    if (recognizer.state() != ui::GestureRecognizerState::Began) return;
    auto source = dataSource();
    if (!source) return;
    auto tile = getTappedTile(recognizer.locationInView(this));
    if (!tile) {
        source->tapHoldOnEmptySpaceAction();
        return;
    }
    // A tile that cannot be selected still reports the press, with the selection unchanged.
    if (!source->isTileSelectable(*tile)) {
        source->tapHoldReleaseOnTileAction();
        return;
    }
    if (!isTileInSelectionSet(*tile) && !multiSelect_) clearTileSelectionSet();
    toggleTileInSelectionSet(tile.get());
    source->tapHoldReleaseOnTileAction();
    if (selectedTiles_.empty()) source->selectionClearedAction();
}
