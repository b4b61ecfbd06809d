/*
 * Serves rows from a plain vector and logs the list's callbacks for a test to compare. A row
 * number picks an item from `order`, the item becomes the cell's identifier, and the tap callbacks
 * read it back from the cell, so the logs hold item numbers and not rows. A test can therefore
 * reorder the items and still recognize them.
 */
#pragma once
// A sortable list's data source and delegate for tests: items named by numbers, listed in an order the test
// sets, some of them folders (not selectable), and a record of what the list told them.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"
#include "platform/uikit/label.h"

class RecordingListSource : public TavexAssetraMuiSortableListDataSource, public TavexAssetraMuiSortableListDelegate {
public:
    // Has to be set before the first row is asked for, since new cells are built with it.
    std::weak_ptr<TavexAssetraMuiSortableListView> list;
    std::vector<int> order;  // item numbers, row by row
    std::set<int> folders;

    std::vector<ColumnSort> sorts;
    std::vector<int> singleTaps, doubleTaps, nonSelectableTaps;
    int cleared = 0;

    static int itemOf(const TavexAssetraSortableListCell& cell) { return static_cast<int>(cell.identifier().integerValue()); }

    int numberOfRowsInListView(TavexAssetraMuiSortableListView&) override { return static_cast<int>(order.size()); }
    TavexAssetraSortableListCellPtr listViewCellForRow(TavexAssetraMuiSortableListView& l, int row) override {
        auto cell = l.dequeueReusableCellWithIdentifier("row");
        // A reused cell still has its column views, so they are added only to a new one; the
        // identifier and the name are written every time.
        if (!cell) {
            cell = TavexAssetraSortableListCell::initWithSortableListViewReuseIdentifier(list.lock(), "row");
            // addColumnView checks the count against the list the cell was built with. The list
            // needs at least one column, because front() below must find a view.
            for (std::size_t c = 0; c < l.headerColumnNames().size(); ++c)
                cell->addColumnView(std::make_shared<ui::Label>(cg::Rect()));
        }
        // at() throws for a row outside `order` instead of reading past its end.
        const int item = order.at(static_cast<std::size_t>(row));
        cell->setIdentifier(ns::Variant(static_cast<std::int64_t>(item)));
        if (auto name = std::dynamic_pointer_cast<ui::Label>(cell->columnViews().front()))
            name->setText("Item " + std::to_string(item));
        return cell;
    }
    std::uint32_t listViewRowForIdentifier(TavexAssetraMuiSortableListView&, const ns::Variant& id) override {
        // With order 7, 3, 9 the identifier 3 gives row 1, and 5 gives kNotFound.
        auto at = std::find(order.begin(), order.end(), static_cast<int>(id.integerValue()));
        return at == order.end() ? kNotFound : static_cast<std::uint32_t>(at - order.begin());
    }
    // Only records the request; `order` stays as it is until the test changes it.
    void listViewShouldSortBy(TavexAssetraMuiSortableListView&, ColumnSort sort) override { sorts.push_back(sort); }

    bool listViewIsCellSelectable(TavexAssetraMuiSortableListView&, TavexAssetraSortableListCell& cell) override {
        // `folders` holds item numbers, so a folder stays unselectable wherever it is listed.
        return !folders.count(itemOf(cell));
    }
    void listViewHandleNonSelectableCellTap(TavexAssetraMuiSortableListView&, TavexAssetraSortableListCell& cell) override {
        nonSelectableTaps.push_back(itemOf(cell));
    }
    void listViewSingleTapOnCellAction(TavexAssetraMuiSortableListView&, TavexAssetraSortableListCell& cell) override {
        singleTaps.push_back(itemOf(cell));
    }
    void listViewDoubleTapOnCellAction(TavexAssetraMuiSortableListView&, TavexAssetraSortableListCell& cell) override {
        doubleTaps.push_back(itemOf(cell));
    }
    void listViewSelectionClearedAction(TavexAssetraMuiSortableListView&) override { ++cleared; }
};
