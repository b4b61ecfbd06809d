#pragma once
// A grid data source for tests: a number of tiles whose identifiers are their cell numbers, some cells
// standing for folders (not selectable), and a record of everything the grid asked and told.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"

// A tile that records the selection looks it was sent, oldest first: "S" selected, "N" normal, with "!" when
// the change was to show at once.
class RecordingGridTile : public TavexAssetraMuiGridViewTile {
public:
    RecordingGridTile() : TavexAssetraMuiGridViewTile(cg::Rect()) {}
    ns::Variant identifier() const override { return id; }
    void showTileAsSelected(bool animated) override { looks.push_back(animated ? "S" : "S!"); }
    void showTileAsNormal(bool animated) override { looks.push_back(animated ? "N" : "N!"); }

    ns::Variant id;
    std::vector<std::string> looks;
};

// Fixed columns of 80-point tiles on a 100-point pitch with 10-point borders.
inline TavexAssetraMuiGridViewMetrics pitchedColumns(int columns) {
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridColumns = columns;
    m.SetHorizontalBorder(10);
    m.SetVerticalBorder(10);
    m.tileWidth = m.tileHeight = 80;
    m.columnWidth = m.rowHeight = 100;
    return m;
}

class RecordingGridSource : public TavexAssetraMuiGridViewDelegate {
public:
    inline static const std::string kTileIdentifier = "RecordingGridTile";

    int count = 0;
    std::set<int> folders;
    bool answersDoubleTap = false;  // false acts as a source without the question
    bool doubleTapAnswer = true;

    std::vector<int> askedCells;
    std::vector<int> singleTaps;
    std::vector<int> nonSelectableTaps;
    int holdReleases = 0;
    int holdsOnEmptySpace = 0;
    int cleared = 0;
    int doubleTapActions = 0;
    std::vector<std::vector<int>> visibleRanges;
    std::vector<std::shared_ptr<RecordingGridTile>> made;

    int getNumberOfTiles(TavexAssetraMuiGridView&) override { return count; }
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override {
        askedCells.push_back(cell);
        if (cell < 0 || cell >= count) return nullptr;
        auto tile = std::dynamic_pointer_cast<RecordingGridTile>(grid.dequeueReusableTileWithIdentifier(kTileIdentifier));
        if (!tile) {
            tile = std::make_shared<RecordingGridTile>();
            made.push_back(tile);
        }
        tile->id = ns::Variant(static_cast<std::int64_t>(cell));
        return tile;
    }
    bool isTileSelectable(TavexAssetraMuiGridViewTile& tile) override {
        return !folders.count(static_cast<int>(tile.identifier().integerValue()));
    }
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) override {
        nonSelectableTaps.push_back(static_cast<int>(tile.identifier().integerValue()));
    }
    void singleTapOnTileAction(int before) override { singleTaps.push_back(before); }
    void tapHoldReleaseOnTileAction() override { ++holdReleases; }
    void selectionClearedAction() override { ++cleared; }
    void visibleGridLastColunmFirstRowLastRow(int c0, int c1, int r0, int r1) override {
        visibleRanges.push_back({c0, c1, r0, r1});
    }
    bool shouldProcessDoubleTapGestureLocation(TavexAssetraMuiGridViewTile&, cg::Point) override {
        return answersDoubleTap && doubleTapAnswer;
    }
    void doubleTapOnTileAction() override { ++doubleTapActions; }
    void tapHoldOnEmptySpaceAction() override { ++holdsOnEmptySpace; }

    std::shared_ptr<RecordingGridTile> tileOf(int cell) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->id == ns::Variant(static_cast<std::int64_t>(cell)) && (*it)->superview()) return *it;
        return nullptr;
    }
};
