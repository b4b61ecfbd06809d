/*
 * Shows the open page's layers as table rows, topmost layer first and the photo last, and keeps
 * them in step with the model. While the panel is displayed, model observers raise counters, and a
 * delayed pass compares panelRows_ with the page and applies the difference to the table. With n
 * children, row r stands for child n - 1 - r. The table's editing flag and layerMode_ together
 * tell normal, delete and merge mode apart. reloadAllLayers has to fill the rows first, because
 * the delayed pass leaves an empty list alone.
 */
#include "app/Classes/view/nav/layers/layers_panel.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/layers/layers_panel_cell.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/foundation/run_loop.h"
#include "platform/quartz/layer.h"

namespace {

const char* const kDelayedSynchronize = "delayedSynchronize";

enum Observed { kContentsTouched, kActiveLayerTouched, kTransformTouched, kEditInProgress };

// Null past either end lets the synchronisation loop step beyond the bottom layer without bounds
// checks of its own; a page without children gives null from the start.
artwork::Layer* childLayer(artwork::Layers& layers, int index) {
    if (index < 0 || index >= static_cast<int>(layers.numChildren())) return nullptr;
    return dynamic_cast<artwork::Layer*>(&layers.childAt(index));
}

bool toolbarOnTheRight() {
    auto data = tool_settings::appData();
    return data && data->toolbarPosition() == 1;
}

ui::IndexPath rowPath(int row) { return ui::IndexPath::forRowInSection(row, 0); }

}  // namespace

LayersPanel::LayersPanel(const cg::Rect& frame) : ui::View(frame) {
    registerSelector(kDelayedSynchronize, [this] { delayedSynchronize(); });
}

LayersPanel::~LayersPanel() {
    removeObservers();
}

std::shared_ptr<LayersPanel> LayersPanel::self() {
    return std::static_pointer_cast<LayersPanel>(shared_from_this());
}

bool LayersPanel::isPad() const { return layers_panel::isPad(); }

