#pragma once
// The small menu of operations on the active layer that the layers panel header opens in a popover: flip
// horizontally and vertically and, while the user default "prefAdditionalLayerOperations" is on, the
// shared cloud clipboard's copy/paste tool, copy and paste. The rows are fixed when the menu is made. A
// choice runs its operation and closes the menu.

#include <memory>
#include <vector>

#include "app/Classes/view/nav/layers/layer_ops_table_data.h"
#include "framework/Classes/uikit/kpx_any_popover_view.h"
#include "platform/uikit/table_view.h"
#include "platform/uikit/view_controller.h"

class LayersPanel;

class LayerOperationsMenuViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static constexpr const char* kInterfaceFile = "LayerOperationsMenu";
    static constexpr const char* kAdditionalLayerOperationsKey = "prefAdditionalLayerOperations";
    static constexpr const char* kFlipH = "$$$/LayerOperationsMenu/FlipH=Flip Horizontal";
    static constexpr const char* kFlipV = "$$$/LayerOperationsMenu/FlipV=Flip Vertical";
    static constexpr const char* kCloudCopyPasteTool = "$$$/LayerOperationsMenu/CloudCopyPasteTool=Cloud Copy/Paste Tool";
    static constexpr const char* kCloudCopy = "$$$/LayerOperationsMenu/CloudCopy=Cloud Copy";
    static constexpr const char* kCloudPaste = "$$$/LayerOperationsMenu/CloudPaste=Cloud Paste";

    static std::shared_ptr<LayerOperationsMenuViewController> makeWithLayersPanel(const std::shared_ptr<LayersPanel>& panel);
    explicit LayerOperationsMenuViewController(std::weak_ptr<LayersPanel> panel);

    std::shared_ptr<LayersPanel> layersPanel() const { return layersPanel_.lock(); }
    const std::vector<LayerOpsTableData>& menuItemData() const { return menuItemData_; }
    std::shared_ptr<ui::TableView> layerOpsTable() const { return layerOpsTable_.lock(); }
    const std::shared_ptr<KPXAnyPopoverView>& popOver() const { return popOver_; }

    // Presents the menu with its arrow pointing down at `rect`, in the panel's coordinates.
    void showLayerOperationsMenuAnimated(const cg::Rect& rect, bool animated);
    void dismissLayerOperationsMenuAnimated(bool animated);
    bool isPopoverShowing() const;

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }
    void viewDidUnload() { layerOpsTable_.reset(); }

    // Operations.
    void hFlip();
    void vFlip();
    void cloudCopyPasteMode();
    void cloudCopy();
    void cloudPaste();

    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

private:
    void flip(int direction);

    std::weak_ptr<LayersPanel> layersPanel_;
    std::shared_ptr<KPXAnyPopoverView> popOver_;
    std::weak_ptr<ui::TableView> layerOpsTable_;
    std::vector<LayerOpsTableData> menuItemData_;
};
