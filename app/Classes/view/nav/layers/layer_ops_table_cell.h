#pragma once
// A row of the layer operations menu: an icon and a label. Loaded from its interface file, whose name is
// also the cell's reuse identifier.

#include <memory>

#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/table_view_cell.h"

class LayerOpsTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "LayerOperationsMenuCell";
    static constexpr cg::Float kRowHeight = 44;
    static constexpr cg::Float kMenuWidth = 220;
    static constexpr cg::Float kIconSize = 30;

    LayerOpsTableCell();

    // A new cell from the interface file.
    static std::shared_ptr<LayerOpsTableCell> load();
    static void registerInterfaceFiles();

    std::shared_ptr<ui::ImageView> menuItemIcon() const { return menuItemIcon_.lock(); }
    std::shared_ptr<ui::Label> menuItemLabel() const { return menuItemLabel_.lock(); }

private:
    std::weak_ptr<ui::ImageView> menuItemIcon_;
    std::weak_ptr<ui::Label> menuItemLabel_;
};