std::shared_ptr<LayersPanel> LayersPanel::createPanel() {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<LayersPanel>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void LayersPanel::setOutlets(Outlets outlets) {
    tableHeader_ = outlets.tableHeader;
    tableView_ = outlets.tableView;
    containerView_ = outlets.containerView;
}

void LayersPanel::awakeFromNib() {
    // The view's own layer turns and scales about its top-left corner.
    const cg::Rect f = frame();
    layer()->setAnchorPoint({0, 0});
    // Moving a layer's anchor point shifts its frame, so the frame saved above is put back.
    setFrame(f);
    if (auto table = tableView()) {
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
        table->setSeparatorColor(separatorColor());
        table->setBounces(false);
        // Normal mode keeps the table in its editing state, so rows can be selected only there; in
        // delete and merge mode editing is off and selection with it.
        table->setAllowsSelection(false);
        table->setAllowsSelectionDuringEditing(true);
        table->setEditing(true, false);
    }
    maximumHeight_ = 10000;
    thumbnailExtent_ = 1;
    panelRows_.clear();
    delayClosing_ = false;
}

cg::Color LayersPanel::separatorColor() { return kpx::UIColorWithHexGray(211); }
cg::Color LayersPanel::activeLayerBackgroundColor() { return cg::Color::gray(1); }
cg::Color LayersPanel::inactiveLayerBackgroundColor() { return kpx::UIColorWithHexGray(235); }

// --- Set-up ---------------------------------------------------------------------------------------------

void LayersPanel::setAnchorPoint(cg::Point point) {
    // This point is the panel's bottom-left corner in its superview, unlike the layer's anchor
    // point set in awakeFromNib. The panel grows upward from it.
    if (point == anchorPoint_) return;
    anchorPoint_ = point;
    updatePosition();
}

void LayersPanel::setMaximumHeight(float height) {
    const float unit = isPad() ? 45 : 37;
    // Snaps down to whole units plus 2. On the pad 500 gives floor(498 / 45) = 11 units and so
    // 497; on the phone it gives floor(498 / 37) = 13 units and so 483.
    const float snapped = unit * std::floor((height - 2) / unit) + 2;
    if (snapped == maximumHeight_) return;
    maximumHeight_ = snapped;
    if (frame().size.height > snapped) resizeAndPosition();
}

void LayersPanel::setUIBorderLeft(bool border) {
    if (!border) return;
    for (ui::View* view : {static_cast<ui::View*>(tableHeader().get()), static_cast<ui::View*>(tableView().get())}) {
        if (!view) continue;
        cg::Rect f = view->frame();
        f.origin.x = 5;
        view->setFrame(f);
    }
}

void LayersPanel::willAnimateRotation() {
    if (auto header = tableHeader()) header->willAnimateRotation();
}

void LayersPanel::didAnimateRotation() {
    if (auto header = tableHeader()) header->didAnimateRotation();
}

// --- Observation ----------------------------------------------------------------------------------------

void LayersPanel::addObservers() {
    if (observersRegistered_) return;
    observersRegistered_ = true;
    // The reference is weak because the panel holds the observers, and a strong one could keep it
    // alive through them.
    std::weak_ptr<LayersPanel> weak = self();
    auto on = [weak](int which) {
        return [weak, which] {
            if (auto panel = weak.lock()) panel->modelChanged(which);
        };
    };
    observers_.push_back(
        tool_settings::observeModel("instance.sketchEditingState.page.contents.touchCount", on(kContentsTouched)));
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.activeLayer", on(kActiveLayerTouched)));
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.viewTransform", on(kTransformTouched)));
    observers_.push_back(tool_settings::observeModel("instance.sketchEditingState.editInProgress", on(kEditInProgress)));
}

void LayersPanel::removeObservers() {
    if (!observersRegistered_) return;
    observersRegistered_ = false;
    observers_.clear();
}

void LayersPanel::modelChanged(int which) {
    // The table already shows a row move the panel is committing.
    if (reordering_ > 0) return;
    const int before = pageContentsTouched_ + activeLayerTouched_ + transformTouched_;
    switch (which) {
        case kContentsTouched: ++pageContentsTouched_; break;
        case kActiveLayerTouched: ++activeLayerTouched_; break;
        case kTransformTouched: ++transformTouched_; break;
        // The edit flag has no counter of its own: its case switches the mode at once instead of
        // waiting for the delayed pass.
        case kEditInProgress: editInProgressChanged(); break;
    }
    const int after = pageContentsTouched_ + activeLayerTouched_ + transformTouched_;
    // A burst of changes makes one synchronisation: only the first schedules it.
    if (before == 0 && after != 0) ns::RunLoop::main().performAfterDelay(self(), kDelayedSynchronize, 0);
}

void LayersPanel::editInProgressChanged() {
    auto state = layers_panel::editState();
    // Merge mode follows the model. It is on only while the edit in progress is a pending merge,
    // so another kind of edit, the end of the edit or a closed page switches it off.
    const bool mergePending =
        state && state->editInProgress() && state->editMode() == PageEditState::kEditModeMergePending;
    setInMergeModeAnimated(mergePending, true);
}

// --- Synchronisation ------------------------------------------------------------------------------------

void LayersPanel::delayedSynchronize() { synchronizeDisplay(true); }

void LayersPanel::synchronizeDisplay(bool animated) {
    // Content or active layer changes take the full pass, while a pan or zoom alone updates only
    // the cells' transforms. Clearing the counters afterwards lets the next change schedule a
    // pass; a counter left raised would block it.
    if (pageContentsTouched_ > 0 || activeLayerTouched_ > 0) synchronizeAllLayers(animated);
    else if (transformTouched_ > 0) synchronizeViewTransform();
    pageContentsTouched_ = activeLayerTouched_ = transformTouched_ = 0;
}

void LayersPanel::synchronizeAllLayers(bool animated) {
    artwork::Layers* layers = layers_panel::pageLayers();
    // With no rows there is nothing to compare. This also covers a pass that was scheduled before
    // the panel hid and dropped its rows.
    if (!layers || panelRows_.empty()) return;
    auto table = tableView();

    // The cells on screen, by their places before this synchronisation.
    std::map<int, ui::TableViewCellPtr> shown;
    if (table)
        for (const ui::IndexPath& path : table->indexPathsForVisibleRows())
            if (auto cell = table->cellForRowAtIndexPath(path)) shown[path.row] = cell;

    // Deleted and reloaded paths count rows as they were before the pass, inserted paths as they
    // are after it, which is how a table reads the paths between beginUpdates and endUpdates.
    std::vector<ui::IndexPath> reloadPaths, deletedPaths, insertedPaths;
    const int n = static_cast<int>(layers->numChildren());
    // i is a row's new place and i + d its old one, d being the deletions less the insertions so
    // far. current is the layer that belongs at row i, and next is the one below it.
    int i = 0, d = 0, below = n - 2;
    artwork::Layer* current = childLayer(*layers, n - 1);
    artwork::Layer* next = childLayer(*layers, n - 2);
    auto rowAt = [this](int at) {
        return at < static_cast<int>(panelRows_.size()) ? panelRows_[static_cast<std::size_t>(at)] : nullptr;
    };
    std::shared_ptr<LayersPanelRowData> row = rowAt(i);
    for (;;) {
        artwork::Layer* rowLayer = row ? row->layer() : nullptr;
        // Drops rows that fit neither current nor next. With rows A, B, P and a page now holding
        // B, P, row A goes with path 0 and d becomes 1, so B, now at i = 0, is found at its old
        // place 1. Past the bottom both layers are null, and leftover rows are dropped too.
        while (row && (!rowLayer || (rowLayer != current && rowLayer != next))) {
            panelRows_.erase(panelRows_.begin() + i);
            deletedPaths.push_back(rowPath(i + d));
            ++d;
            row = rowAt(i);
            rowLayer = row ? row->layer() : nullptr;
        }
        if (!row && !current) break;
        bool fresh = false;
        if (!row || rowLayer != current) {
            // A layer without its row (a new layer, or one whose row comes further down).
            graphics::Handle<artwork::Layer> handle(current);
            // The bottom child has nothing below it and gets the photo row. A reordered layer also
            // lands here: rows A, B, C, P against a page of B, A, C, P insert a new row for B at 0
            // and later delete its old one at 2 - 1 = 1.
            row = next ? std::static_pointer_cast<LayersPanelRowData>(DrawLayerRowData::createDrawLayerFor(handle))
                       : std::static_pointer_cast<LayersPanelRowData>(PhotoLayerRowData::createPhotoLayerFor(handle));
            panelRows_.insert(panelRows_.begin() + i, row);
            insertedPaths.push_back(rowPath(i));
            --d;
            fresh = true;
        }
        if (!fresh) {
            // A row whose reorder control should come or go is reloaded.
            auto cell = shown.find(i + d);
            if (cell != shown.end() && cell->second->isShowingReorderControl() != row->canBeDragged())
                reloadPaths.push_back(rowPath(i + d));
        }
        current = next;
        --below;
        next = current ? childLayer(*layers, below) : nullptr;
        ++i;
        row = rowAt(i);
    }

    // activeRow counts from the number of rows, which matches the page only now that the loop has
    // ended, so it cannot be asked earlier.
    const bool changed = setExpandedRow(activeRow());
    const int count = static_cast<int>(deletedPaths.size() + insertedPaths.size());
    if (animated) {
        ui::View::animateWithDuration(kSyncDuration, [&] {
            finishLayersSync(count, reloadPaths, deletedPaths, insertedPaths, changed, true);
        });
    } else {
        finishLayersSync(count, reloadPaths, deletedPaths, insertedPaths, changed, false);
    }
}

void LayersPanel::finishLayersSync(int changeCount, const std::vector<ui::IndexPath>& reloadPaths,
                                   const std::vector<ui::IndexPath>& deletedPaths,
                                   const std::vector<ui::IndexPath>& insertedPaths, bool activeRowChanged,
                                   bool animated) {
    lastSync_ = {reloadPaths, deletedPaths, insertedPaths, changeCount >= 2, activeRowChanged};
    ++syncCount_;
    resizeAndPosition();
    if (auto header = tableHeader()) header->updateFromModel();
    if (auto table = tableView()) {
        // A single insertion or deletion is shown as a table update. Two or more, such as the pair
        // that a moved layer makes, reload the whole table; rows that are only reloaded do not
        // count.
        if (changeCount < 2) {
            table->beginUpdates();
            table->reloadRowsAtIndexPaths(reloadPaths, ui::TableViewRowAnimation::None);
            table->deleteRowsAtIndexPaths(deletedPaths, ui::TableViewRowAnimation::Top);
            table->insertRowsAtIndexPaths(insertedPaths, ui::TableViewRowAnimation::Top);
            for (const ui::TableViewCellPtr& cell : table->visibleCells())
                if (auto panelCell = std::dynamic_pointer_cast<LayersPanelCell>(cell)) panelCell->updateFromModel();
            table->endUpdates();
        } else {
            table->reloadData();
        }
    }
    if (activeRowChanged) revealRowAnimated(activeRow(), animated);
}

void LayersPanel::synchronizeViewTransform() {
    auto table = tableView();
    if (!table) return;
    for (const ui::TableViewCellPtr& cell : table->visibleCells())
        if (auto panelCell = std::dynamic_pointer_cast<LayersPanelCell>(cell)) panelCell->updateViewTransform();
}

void LayersPanel::reloadAllLayers() {
    panelRows_.clear();
    if (artwork::Layers* layers = layers_panel::pageLayers()) {
        for (int index = static_cast<int>(layers->numChildren()) - 1; index >= 1; --index)
            panelRows_.push_back(
                DrawLayerRowData::createDrawLayerFor(graphics::Handle<artwork::Layer>(childLayer(*layers, index))));
        panelRows_.push_back(PhotoLayerRowData::createPhotoLayerFor(graphics::Handle<artwork::Layer>(layers->image())));
        setExpandedRow(activeRow());
    }
    resizeAndPosition();
    if (auto header = tableHeader()) header->updateFromModel();
    if (auto table = tableView()) table->reloadData();
    revealRowAnimated(activeRow(), false);
}

bool LayersPanel::rowsMatchPage() const {
    artwork::Layers* layers = layers_panel::pageLayers();
    if (!layers) return panelRows_.empty();
    const int n = static_cast<int>(layers->numChildren());
    if (static_cast<int>(panelRows_.size()) != n) return false;
    // A page of 4 children pairs row 0 with child 3 and row 3 with child 0.
    for (int r = 0; r < n; ++r)
        if (panelRows_[static_cast<std::size_t>(r)]->layer() != childLayer(*layers, n - 1 - r)) return false;
    return true;
}

// --- Rows -----------------------------------------------------------------------------------------------

std::shared_ptr<LayersPanelRowData> LayersPanel::rowDataForLayer(const artwork::Layer* layer) const {
    const int index = layers_panel::indexOfLayer(layer);
    if (index < 0) return nullptr;
    // Rows run opposite to child indices: of 4 rows, layer 3 is row 0. A layer added since the
    // last pass can have index 4 while there are still 4 rows, which gives -1 and so null.
    const int row = static_cast<int>(panelRows_.size()) - 1 - index;
    if (row < 0 || row >= static_cast<int>(panelRows_.size())) return nullptr;
    return panelRows_[static_cast<std::size_t>(row)];
}

int LayersPanel::activeRow() const {
    auto state = layers_panel::editState();
    if (!state || !layers_panel::pageLayers() || !state->activeLayer()) return -1;
    const int index = layers_panel::indexOfLayer(state->activeLayer());
    if (index < 0) return -1;
    return static_cast<int>(panelRows_.size()) - 1 - index;
}

bool LayersPanel::setExpandedRow(int row) {
    // Starts true so that a row of -1, or one outside the list, reports no change. The result is
    // true only when the row was collapsed before, and that is what makes the delayed pass scroll
    // to it.
    bool wasExpanded = true;
    for (std::size_t r = 0; r < panelRows_.size(); ++r) {
        const bool expand = row >= 0 && static_cast<int>(r) == row;
        if (expand) wasExpanded = panelRows_[r]->expanded();
        panelRows_[r]->setExpanded(expand);
    }
    return row >= 0 && row < static_cast<int>(panelRows_.size()) && !wasExpanded;
}

void LayersPanel::revealRowAnimated(int row, bool animated) {
    auto table = tableView();
    if (!table || row < 0 || row >= table->numberOfRowsInSection(0)) return;
    table->scrollToRowAtIndexPath(rowPath(row), ui::TableViewScrollPosition::None, animated);
}

void LayersPanel::resizeAndPosition() {
    // Delete and merge mode use their own row heights. tableViewHeightForRowAtIndexPath makes the
    // same choice, and the two must agree or the table's frame no longer fits its rows.
    const bool shortRows = inDeleteMode() || inMergeMode();
    float rows = 0;
    for (const auto& row : panelRows_) rows += shortRows ? row->deleteModeCellHeight() : row->cellHeight();
    auto table = tableView();
    const cg::Float top = table ? table->frame().origin.y : 0;
    // With a limit of 497, a table top of 47 and rows adding up to 600, the height is 497. The
    // table gets 450 and scrolls, and on the pad the outer frame is 502.
    const cg::Float height = std::min<cg::Float>(maximumHeight_, rows + top);
    const cg::Float outer = isPad() ? height + 5 : height;
    cg::Rect f = frame();
    f.size.height = outer;
    setFrame(f);
    if (auto container = containerView()) {
        cg::Rect c = container->frame();
        c.size.height = outer;
        container->setFrame(c);
    }
    if (table) {
        cg::Rect t = table->frame();
        t.size.height = height - top;
        table->setFrame(t);
    }
    updatePosition();
}

void LayersPanel::updatePosition() {
    cg::Rect f = frame();
    f.origin = {anchorPoint_.x, anchorPoint_.y - f.size.height};
    setFrame(f);
    if (auto container = containerView()) {
        const bool right = toolbarOnTheRight();
        cg::Rect c = container->frame();
        cg::Float x = !isPad() && right ? -5 : 0;
        // An undisplayed container sits one width over to the toolbar's side, so animating this
        // position slides it in or out. A container 300 wide goes to -300 with the toolbar on the
        // left; with it on the right it goes to 300 on the pad and 295 on the phone.
        if (!displayed_) x = right ? x + c.size.width : x - c.size.width;
        c.origin.x = x;
        container->setFrame(c);
    }
}

// --- Showing and hiding ---------------------------------------------------------------------------------

void LayersPanel::setPanelDisplayedAnimated(bool shown, bool animated) {
    // Showing fills no rows: reloadAllLayers does that, and until it has run the full
    // synchronisation returns early.
    if (displayed_ == shown) return;
    displayed_ = shown;
    if (shown) {
        addObservers();
    } else {
        // The observers go first, so that the cancel command performed by setInMergeModeAnimated
        // below does not call back into the panel through them.
        removeObservers();
        setInDeleteModeAnimated(false, animated);
        setInMergeModeAnimated(false, animated);
    }
    std::weak_ptr<LayersPanel> weak = self();
    auto done = [weak](bool) {
        if (auto panel = weak.lock()) panel->hideShowLayersDone();
    };
    if (shown) {
        setHidden(false);
        if (animated) {
            ui::View::animateWithDuration(kShowDuration, [this] { updatePosition(); }, done);
        } else {
            updatePosition();
            hideShowLayersDone();
        }
    } else if (animated) {
        ui::View::animateWithDuration(kHideDuration, [this] { updatePosition(); }, done);
    } else {
        setHidden(true);
        updatePosition();
        hideShowLayersDone();
    }
}

void LayersPanel::hideShowLayersDone() {
    // Reads the current state, not the one the animation was started for: a hide overtaken by a
    // new show ends here and keeps its rows.
    if (displayed_) {
        AnalyticService::trackActionWithId(kAnalyticTrackShowLayers);
        return;
    }
    // A hidden panel keeps no rows, cells or thumbnails.
    setHidden(true);
    panelRows_.clear();
    if (auto table = tableView()) table->reloadData();
}

// --- Modes ----------------------------------------------------------------------------------------------

bool LayersPanel::setMode(int mode, bool on, bool animated) {
    // The mode is stored even when the table has nothing to switch, as on a repeated call. The
    // result says whether the table did switch.
    layerMode_ = on ? mode : kLayerModeNormal;
    auto table = tableView();
    // The table edits (reorder controls, selection) in normal mode only.
    if (!table || table->isEditing() == !on) return false;
    table->beginUpdates();
    table->setEditing(!on, true);
    table->endUpdates();
    // Resizing has to follow the editing change, because inDeleteMode and inMergeMode read the
    // table's flag and the row heights depend on them.
    resizeAndPosition();
    if (auto header = tableHeader()) header->willTransitionModeAnimated(on, animated);
    if (on) revealRowAnimated(activeRow(), animated);
    return true;
}

void LayersPanel::setInDeleteModeAnimated(bool on, bool animated) {
    // Delete and merge mode share the table's non-editing state. Going straight from one to the
    // other, setMode would find editing already off and return early, without resizing or telling
    // the header, so the other mode is left first.
    if (layerMode_ == kLayerModeMerge) setInMergeModeAnimated(false, animated);
    setMode(kLayerModeDelete, on, animated);
}

void LayersPanel::setInMergeModeAnimated(bool on, bool animated) {
    // Performed on each call with false, in merge mode or not. Hiding the panel comes through
    // here, and so does editInProgressChanged when no merge is pending.
    if (!on) CancelMergeSketchLayersCommand::perform();
    if (layerMode_ == kLayerModeDelete) setInDeleteModeAnimated(false, animated);
    setMode(kLayerModeMerge, on, animated);
}

bool LayersPanel::inDeleteMode() const {
    auto table = tableView();
    return table && !table->isEditing() && layerMode_ == kLayerModeDelete;
}

bool LayersPanel::inMergeMode() const {
    auto table = tableView();
    return table && !table->isEditing() && layerMode_ == kLayerModeMerge;
}

// --- Table ----------------------------------------------------------------------------------------------

int LayersPanel::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(panelRows_.size()); }

