#pragma once
// The base of the layers panel's cells: what the panel calls on a cell. A cell shows one row while the table
// displays it and drops the row when it stops.

#include <memory>

#include "platform/uikit/table_view_cell.h"

class LayersPanel;

class LayersPanelCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<LayersPanel> layersPanel() const { return layersPanel_.lock(); }
    void setLayersPanel(std::weak_ptr<LayersPanel> panel) { layersPanel_ = std::move(panel); }

    virtual void updateFromModel() {}
    virtual void willDisplayCell() {}
    virtual void didEndDisplayingCell() {}
    virtual void updateViewTransform() {}
    virtual void touchUpInRow() {}

    // Taken out of the table: the cell stops showing its row.
    void didMoveToSuperview() override;

private:
    std::weak_ptr<LayersPanel> layersPanel_;
};
