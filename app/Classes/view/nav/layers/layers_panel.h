#pragma once
// The table of the open page's layers that slides out beside the drawing toolbar: one row per layer, the top
// drawing layer first and the photo layer last, under a header of layer operations. The panel never edits
// the drawing: every change is a layer command. While shown it follows the page by observation and brings
// its rows into line with the page's layers once per burst of changes, on the next turn of the main run
// loop. A hidden panel holds no rows, cells or thumbnails.
//
// Row r shows child n - 1 - r of the drawing's layers (child 0 is the photo layer); layer commands always
// take the child index, never the row.

#include <memory>
#include <vector>

#include "app/Classes/view/nav/layers/layers_panel_delegate.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/table_view.h"

namespace artwork {
class Layer;
}
class LayersPanelRowData;
class LayersPanelTableHeader;
class LayersPanelTableView;

class LayersPanel : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceFile = "LayersPanel";
    // layerMode values.
    static constexpr int kLayerModeNormal = 0;
    static constexpr int kLayerModeMerge = 1;
    static constexpr int kLayerModeDelete = 2;
    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;
    static constexpr double kSyncDuration = 0.3;

    explicit LayersPanel(const cg::Rect& frame);
    ~LayersPanel() override;

    // A new panel from its interface file, awake and hidden-ready (not displayed, no rows).
    static std::shared_ptr<LayersPanel> createPanel();
    static void registerInterfaceFiles();
    void awakeFromNib();

    // What the interface file connects before the panel wakes.
    struct Outlets {
        std::shared_ptr<LayersPanelTableHeader> tableHeader;
        std::shared_ptr<LayersPanelTableView> tableView;
        ui::ViewPtr containerView;
    };
    void setOutlets(Outlets outlets);
    std::shared_ptr<LayersPanelTableHeader> tableHeader() const { return tableHeader_.lock(); }
    std::shared_ptr<LayersPanelTableView> tableView() const { return tableView_.lock(); }
    ui::ViewPtr containerView() const { return containerView_.lock(); }

    static cg::Color separatorColor();
    static cg::Color activeLayerBackgroundColor();
    static cg::Color inactiveLayerBackgroundColor();

    // --- Set up by the toolbar -----------------------------------------------------------------------
    // The panel's bottom-left corner, in its superview's coordinates; it grows upward from there.
    cg::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(cg::Point point);
    float maximumHeight() const { return maximumHeight_; }
    // Snapped to a whole number of collapsed rows plus 2.
    void setMaximumHeight(float height);
    // The screen length that a row thumbnail's full width stands for.
    float thumbnailExtent() const { return thumbnailExtent_; }
    void setThumbnailExtent(float extent) { thumbnailExtent_ = extent; }
    std::shared_ptr<LayersPanelDelegate> layersDelegate() const { return layersDelegate_.lock(); }
    void setLayersDelegate(std::weak_ptr<LayersPanelDelegate> delegate) { layersDelegate_ = std::move(delegate); }
    // Set just before a command that starts an edit, so that the toolbar keeps the panel open through it;
    // the toolbar reads and clears it.
    bool delayClosing() const { return delayClosing_; }
    void setDelayClosing(bool delay) { delayClosing_ = delay; }
    // YES moves the header and the table 5 points right (the toolbar is on the right); NO does nothing.
    void setUIBorderLeft(bool border);

    void reloadAllLayers();
    bool displayed() const { return displayed_; }
    void setPanelDisplayedAnimated(bool shown, bool animated);
    void setDisplayed(bool shown) { setPanelDisplayedAnimated(shown, false); }
    void willAnimateRotation();
    void didAnimateRotation();

    // --- Modes ---------------------------------------------------------------------------------------
    int layerMode() const { return layerMode_; }
    void setInDeleteModeAnimated(bool on, bool animated);
    // Turning merge mode off rolls back a merge that still awaits confirmation.
    void setInMergeModeAnimated(bool on, bool animated);
    bool inDeleteMode() const;
    bool inMergeMode() const;

    // --- Rows ----------------------------------------------------------------------------------------
    const std::vector<std::shared_ptr<LayersPanelRowData>>& panelRows() const { return panelRows_; }
    // The row of a layer; null without a page, for a null layer or when that place is no row.
    std::shared_ptr<LayersPanelRowData> rowDataForLayer(const artwork::Layer* layer) const;
    // The active layer's row; -1 without a page or an active layer.
    int activeRow() const;
    // Expands that row and collapses the others (all for a negative row); YES when it was not expanded.
    bool setExpandedRow(int row);
    void revealRowAnimated(int row, bool animated);
    void resizeAndPosition();
    void updatePosition();

    // --- Synchronisation -----------------------------------------------------------------------------
    void synchronizeDisplay(bool animated);
    void synchronizeAllLayers(bool animated);
    void finishLayersSync(int changeCount, const std::vector<ui::IndexPath>& reloadPaths,
                          const std::vector<ui::IndexPath>& deletedPaths,
                          const std::vector<ui::IndexPath>& insertedPaths, bool activeRowChanged, bool animated);
    void synchronizeViewTransform();
    void delayedSynchronize();
    // What the last synchronisation did to the table, and how many have finished.
    struct SyncRecord {
        std::vector<ui::IndexPath> reloaded, deleted, inserted;
        bool reloadedAll = false;
        bool activeRowChanged = false;
    };
    const SyncRecord& lastSync() const { return lastSync_; }
    int syncCount() const { return syncCount_; }

    // --- Table ---------------------------------------------------------------------------------------
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
    bool tableViewCanMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle,
                                                      const ui::IndexPath&) override {}
    void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ui::IndexPath& from,
                                                const ui::IndexPath& to) override;
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath&) override;
    void tableViewDidEndDisplayingCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                        const ui::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath&) override {
        return ui::TableViewCellEditingStyle::None;
    }
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return false;
    }
    ui::IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& proposed) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView&, const ui::IndexPath&) override {}

private:
    std::shared_ptr<LayersPanel> self();
    bool isPad() const;
    void addObservers();
    void removeObservers();
    void modelChanged(int which);
    void editInProgressChanged();
    void hideShowLayersDone();
    // Switches the table's editing for a mode; false when it already was as the mode asks.
    bool setMode(int mode, bool on, bool animated);
    // Whether the rows stand in the page's order (one per layer, each row on its own layer).
    bool rowsMatchPage() const;

    cg::Point anchorPoint_{0, 0};
    float maximumHeight_ = 10000;
    bool displayed_ = false;
    bool delayClosing_ = false;
    std::weak_ptr<LayersPanelDelegate> layersDelegate_;
    float thumbnailExtent_ = 1;
    int layerMode_ = kLayerModeNormal;
    std::weak_ptr<LayersPanelTableHeader> tableHeader_;
    std::weak_ptr<LayersPanelTableView> tableView_;
    std::weak_ptr<ui::View> containerView_;

    std::vector<std::shared_ptr<LayersPanelRowData>> panelRows_;
    int pageContentsTouched_ = 0;
    int activeLayerTouched_ = 0;
    int transformTouched_ = 0;
    int reordering_ = 0;
    bool observersRegistered_ = false;
    SyncRecord lastSync_;
    int syncCount_ = 0;
    std::vector<ns::ObserverToken> observers_;
};