ui::TableViewCellPtr LayersPanel::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(panelRows_.size())) return nullptr;
    auto cell = panelRows_[static_cast<std::size_t>(path.row)]->createCellFor(*this);
    if (auto panelCell = std::dynamic_pointer_cast<LayersPanelCell>(cell)) panelCell->updateFromModel();
    return cell;
}

bool LayersPanel::tableViewCanMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(panelRows_.size())) return false;
    return panelRows_[static_cast<std::size_t>(path.row)]->canBeDragged();
}

std::optional<cg::Float> LayersPanel::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(panelRows_.size())) return std::nullopt;
    const auto& row = panelRows_[static_cast<std::size_t>(path.row)];
    return inDeleteMode() || inMergeMode() ? row->deleteModeCellHeight() : row->cellHeight();
}

void LayersPanel::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                            const ui::IndexPath&) {
    if (auto* panelCell = dynamic_cast<LayersPanelCell*>(&cell)) panelCell->willDisplayCell();
}

void LayersPanel::tableViewDidEndDisplayingCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                 const ui::IndexPath&) {
    if (auto* panelCell = dynamic_cast<LayersPanelCell*>(&cell)) panelCell->didEndDisplayingCell();
}

void LayersPanel::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, false);
    if (auto cell = std::dynamic_pointer_cast<LayersPanelCell>(table.cellForRowAtIndexPath(path))) cell->touchUpInRow();
}

