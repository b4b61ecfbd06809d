/*
 * Supplies the data and the recorder that the table view tests share. Tests write directly to the
 * fields of Rows, and the table reads them through the callbacks, so a change to the sections has
 * to be followed by a reload or a matching update call. The callbacks append to one log in call
 * order, which take hands over and clears, so that a test can look at one action at a time. The
 * free functions build row names and read back what the table displays.
 */
#pragma once
// A table data source and delegate over lists of row names, recording what the table asks and tells.

#include <string>
#include <vector>

#include "platform/uikit/table_view.h"

namespace tabletest {

// Movability, height and refusal go by a row's name, not its position, so they follow the row when
// it moves. Rows with equal names share these settings.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    // Starts as one empty section, not as no sections.
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<std::string> movable;                 // names whose rows can move
    std::vector<std::pair<std::string, cg::Float>> heights;  // names with their own height
    // Entries read as a word and section:row, such as "didSelect 0:2"; a move has two positions.
    // Requests for cells and heights are not logged.
    std::vector<std::string> log;
    // Counts only newly built cells, while cellsAsked counts every request, so the difference is
    // the number taken from the pool.
    int cellsMade = 0;
    int cellsAsked = 0;
    bool reuseCells = true;
    std::optional<std::string> refuseSelectionOf;
    std::function<ui::IndexPath(const ui::IndexPath&, const ui::IndexPath&)> target;

    // No bounds check: the path must name an existing row. The reference points into sections and
    // does not outlive a change to that row's list.
    const std::string& name(const ui::IndexPath& p) const {
        return sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)];
    }
    static std::string text(const ui::IndexPath& p) {
        return std::to_string(p.section) + ":" + std::to_string(p.row);
    }

    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(sections.size()); }
    int tableViewNumberOfRowsInSection(ui::TableView&, int s) override {
        return static_cast<int>(sections[static_cast<std::size_t>(s)].size());
    }
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        ++cellsAsked;
        ui::TableViewCellPtr cell = reuseCells ? table.dequeueReusableCellWithIdentifier("Row") : nullptr;
        if (!cell) {
            ++cellsMade;
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
            cell->setShowsReorderControl(true);
        }
        // Set on both paths, because a reused cell may still show the name of its former row.
        cell->textLabel()->setText(name(p));
        return cell;
    }
    bool tableViewCanMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        return std::find(movable.begin(), movable.end(), name(p)) != movable.end();
    }
    void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                const ui::IndexPath& to) override {
        log.push_back("move " + text(from) + " " + text(to));
        // Copied rather than held by reference, since the erase below would invalidate it.
        auto moved = name(from);
        auto& src = sections[static_cast<std::size_t>(from.section)];
        src.erase(src.begin() + from.row);
        auto& dst = sections[static_cast<std::size_t>(to.section)];
        // The target counts places after the removal. Moving 0:0 to 0:2 in a, b, c, d first leaves
        // b, c, d and then gives b, c, a, d.
        dst.insert(dst.begin() + to.row, moved);
    }
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        for (auto& [n, h] : heights)
            if (n == name(p)) return h;
        // No value leaves the row at the table's own height, 44 points in these tests.
        return std::nullopt;
    }
    void tableViewDidEndDisplayingCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell&,
                                                        const ui::IndexPath& p) override {
        log.push_back("end " + text(p));
    }
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        // Logged before the refusal is decided, so a refused row still leaves this entry.
        log.push_back("willSelect " + text(p));
        if (refuseSelectionOf && name(p) == *refuseSelectionOf) return std::nullopt;
        return p;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        log.push_back("didSelect " + text(p));
    }
    std::optional<ui::IndexPath> tableViewWillDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        log.push_back("willDeselect " + text(p));
        return p;
    }
    void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        log.push_back("didDeselect " + text(p));
    }
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::TableViewCellEditingStyle::None;
    }
    ui::IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) override {
        // With no target function set, the table's proposal is accepted as it is.
        return target ? target(from, proposed) : proposed;
    }

    // Takes the log and empties it.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// The names the visible cells show, in row order.
inline std::vector<std::string> shownNames(ui::TableView& table) {
    // The order is that of visibleCells; nothing is sorted here.
    std::vector<std::string> out;
    for (auto& cell : table.visibleCells()) out.push_back(cell->textLabel()->text());
    return out;
}

// names("r", 3) gives r0, r1, r2; a count of zero gives an empty list.
inline std::vector<std::string> names(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

}  // namespace tabletest
