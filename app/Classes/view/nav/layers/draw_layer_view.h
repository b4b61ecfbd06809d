#pragma once
// The cell of a drawing layer: its live thumbnail, title, visibility button and opacity slider, and in delete
// or merge mode the row's Delete and Cancel or Confirm and Cancel buttons. Its taps become layer commands.

#include "app/Classes/view/nav/layers/layers_panel_cell.h"
#include "framework/Classes/uikit/kpx_slider.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

class DrawLayerRowData;

class DrawLayerView : public LayersPanelCell {
public:
    static constexpr const char* kInterfaceFile = "LayersPanelDrawLayerCell";

    explicit DrawLayerView(const cg::Rect& frame);

    struct Outlets {
        ui::ViewPtr mainItemsContainer;
        ui::ButtonPtr buttonVisible;
        ui::ViewPtr checkerView;
        std::shared_ptr<ui::Label> layerTitle;
        ui::ViewPtr optionItemsContainer;
        std::shared_ptr<KPXSlider> opacitySlider;
        ui::ViewPtr deleteItemsContainer;
        ui::ButtonPtr buttonCancel;
        ui::ButtonPtr buttonDelete;
        ui::ViewPtr mergeItemsContainer;
        ui::ButtonPtr buttonCancelMerge;
        ui::ButtonPtr buttonMerge;
    };
    void setOutlets(Outlets outlets) { o_ = std::move(outlets); }
    const Outlets& outlets() const { return o_; }
    void awakeFromNib();

    const std::shared_ptr<DrawLayerRowData>& rowData() const { return rowData_; }
    void setRowData(std::shared_ptr<DrawLayerRowData> row) { rowData_ = std::move(row); }

    void updateFromModel() override;
    void willDisplayCell() override;
    void didEndDisplayingCell() override;
    void updateViewTransform() override;
    void touchUpInRow() override;
    void layoutSubviews() override;

    // Actions.
    void touchUpInHideShowButton();
    void valueChangedInOpacitySlider();
    void buttonCancelClick();
    void buttonDeleteClick();
    void buttonCancelMergeClick();
    void buttonMergeClick();

    std::string description() const;

private:
    // The child index of the row's layer in the open page's drawing; -1 when there is none to act on.
    int layerIndex() const;

    Outlets o_;
    std::shared_ptr<DrawLayerRowData> rowData_;
};
