#pragma once
// A table: a vertical scroll view of rows in sections. It asks its data source for the counts and the cells,
// shows cells only for the rows in sight and reuses the others by reuse identifier. Batches of inserted,
// deleted and reloaded rows animate; a tap selects a row; in editing mode rows that may move have a reorder
// control the user drags, and the data source hears the move. Data source and delegate are held weakly.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/index_path.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/table_view_cell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual TableViewCellPtr tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Rows get a reorder control only where this says yes (and the cell allows one).
    virtual bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle,
                                                              const IndexPath&) {}
    // The user moved a row; the table already shows it at its new place.
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath& from, const IndexPath& to) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // No answer means the table's rowHeight.
    virtual std::optional<cg::Float> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) {}
    // The row to select instead (the same one by default); no row refuses the selection.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& path) {
        return path;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const IndexPath& path) {
        return path;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Where a dragged row would land; the proposal by default.
    virtual IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        TableView&, const IndexPath& from, const IndexPath& proposed) {
        return proposed;
    }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(const cg::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

    cg::Float rowHeight() const { return rowHeight_; }
    void setRowHeight(cg::Float height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const cg::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const cg::Color& color);

    // Data.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    cg::Rect rectForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForRowAtPoint(cg::Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const cg::Rect& rect);

    // Cells.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell showing a row; null when the row is out of sight.
    TableViewCellPtr cellForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // In row order.
    std::vector<TableViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();

    // Batches: between begin and end, deleted and reloaded rows name places before the batch and inserted
    // rows places after it; the data source must already hold the new rows when the batch ends. Outside a
    // batch each call is a batch of its own. A batch whose counts do not add up reloads the whole table.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    static constexpr double kRowAnimationDuration = 0.3;

    // Scrolling.
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool b) { allowsSelection_ = b; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool b) { allowsSelectionDuringEditing_ = b; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool b) { allowsMultipleSelection_ = b; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool b) { allowsMultipleSelectionDuringEditing_ = b; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // In code: the delegate hears nothing, as on the platform.
    void selectRowAtIndexPath(const IndexPath& path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    // Editing.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    bool isReordering() const { return reorderCell_ != nullptr; }

    // Driven by a cell's reorder control (points in the table's coordinates).
    void beginReorderingCell(const TableViewCellPtr& cell, cg::Point point);
    void continueReordering(cg::Point point);
    void endReordering(bool commit);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    bool touchesShouldCancelInContentView(View* view) override;

private:
    struct Update {
        std::vector<std::pair<IndexPath, TableViewRowAnimation>> deletes, inserts, reloads;
        std::vector<std::pair<int, TableViewRowAnimation>> deletedSections, insertedSections;
        bool empty() const {
            return deletes.empty() && inserts.empty() && reloads.empty() && deletedSections.empty() &&
                   insertedSections.empty();
        }
    };

    void ensureLoaded();
    void loadHeights();
    void recomputeTops();
    bool isValid(const IndexPath& path) const;
    void updateContentSize();
    // Places cells for the rows in sight and puts away the others.
    void layoutCells();
    TableViewCellPtr makeCell(const IndexPath& path);
    void configureCell(TableViewCell& cell, const IndexPath& path, bool animated);
    void recycle(const TableViewCellPtr& cell, const IndexPath& path);
    void applyUpdate(const Update& update);
    void rowsDisplayedInRect(const cg::Rect& rect, std::vector<IndexPath>& out) const;
    cg::Rect rowRect(const IndexPath& path) const;
    void placeLeavingCell(TableViewCell& cell, TableViewRowAnimation animation, bool arriving);
    bool selectionAllowedNow() const;
    bool multipleSelectionNow() const;
    void userSelect(const IndexPath& path);
    void layoutForReorder(bool animated);
    // The rows (by their present paths) section by section as they stand after moving one.
    std::vector<std::vector<IndexPath>> orderAfterMove(const IndexPath& from, const IndexPath& to) const;
    IndexPath proposedIndexPathForReorder() const;
    void commitMove(const IndexPath& from, const IndexPath& to);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    cg::Float rowHeight_ = 44;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    cg::Color separatorColor_ = cg::Color::gray(0.88);
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelection_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool loaded_ = false;
    std::vector<std::vector<cg::Float>> heights_;  // per section, per row
    std::vector<std::vector<cg::Float>> tops_;     // each row's top in the content
    cg::Float total_ = 0;
    std::map<IndexPath, TableViewCellPtr> visible_;
    // Deleted and reloaded rows' cells while they animate away, with the places they had.
    std::vector<std::pair<TableViewCellPtr, IndexPath>> leaving_;
    std::map<std::string, std::vector<TableViewCellPtr>> reusable_;
    std::set<IndexPath> selected_;

    int updateDepth_ = 0;
    Update pending_;
    // Rows of the running batch that come in with an animation, and how they come.
    std::map<IndexPath, TableViewRowAnimation> arriving_;

    // The touch that may select a row.
    std::optional<IndexPath> touchedRow_;

    // The row being dragged by its reorder control.
    TableViewCellPtr reorderCell_;
    IndexPath reorderFrom_;
    IndexPath reorderTo_;
    cg::Float reorderGrabOffset_ = 0;  // from the cell's top to the finger
    // Near an edge the table scrolls under the dragged row.
    cg::Float reorderFingerInView_ = 0;  // the finger's y in the visible area
    cg::Float autoscrollSpeed_ = 0;      // points per second
    double autoscrollLast_ = 0;
    std::shared_ptr<ns::Timer> autoscrollTimer_;
    void updateAutoscroll();
    void stepAutoscroll();
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
