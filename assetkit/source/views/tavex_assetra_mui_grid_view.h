#pragma once
// The kit's grid of tiles in a scroll view. It asks its data source for the tile of each cell that comes
// into view, recycles tiles that leave it, keeps a selection of tile identifiers in the order they were
// selected, and turns taps, double taps and long presses into selection changes and data-source calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/views/tavex_assetra_mui_grid_view_metrics.h"
#include "assetkit/source/views/tavex_assetra_mui_grid_view_tile.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/scroll_view.h"

class TavexAssetraMuiGridView;

// Optional methods have defaults that act as a data source that does not implement them.
class TavexAssetraMuiGridViewDelegate {
public:
    virtual ~TavexAssetraMuiGridViewDelegate() = default;
    virtual int getNumberOfTiles(TavexAssetraMuiGridView& grid) = 0;
    // The tile of cell row × columns + column; null for a cell past the last item.
    virtual TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) = 0;
    virtual bool isTileSelectable(TavexAssetraMuiGridViewTile& tile) = 0;
    virtual void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) = 0;
    // After a tap toggled a tile; `selectedBefore` is the selection count before the toggle.
    virtual void singleTapOnTileAction(int selectedBefore) = 0;
    virtual void tapHoldReleaseOnTileAction() = 0;
    virtual void selectionClearedAction() = 0;

    virtual void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow) {}
    // False swallows the tap.
    virtual bool shouldProcessTapGestureLocation(TavexAssetraMuiGridViewTile& tile, cg::Point location) { return true; }
    // A double tap does anything only when the data source answers yes.
    virtual bool shouldProcessDoubleTapGestureLocation(TavexAssetraMuiGridViewTile& tile, cg::Point location) {
        return false;
    }
    virtual void doubleTapOnTileAction() {}
    virtual void tapHoldOnEmptySpaceAction() {}
};

class TavexAssetraMuiGridView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static constexpr double kLongPressDuration = 0.3;
    static constexpr const char* kAccessibilityLabel = "FilePickerGridView";

    // Grids are made through make (or a subclass's own make), which runs the common initialisation.
    static std::shared_ptr<TavexAssetraMuiGridView> make(const cg::Rect& frame);
    explicit TavexAssetraMuiGridView(const cg::Rect& frame);

    void setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate> source) { dataSource_ = std::move(source); }
    std::shared_ptr<TavexAssetraMuiGridViewDelegate> dataSource() const { return dataSource_.lock(); }

    // Stores the metrics and reloads.
    void setGridMetrics(const TavexAssetraMuiGridViewMetrics& metrics);
    TavexAssetraMuiGridViewMetrics gridMetrics() const { return gridMetrics_; }
    void setExtraBottomMargin(std::int32_t margin);
    std::int32_t extraBottomMargin() const { return extraBottomMargin_; }

    virtual void reloadData();
    void updateContentSize();
    void layoutSubviews() override;
    void scrollViewToTop(bool animated);

    // The pool holds tiles of one identifier object: asking with another object (even of equal text)
    // empties it.
    TavexAssetraMuiGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);
    void queueReusableTile(const TavexAssetraMuiGridViewTilePtr& tile);

    void setMultiSelect(bool multiSelect);
    bool multiSelect() const { return multiSelect_; }
    void setTappingOffTileClearsSelection(bool clears) { tappingOffTileClearsSelection_ = clears; }
    bool tappingOffTileClearsSelection() const { return tappingOffTileClearsSelection_; }

    void select(const ns::Variant& identifier);
    void deselect(const ns::Variant& identifier);
    bool isSelected(const ns::Variant& identifier) const;
    void clearTileSelectionSet();
    void selectAll();
    void deselectAll();
    bool isAllSelected() const;
    void toggleTileInSelectionSet(TavexAssetraMuiGridViewTile* tile);
    bool isTileInSelectionSet(const TavexAssetraMuiGridViewTile& tile) const;
    // Identifiers, in the order they were selected.
    const std::vector<ns::Variant>& selectedTiles() const { return selectedTiles_; }
    std::uint32_t selectableItemCount() const { return selectableItemCount_; }

    TavexAssetraMuiGridViewTilePtr getTileForIdentifier(const ns::Variant& identifier) const;
    // In the grid's coordinates.
    TavexAssetraMuiGridViewTilePtr getTappedTile(cg::Point point) const;

    // Each layout's visible cells; the base tells the data source.
    virtual void visibleGridLastColunmFirstRowLastRow(int firstColumn, int lastColumn, int firstRow, int lastRow);

    const ui::ViewPtr& tileContainerView() const { return tileContainerView_; }
    std::size_t reusableTileCount() const { return reusableTiles_.size(); }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGesture() const { return doubleTapGesture_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressGesture() const { return longPressGesture_; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }

protected:
    void commonInitialization();
    std::int32_t firstVisibleRow() const { return firstVisibleRow_; }
    std::int32_t lastVisibleRow() const { return lastVisibleRow_; }
    std::int32_t firstVisibleColumn() const { return firstVisibleColumn_; }
    std::int32_t lastVisibleColumn() const { return lastVisibleColumn_; }

private:
    void handleTap(ui::GestureRecognizer& recognizer);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    // Asks for every cell's tile in row-major order.
    template <class Visit>
    void forEveryCellTile(Visit&& visit);
    bool hasUsableMetrics() const;
    void forgetVisibleRange();

    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTapGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPressGesture_;
    std::weak_ptr<TavexAssetraMuiGridViewDelegate> dataSource_;
    ui::ViewPtr tileContainerView_;
    const std::string* reusableTilesIdentifier_ = nullptr;
    std::vector<TavexAssetraMuiGridViewTilePtr> reusableTiles_;
    std::int32_t firstVisibleRow_ = 0;
    std::int32_t firstVisibleColumn_ = 0;
    std::int32_t lastVisibleRow_ = -1;
    std::int32_t lastVisibleColumn_ = -1;
    std::vector<ns::Variant> selectedTiles_;
    TavexAssetraMuiGridViewMetrics gridMetrics_;
    std::int32_t extraBottomMargin_ = 0;
    std::uint32_t selectableItemCount_ = 0;
    bool multiSelect_ = true;
    bool tappingOffTileClearsSelection_ = true;
    std::string accessibilityLabel_;
};
