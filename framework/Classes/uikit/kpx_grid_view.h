#pragma once
// The framework's scrolling grid of reusable tiles. It asks its data source for the number of cells and for
// the tile of each cell that scrolls into view, recycles tiles that scroll out through one cache, keeps a
// selection of tile identifiers and turns taps and long presses on tiles into data-source calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_grid_view_tile.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/scroll_view.h"

class KPXGridView;

class KPXGridViewDelegate {
public:
    virtual ~KPXGridViewDelegate() = default;
    virtual std::int32_t getNumberOfTiles(KPXGridView& grid) = 0;
    // The tile of a cell (row × columns + column), or null past the last cell, which ends the layout pass.
    virtual KPXGridViewTilePtr getTileViewTileForCell(KPXGridView& grid, std::int32_t cell) = 0;
    virtual bool allowSelection(KPXGridViewTile& tile) = 0;
    // After a tap on a tile with an identifier; `selectedBefore` counts the selection before the tap toggled.
    virtual void singleTapOnTileActionTapLocationTappedTile(std::int32_t selectedBefore, cg::Point location,
                                                             KPXGridViewTile& tile) = 0;
    virtual void tapHoldReleaseOnTileAction() = 0;
    virtual void selectionClearedAction() = 0;
    // At the end of every tap and the start of every long press; the tile may be null.
    virtual void singleTapActionTappedTile(cg::Point location, KPXGridViewTile* tile) = 0;
};

class KPXGridView : public ui::ScrollView, public ui::ScrollViewDelegate, public ui::GestureRecognizerDelegate {
public:
    static std::shared_ptr<KPXGridView> make(const cg::Rect& frame);
    explicit KPXGridView(const cg::Rect& frame);

    void setDataSource(std::weak_ptr<KPXGridViewDelegate> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<KPXGridViewDelegate> dataSource() const { return dataSource_.lock(); }

    // Stores the metrics and reloads.
    void setGridMetrics(const KPXGridViewMetrics& metrics);
    const KPXGridViewMetrics& gridMetrics() const { return metrics_; }
    // Updates the content size only.
    void setExtraBottomMargin(std::int32_t margin);
    std::int32_t extraBottomMargin() const { return extraBottomMargin_; }
    // Turning it off with more than one selected identifier clears the selection.
    void setMultiSelect(bool multiSelect);
    bool multiSelect() const { return multiSelect_; }

    void reloadData();
    // Identifiers are compared by identity: one shared constant per kind of tile. Asking with another
    // string object empties the cache.
    KPXGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);
    void queueReusableTile(const KPXGridViewTilePtr& tile);
    void scrollViewToTop(bool animated);

    void selectTileSelect(KPXGridViewTile* tile, bool select);
    void toggleTileInSelectionSet(KPXGridViewTile* tile);
    bool isTileInSelectionSet(const KPXGridViewTile& tile) const;
    void clearTileSelectionSet();
    // Replaces the selection (identifiers of gone items pruned by the caller); tiles in view change their look.
    void setSelectedTiles(std::vector<ns::Variant> identifiers);
    // The first tile of the container whose frame holds the point (content coordinates).
    KPXGridViewTilePtr getTappedTile(cg::Point point) const;

    const std::vector<ns::Variant>& selectedTiles() const { return selected_; }
    const ui::ViewPtr& tileContainerView() const { return container_; }
    std::size_t cachedTileCount() const { return cache_.size(); }

    void layoutSubviews() override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;

    static constexpr double kLongPressDuration = 0.3;

private:
    void commonSetup();
    void updateContentSize();
    void handleTap(ui::GestureRecognizer& recognizer);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    bool selectionContains(const ns::Variant& identifier) const;
    void removeFromSelection(const ns::Variant& identifier);

    std::weak_ptr<KPXGridViewDelegate> dataSource_;
    KPXGridViewMetrics metrics_;
    std::int32_t extraBottomMargin_ = 0;
    bool multiSelect_ = true;
    std::vector<ns::Variant> selected_;
    ui::ViewPtr container_;
    std::vector<KPXGridViewTilePtr> cache_;
    const std::string* reuseIdentifier_ = nullptr;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    std::int32_t firstVisibleRow_ = 0;
    std::int32_t lastVisibleRow_ = 0;
    std::int32_t firstVisibleColumn_ = 0;
    std::int32_t lastVisibleColumn_ = 0;
};