ui::IndexPath LayersPanel::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) {
    // With rows A, B, C and a photo row P, dragging A from 0 to 3 meets P and settles at 2. The
    // proposal comes back unchanged when its row can take the place or when either index is out of
    // range.
    const int count = static_cast<int>(panelRows_.size());
    const int s = from.row;
    int p = proposed.row;
    if (s < 0 || s >= count || p < 0 || p >= count) return proposed;
    // The table proposes by the dragged row's middle, whatever its height, so the expanded (taller) row
    // needs no correction: taking one off would leave it unable to move down a single place.
    // Step toward the source past rows that cannot take the place (the photo row); the source itself can.
    while (p != s && !panelRows_[static_cast<std::size_t>(p)]->canReorder()) p += s < p ? -1 : 1;
    return p == proposed.row ? proposed : ui::IndexPath::forRowInSection(p, proposed.section);
}

void LayersPanel::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                         const ui::IndexPath& to) {
    const int count = static_cast<int>(panelRows_.size());
    const int s = from.row, t = to.row;
    if (s == t || s < 0 || t < 0 || s >= count || t >= count) return;
    ++reordering_;
    auto moved = panelRows_[static_cast<std::size_t>(s)];
    // The target is the row that stood at t in the old order, so it is read before the erase. t
    // itself is the place after removal: moving A from 0 to 2 in A, B, C, P leaves B, C, P and
    // then gives B, C, A, P.
    auto target = panelRows_[static_cast<std::size_t>(t)];
    panelRows_.erase(panelRows_.begin() + s);
    panelRows_.insert(panelRows_.begin() + t, moved);
    moved->performReorderOfRowTo(*this, *target);
    --reordering_;
    // A refused move leaves the table in an order the page does not have, and its notifications were
    // dropped: show the page's order again so that every row acts on the layer it shows.
    if (!rowsMatchPage()) reloadAllLayers();
}
