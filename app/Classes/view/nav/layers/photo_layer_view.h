#pragma once
// The cell of the photo layer: "Select photo" while the layer holds no picture; with one, its thumbnail,
// visibility button, opacity slider and camera button, and in delete mode the row's Delete and Cancel.

#include "app/Classes/view/nav/layers/layers_panel_cell.h"
#include "framework/Classes/uikit/kpx_slider.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

class PhotoLayerRowData;

class PhotoLayerView : public LayersPanelCell {
public:
    static constexpr const char* kInterfaceFile = "LayersPanelPhotoLayerCell";

    explicit PhotoLayerView(const cg::Rect& frame);

    struct Outlets {
        ui::ViewPtr mainViewEmpty;
        ui::ButtonPtr buttonVisibleEmpty;
        ui::ViewPtr mainViewSet;
        ui::ButtonPtr buttonVisibleSet;
        ui::ViewPtr checkerViewSet;
        ui::ViewPtr optionsView;
        std::shared_ptr<KPXSlider> opacitySlider;
        ui::ViewPtr deleteItemsContainer;
        ui::ButtonPtr buttonCamera;
        ui::ButtonPtr buttonDelete;
        ui::ButtonPtr buttonCancel;
        std::shared_ptr<ui::Label> selectPhotoLabel;
        std::shared_ptr<ui::Label> photoLayerLabel;
    };
    void setOutlets(Outlets outlets) { o_ = std::move(outlets); }
    const Outlets& outlets() const { return o_; }
    void awakeFromNib();

    const std::shared_ptr<PhotoLayerRowData>& rowData() const { return rowData_; }
    void setRowData(std::shared_ptr<PhotoLayerRowData> row) { rowData_ = std::move(row); }

    void updateFromModel() override;
    void willDisplayCell() override;
    void didEndDisplayingCell() override;
    void updateViewTransform() override;
    void touchUpInRow() override;
    void layoutSubviews() override;

    // Actions.
    void buttonVisibleClick();
    void valueChangedInOpacitySlider();
    void buttonCameraClick();
    void buttonDeleteClick();
    void buttonCancelClick();

private:
    // Whether a page is open and the row's layer exists.
    bool canAct() const;

    Outlets o_;
    std::shared_ptr<PhotoLayerRowData> rowData_;
};
