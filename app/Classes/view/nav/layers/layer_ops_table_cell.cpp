/*
 * Lays out the icon and label of a menu row in code and registers that layout under the interface
 * file's name, from which load() makes new cells.
 */
#include "app/Classes/view/nav/layers/layer_ops_table_cell.h"

#include "framework/Classes/iosplus/kpx_view_functions.h"

LayerOpsTableCell::LayerOpsTableCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kInterfaceFile) {
    setFrame({0, 0, kMenuWidth, kRowHeight});
    const ui::ViewPtr& content = contentView();
    auto icon = std::make_shared<ui::ImageView>(
        cg::Rect{8, (kRowHeight - kIconSize) / 2, kIconSize, kIconSize});
    icon->setContentMode(ui::ViewContentMode::Center);
    // The label starts at 8 + 30 + 10 = 48 and is 220 - 30 - 26 = 164 wide, so it ends at 212, 8
    // short of the right edge.
    auto label = std::make_shared<ui::Label>(
        cg::Rect{8 + kIconSize + 10, 0, kMenuWidth - kIconSize - 26, kRowHeight});
    label->setFont(cg::Font::boldSystemFont(15));
    label->setTextColor(cg::Color::gray(0.2));
    label->setBackgroundColor(cg::Color::gray(0, 0));
    content->addSubview(icon);
    content->addSubview(label);
    menuItemIcon_ = icon;
    menuItemLabel_ = label;
}

void LayerOpsTableCell::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] { return std::make_shared<LayerOpsTableCell>(); });
}

std::shared_ptr<LayerOpsTableCell> LayerOpsTableCell::load() {
    // The first load registers the maker, so callers need no set-up.
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<LayerOpsTableCell>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}
